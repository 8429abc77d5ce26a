/*
 * Builds the data module and holds its general members. The constructor creates the poll timer,
 * the protocol library, the settings store and the translator. It loads settings before
 * configuring the protocol, because the COM port comes from them, and starts the timer only after
 * every default is set. The by-code accessors find a code's scale through Scaling, convert through
 * the time base and the module's sensor tables, and write to the ECU before storing in the image.
 * Any changed stored value clears the official mark. The file also holds the diagnostic-error
 * check, the loading of message texts and the sensor-table hooks.
 */
#include "iodata.h"

#include "complib/connection/VyxConnection.h"
#include "complib/settings/VyxRegistryData.h"
#include "complib/translator/Translator.h"
#include "product/constants/BuildConstants.h"

#include "plat/Messages.h"
#include "plat/Services.h"

#include <QTimer>
#include <algorithm>
#include <cstring>

// Set by the first constructed module and cleared only by that module's destructor.
TStreamDati* StreamDati = nullptr;

const char* const TStreamDati::kSettingsMissingText =
    "It is not possible to start the program,\n  very important settings missing.\nReinstall the program and tray again.";
const char* const TStreamDati::kCommunicationMissingText =
    "It is not possible to start the program,\nvery important communication files missing.\nReinstall the program "
    "and tray again.";

namespace {

// The identity both buffers hold until the first reading of the ECU's.
constexpr char kInitialIdentity[21] = "QZ-7304K-NO-ECU-0000";

// String numbers of the eleven message texts, by slot.
constexpr int kMessageStrings[TStreamDati::kMessageTextCount] = {301, 302, 303, 304, 296, 342,
                                                                 343, 17,  47,  181, 261};
// String numbers of the protocol library's link-error texts 0..5.
constexpr int kProtocolTextFirstString = 295;

// Zeroes the whole array first and copies at most N - 1 characters, so the last byte stays a
// terminator. FileName, for example, keeps at most 250.
template <std::size_t N>
void copyText(std::array<char, N>& to, const char* from)
{
    to.fill('\0');
    std::strncpy(to.data(), from, N - 1);
}

// Shows an error prompt with only an Ok button and the product title as caption.
void errorBox(const char* text)
{
    plat::CurrentPrompts().ask({QString::fromUtf8(qz::ProductTitle()), QString::fromUtf8(text), plat::PromptIcon::Error,
                                plat::PromptButtons::Ok, 0});
}

} // namespace

TStreamDati::TStreamDati(QObject* owner) : QObject(owner)
{
    if (!StreamDati)
        StreamDati = this;

    // The components with their settings.
    TimerIO = new QTimer(this);
    TimerIO->setInterval(2000);
    TimerIO->setSingleShot(false);
    // The timer is passed as sender, so the poll step can tell a timer tick from a direct call.
    connect(TimerIO, &QTimer::timeout, this, [this] { TimerIOTimer(TimerIO); });

    VyxConnection = new TVyxConnection(this);
    VyxConnection->SetDllName(QStringLiteral("ProtoVyx.dll"));

    VyxRegistryData = new TVyxRegistryData(this);
    VyxRegistryData->SetTag(1);
    VyxRegistryData->SetStringDataList({QStringLiteral("MainPath=\"\""), QStringLiteral("LanguageName=\"\"")});
    VyxRegistryData->SetIntegerDataList({QStringLiteral("ComPort=0"), QStringLiteral("Language=0")});

    Translator = new TTranslator(this);
    Translator->SetDllName(QStringLiteral("Languages.dll"));
    // Both libraries are probed before they are mapped, by one probe process.
    Translator->PrepareDll();
    // Both PrepareDll calls come before any LoadDll.
    VyxConnection->PrepareDll();

    // Settings.
    VyxRegistryData->SetRootKey(TRegistryRoot::CurrentUser);
    VyxRegistryData->SetKeyName(QStringLiteral("\\Software\\") + QString::fromUtf8(qz::RegistrySubkey()));
    // A failure sets Tag to 0 to mark a bad start, and construction goes on.
    if (!VyxRegistryData->LoadFromRegistry()) {
        errorBox(kSettingsMissingText);
        VyxRegistryData->SetTag(0);
    }

    // Language; a missing library is no error.
    Translator->LoadDll();

    // Protocol library and its start-up settings.
    if (!VyxConnection->LoadDll()) {
        errorBox(kCommunicationMissingText);
        VyxRegistryData->SetTag(0);
    } else {
        // The protocol is configured only when its library loaded. The COM port falls back to 0,
        // the integer list's default, when the settings lack it.
        TEcuProtocol* p = Protocol();
        p->SetComPort(VyxRegistryData->GetInteger(QStringLiteral("ComPort")));
        p->SetLinkOptionA(5);
        p->SetTimeout(1200);
        p->SetLinkOptionC(0);
        p->SetLinkOptionB(0);
        p->Prepare();
    }

    copyText(FileName, "default");
    // The file key: the configuration-file container starts with the build's key.
    WriteThrough = 1;
    TransferTotal = kTransferTotal;
    TransferCount = 0;

    // Only the 20 characters are copied, not the terminator. Since PreviousIdentity is set equal,
    // both buffers start alike.
    for (std::size_t i = 0; i < Identity.size(); ++i)
        Identity[i] = static_cast<unsigned char>(kInitialIdentity[i]);
    PreviousIdentity = Identity;

    // Image defaults.
    std::int32_t* descr = Item(dm::kVehicleDescriptionCode);
    descr[0] = 0x80;
    descr[1] = 0;
    const char* name = "Standard";
    // Elements 2 to 29 hold one character each: the 8 of "Standard", then 20 zeros.
    for (int i = 0; i < 28; ++i)
        descr[2 + i] = i < static_cast<int>(std::strlen(name)) ? name[i] : 0;
    NoteConfig.fill('\0');
    // The K-map size from the build constants overrides the default of 12 by 12.
    NumeroRighe = qz::NumeroRigheMappaK();
    NumeroColonne = qz::NumeroColonneMappaK();
    *Item(dm::kTimeBaseCode) = 2560;

    // State defaults.
    DiagnosticErrorState = 0;
    ItemB5Present = 0;
    TargetObdPresent = 0;
    IniettateGasCutoffPresent = 0;
    LiveLength = dm::kLiveFrameSize;
    LiveBlock.fill(0);
    IdentityChanged = 0;
    // Polling starts idle, reading the identity until SetPollItem selects a live block.
    PollItem = dm::kIdentityCode;
    PreviousPollItem = 0;

    // Started last, so the first tick, one 2000 ms interval later, finds every default in place.
    TimerIO->start();
}

TStreamDati::~TStreamDati()
{
    // Stopping first keeps any tick from starting a poll step on a module that is being destroyed.
    TimerIO->stop();
    if (StreamDati == this)
        StreamDati = nullptr;
    // The components go with their owner: the protocol library is unloaded,
    // the settings are saved.
}

TEcuProtocol* TStreamDati::Protocol() const { return VyxConnection->Protocol(); }

void TStreamDati::post(std::uintptr_t wParam, std::intptr_t lParam)
{
    // QPointer::data() is null once the window is gone or was never set.
    plat::PostWindowMessage(mainWindow_.data(), plat::WM_CONNECTIONEVENT, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Texts and diagnostics

void TStreamDati::LoadMessageTexts()
{
    // Slot i takes string kMessageStrings[i]; MSG_DISCONNECTED, slot 4, for example, takes string
    // 296.
    for (int i = 0; i < kMessageTextCount; ++i)
        MessageTexts[static_cast<std::size_t>(i)] = Translator->GetString(kMessageStrings[i]);
    TEcuProtocol* p = Protocol();
    p->SetMessageCaption(qz::ProductTitle());
    // The link-error texts are strings 295 to 300. The QByteArray keeps each text alive for the
    // duration of the call.
    for (int i = 0; i < 6; ++i) {
        const QByteArray text = Translator->GetString(kProtocolTextFirstString + i).toUtf8();
        Protocol()->SetMessageText(text.constData(), i);
    }
}

// Kind 1 reads the states item from the ECU into the image on every call and returns one element.
// Kind 2 returns an enable from the image without a read. An index outside 0 to 4, or any other
// kind, gives 0.
std::int32_t TStreamVectors::GetDiagnosi(int index, int kind)
{
    if (index < 0 || index > 4)
        return 0;
    if (kind == 1) {
        std::int32_t* states = self().Item(dm::kDiagnosticStatesCode);
        self().Protocol()->ReadItem(dm::kDiagnosticStatesCode, states);
        return states[index];
    }
    if (kind == 2)
        return self().Item(dm::kDiagnosticEnablesCode)[index];
    return 0;
}

// Each GetDiagnosi call rereads the whole states item, so a check costs up to five reads; it stops
// at the first state that is not zero. Event 9 travels in lParam and the new state in wParam, and
// it is posted only on a change.
void TStreamLink::CheckDiagnosticErrors()
{
    if (!self().Protocol()->IsConnected())
        return;
    std::uint8_t state = 0;
    for (int i = 0; i < 5; ++i) {
        if (self().GetDiagnosi(i, 1) != 0) {
            state = 1;
            break;
        }
    }
    if (state != self().DiagnosticErrorState) {
        self().post(state, 9);
        self().DiagnosticErrorState = state;
    }
}

// ---------------------------------------------------------------------------
// Plain accessors

std::int32_t TStreamDati::GetTimeBase() const { return *Item(dm::kTimeBaseCode); }
std::int32_t TStreamDati::GetItem15() const { return *Item(qz::kHardwareVariantCode); }

bool TStreamIdentity::GetUfficiale() const
{
    return (self().Item(dm::kVehicleDescriptionCode)[0] & dm::kOfficialMark) != 0;
}

// With WriteThrough, element 0 of item 0x35 is written first, and a failed write leaves the image
// unchanged. Without it, only the image changes.
void TStreamIdentity::SetUfficiale(bool on)
{
    std::int32_t& e0 = self().Item(dm::kVehicleDescriptionCode)[0];
    const std::int32_t b = on ? (e0 | dm::kOfficialMark) : (e0 & ~dm::kOfficialMark);
    if (self().WriteThrough && !self().Protocol()->WriteElement(0x35, 0, b))
        return;
    e0 = b;
}

// Storing an unchanged value leaves the official mark as it was. Any real change clears the mark,
// and that clearing itself writes through when WriteThrough is set.
void TStreamOptions::storeAndMark(std::int32_t& field, std::int32_t raw)
{
    if (raw == field)
        return;
    field = raw;
    if (self().GetUfficiale())
        self().SetUfficiale(false);
}

// ---------------------------------------------------------------------------
// By item code

long double TStreamOptions::GetValueByCode(std::int32_t code)
{
    // Bit fields come first. Code 0x150001a has low bit 5 and width 1, so it returns bit 5 of
    // TipoDiTps; 0x230001a returns bits 3 and 4.
    if (const auto bf = dm::FindBitField(code)) {
        const auto stored = static_cast<std::uint32_t>(*self().Item(dm::kTipoDiTpsCode));
        return (stored >> bf->low) & ((1u << bf->width) - 1u);
    }
    const dm::CodeDef* d = dm::FindValueCode(code);
    std::int32_t* field = d ? self().Item(code) : nullptr;
    // kUnknownCode is returned both for a code outside the tables and for one the image does not
    // hold.
    if (!field)
        return kUnknownCode;
    if (d->readFirst)
        self().Protocol()->ReadItem(code, field);
    return dm::ValueFromRaw(d->scale, *field, self().GetTimeBase(), self().SensorTables);
}

int TStreamOptions::SetValueByCode(std::int32_t code, double value)
{
    // Modified is set before any check, so even a rejected call marks the module changed.
    self().Modified = 1;
    if (code < 0)
        return -1;
    std::int32_t* field = nullptr;
    std::int32_t raw = 0;
    if (const auto bf = dm::FindBitField(code)) {
        field = self().Item(dm::kTipoDiTpsCode);
        const auto mask = static_cast<std::uint32_t>(bf->Mask());
        // The value is truncated, shifted and masked, and the field's other bits are kept. For
        // code 0x230001a (mask 0x18), 3 sets bits 3 and 4, while 5 gives 0x28 & 0x18 = 0x08: bits
        // above the width are dropped.
        const auto bits = static_cast<std::uint32_t>(dm::TruncToInt(value)) << bf->low;
        raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(*field) & ~mask) | (bits & mask));
    } else {
        const dm::CodeDef* d = dm::FindValueCode(code);
        field = d ? self().Item(code) : nullptr;
        if (!field)
            return 0;
        const auto r = dm::ValueToRaw(d->scale, value, *field, self().GetTimeBase(), self().SensorTables);
        if (!r)
            return 0;
        raw = *r;
    }
    // The ECU write comes before the store, so a failed write leaves the image as it was.
    if (!self().Protocol()->WriteValue(code, raw))
        return 0;
    storeAndMark(*field, raw);
    return 1;
}

long double TStreamOptions::GetElementByCode(std::int32_t code, int index)
{
    const dm::CodeDef* d = dm::FindElementCode(code);
    std::int32_t* elements = d ? self().Item(code) : nullptr;
    // The index is checked against the element count of the item as the image holds it.
    if (!elements || index < 0 || index >= self().Image.Elements(code))
        return kUnknownCode;
    std::int32_t& e = elements[index];
    if (d->readFirst) {
        // The element is cleared before the row is read into it.
        e = 0;
        self().Protocol()->ReadRow(code, &e, index);
    }
    return dm::ValueFromRaw(dm::ElementScale(*d, index), e, self().GetTimeBase(), self().SensorTables);
}

int TStreamOptions::SetElementByCode(std::int32_t code, int index, double value)
{
    self().Modified = 1;
    const dm::CodeDef* d = dm::FindElementCode(code);
    std::int32_t* elements = d ? self().Item(code) : nullptr;
    if (!elements || index < 0 || index >= self().Image.Elements(code))
        return 0;
    std::int32_t& e = elements[index];
    // The stored element is passed in for the scales that keep some of its bits, such as EvenRpm's
    // bit 0.
    const auto r = dm::ValueToRaw(dm::ElementScale(*d, index), value, e, self().GetTimeBase(), self().SensorTables);
    if (!r)
        return 0;
    if (!self().Protocol()->WriteElement(code, index, *r))
        return 0;
    storeAndMark(e, *r);
    return 1;
}

// ---------------------------------------------------------------------------
// Sensor tables

void TStreamSensors::BuildTemperaturaGasTable(int type) { dm::BuildGasSensorTable(self().SensorTables.Gas, type); }

void TStreamSensors::BuildTempMotoreTable(bool useVehicleSensor)
{
    // Item 0x558a supplies the five parameters and 0x1e18b the 30 counts; both are read from the
    // image as it stands now.
    dm::BuildEngineSensorTable(self().SensorTables.Engine, useVehicleSensor, self().Item(0x558a), self().Item(0x1e18b));
}

// Each conversion returns 0 until its table has been built.
long double TStreamSensors::TemperaturaGasFromRaw(int count) const { return self().SensorTables.Gas.ToCelsius(count); }
int TStreamSensors::TemperaturaGasToRaw(double celsius) const { return self().SensorTables.Gas.ToCount(celsius); }
long double TStreamSensors::TempMotoreFromRaw(int count) const { return self().SensorTables.Engine.ToCelsius(count); }
int TStreamSensors::TempMotoreToRaw(double celsius) const { return self().SensorTables.Engine.ToCount(celsius); }
