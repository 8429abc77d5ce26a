// Loading the whole image from a configuration file or a built-in set, and
// saving it to a configuration file: the containers opened and closed, a
// block's defaults and keys, the key and default shapes of a block, and the
// load and save steps of the K-map size, the note, the vehicle description,
// the pressure-difference coefficients, the injector pair and the version
// texts.
#include "TransferWalk.h"

#include "datamodule/core/ItemLimits.h"
#include "product/constants/BuildConstants.h"

#include "datamodule/files/WindowsVersionText.h"

#include <QFileInfo>
#include <charconv>

namespace {

// ResetVersionTexts puts these texts into the three version fields before LoadClosing reads the
// keys Prt0000 to Prt0002.
const char kFirmwareDefault[] = "xxx.xx";
const char kProgramDefault[] = "xx.xx.xx.xxxx";
const char kWindowsDefault[] = "Windows xxxx";

// Views a fixed char field up to its first NUL. strnlen stops at N, so a field filled to the end
// with no NUL gives a view of all N chars rather than reading past the array; a 20-char field
// holding "1.2" and then NULs gives length 3.
template <std::size_t N>
QByteArrayView textOf(const std::array<char, N>& field)
{
    return QByteArrayView(field.data(), static_cast<qsizetype>(strnlen(field.data(), N)));
}

// 24 chars hold any long long in decimal (at most 19 digits and a sign), so r.ptr always marks the
// end of the digits; decimal(-5) gives "-5", with no padding.
QByteArray decimal(long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, r.ptr - buf);
}

// A key name built on the stack: a stem and the decimal numbers of an
// element or a cell ("Prt00030", "MappaK3_11").
class KeyText {
public:
    // The stem, then the number in plain decimal with no leading zeros, with nothing between them.
    KeyText(const char* stem, int i) { add(stem).add(i); }
    // cellKey("MapA", 0, 7) gives "MapA0_7": row, underscore, column.
    KeyText(const char* stem, int r, int c) { add(stem).add(r).add("_").add(c); }
    // The view points into buf_ and carries n_ as its length, so no terminating NUL is needed, and
    // it is valid only while this KeyText lives; a temporary passed straight into ReadValue or
    // WriteIniInteger lives to the end of that call.
    operator QAnyStringView() const { return QLatin1StringView(buf_, n_); }

private:
    // Copies up to the NUL of text, but never more than kSize chars in all; what does not fit is
    // dropped.
    KeyText& add(const char* text)
    {
        while (*text && n_ < kSize)
            buf_[n_++] = *text++;
        return *this;
    }
    // to_chars writes the digits from n_ on, and n_ moves to just after the last one.
    KeyText& add(int v)
    {
        n_ = static_cast<int>(std::to_chars(buf_ + n_, buf_ + kSize, v).ptr - buf_);
        return *this;
    }
    static constexpr int kSize = 64;
    char buf_[kSize];
    int n_ = 0;
};

KeyText keyName(const char* stem, int i) { return KeyText(stem, i); }
KeyText cellKey(const char* stem, int r, int c) { return KeyText(stem, r, c); }

} // namespace

// ---- the containers ---------------------------------------------------------

void TStreamDati::TransferWalk::OpenContainers(const QString& fileName, std::int32_t resource) const
{
    // A load or save opens the main container: a non-zero resource number takes it from a resource
    // and fileName is then not used; with neither a resource nor a name nothing is opened.
    // OpenFileContainer gets true only when the pass does not save, the same value
    // CloseFileContainer gets.
    if (flags & (TRANSFER_LOAD | TRANSFER_SAVE)) {
        if (resource != 0) {
            d.OpenResourceContainer(resource);
        } else if (!fileName.isEmpty()) {
            d.SetFileName(fileName);
            d.OpenFileContainer(!(flags & TRANSFER_SAVE));
        }
    }
    // Opened apart from the main container with the same resource number, so a pass may hold both
    // at once.
    if (flags & TRANSFER_LOAD_RES2)
        d.OpenResourceContainer2(resource);
}

// Takes the branches of OpenContainers one for one, so it needs the same flags, fileName and
// resource; Finish calls it only after HandBack.
void TStreamDati::TransferWalk::CloseContainers(const QString& fileName, std::int32_t resource) const
{
    if (flags & (TRANSFER_LOAD | TRANSFER_SAVE)) {
        // A resource container is closed by deleting its temporary file.
        if (resource != 0)
            d.DeleteTempFile();
        else if (!fileName.isEmpty())
            d.CloseFileContainer(!(flags & TRANSFER_SAVE));
    }
    if (flags & TRANSFER_LOAD_RES2)
        d.DeleteTempFile2();
}

// ---- shapes -------------------------------------------------------------------

// Elements that get their defaults, and the keys read and written.
int TStreamDati::TransferWalk::DefaultCount(const Block& b, int elements) const
{
    // Blocks 8 and 89 take one default per map row, blocks 9, 10 and 90 one per column; with a map
    // of 8 rows and 10 columns, block 9 gets 10 defaults.
    switch (b.no) {
    case 8: case 89: return s.NumeroRighe;
    case 9: case 10: case 90: return s.NumeroColonne;
    default: return elements;
    }
}

int TStreamDati::TransferWalk::KeyCount(const Block& b, int elements) const
{
    // Blocks 8 to 10 always have 12 keys in the file whatever the map size, while 89 and 90 follow
    // it; with 6 rows, block 8 reads 12 keys but gets only 6 defaults.
    switch (b.no) {
    case 8: case 9: case 10: return 12;
    case 89: return s.NumeroRighe;
    case 90: return s.NumeroColonne;
    default: return elements;
    }
}

int TStreamDati::TransferWalk::CellsLoaded(const Block& b) const
{
    // Blocks 11 and 88 load one cell per map column in each row; any other block loads every
    // element of its code.
    return (b.no == 11 || b.no == 88) ? s.NumeroColonne : dm::CodeElements(b.code);
}

int TStreamDati::TransferWalk::CellsSaved(const Block& b) const
{
    // Unlike CellsLoaded, block 11 saves 12 cells in each row whatever the column count.
    return b.no == 11 ? 12 : (b.no == 88 ? s.NumeroColonne : dm::CodeElements(b.code));
}

const char* TStreamDati::TransferWalk::SectionOf(const Block& b, int element) const
{
    // Element 1 of a KFiltro block is kept in the section "Emulazione"; every other element is
    // kept in the block's own section.
    return (b.hook == Hook::KFiltro && element == 1) ? "Emulazione" : b.section;
}

std::int32_t TStreamDati::TransferWalk::DefaultValue(const Default& def) const
{
    // Turns a table default into item units by its kind; a Level default also depends on the value
    // item 0x24 holds at that moment. A kind outside the switch gives 0.
    switch (def.kind) {
    case Default::Raw: return static_cast<std::int32_t>(def.x);
    case Default::Ms: return TimeUnits(def.x);
    case Default::TenthMs: return dm::transfer::TenthTimeUnits(def.x, TimeBase());
    case Default::GasC: return s.SensorTables.Gas.ToCount(def.x);
    case Default::EngineC: return s.SensorTables.Engine.ToCount(def.x);
    case Default::Level: return dm::ConvertLevelThreshold(static_cast<std::int32_t>(def.x), *s.Item(0x24));
    }
    return 0;
}

// ---- a block's item ----------------------------------------------------------

void TStreamDati::TransferWalk::LoadDefaults(const Block& b, std::int32_t* v, int rows, int stride, int elements) const
{
    // These two maps fill only CellsLoaded cells of each row; the cells past them in the row
    // stride keep what they held.
    if (b.hook == Hook::MapK || b.hook == Hook::PetrolFilter) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < CellsLoaded(b); ++c)
                v[r * stride + c] = b.hook == Hook::MapK ? dm::transfer::DefaultMapK(r, c)
                                                         : dm::transfer::DefaultPetrolFilter(r, c);
        return;
    }
    if (b.hook == Hook::MapRpmAxis) {
        // Columns evenly spaced up to 6000: with 12 columns element i gets 500 * (i + 1), so the
        // last is 6000. The floor of 1 keeps a size of 0 from dividing by zero.
        const int n = std::max(1, s.NumeroColonne);
        for (int i = 0; i < DefaultCount(b, elements); ++i)
            v[i] = 6000 * (i + 1) / n;
        return;
    }
    if (b.hook == Hook::RailPressure) {
        static constexpr std::int32_t cng[12] = {1800, 1800, 1900, 2000, 2000, 2000,
                                                 2100, 2100, 2100, 2140, 2140, 2200};
        static constexpr std::int32_t lpg[12] = {1000, 1000, 1040, 1100, 1140, 1180,
                                                 1240, 1300, 1300, 1340, 1400, 1440};
        // Twelve values, picked by the fuel.
        std::copy_n(FuelIsCng() ? cng : lpg, 12, v);
        return;
    }
    // A Rows block takes every element of its code in each row; any other block takes one row of
    // DefaultCount elements.
    const int cols = b.ecu == Ecu::Rows ? dm::CodeElements(b.code) : DefaultCount(b, elements);
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c, ++k) {
            // Cell k takes default k, and the last default repeats once the list runs out: 3
            // defaults over 5 cells give d0, d1, d2, d2, d2. Generic calls this only with a
            // non-empty list.
            const Default& def = b.defaults[std::min<std::size_t>(static_cast<std::size_t>(k), b.defaults.size() - 1)];
            v[r * stride + c] = DefaultValue(def);
        }
}

// A value from the file goes into element `index` of the item of code
// only when the element can hold it; a damaged one leaves the default
// in place and is counted.
bool TStreamDati::TransferWalk::ReadValue(std::int32_t& to, QAnyStringView key, const char* section, std::int32_t code,
                                          int index) const
{
    // The code may differ from the block's own: LoadCoeffPressDiff checks against the item of the
    // form the file holds.
    return d.ReadIniInteger(to, key, QLatin1StringView(section),
                            [code, index](std::int32_t v) { return dm::ElementCanHold(code, index, v); });
}

void TStreamDati::TransferWalk::ReadKeys(const Block& b, std::int32_t code, std::int32_t* v, int rows, int stride,
                                         int elements) const
{
    // Listed keys take their names from the table, Indexed keys are the stem plus the element
    // number, Table keys the stem plus row and column.
    switch (b.keys) {
    case Keys::None: return;
    case Keys::Listed:
        for (std::size_t i = 0; i < b.listed.size(); ++i)
            ReadValue(v[i], QLatin1StringView(b.listed[i]), SectionOf(b, static_cast<int>(i)), code,
                      static_cast<int>(i));
        return;
    case Keys::Indexed:
        for (int i = 0, n = KeyCount(b, elements); i < n; ++i)
            ReadValue(v[i], keyName(b.key, i), b.section, code, i);
        return;
    case Keys::Table:
        for (int r = 0; r < rows; ++r)
            for (int c = 0, n = CellsLoaded(b); c < n; ++c)
                ReadValue(v[r * stride + c], cellKey(b.key, r, c), b.section, code, c);
        return;
    }
}

void TStreamDati::TransferWalk::WriteKeys(const Block& b, const std::int32_t* v, int rows, int stride,
                                          int elements) const
{
    // Matches ReadKeys key for key, except that Table blocks use CellsSaved, so block 11 saves 12
    // cells in each row though it loads only NumeroColonne of them.
    switch (b.keys) {
    case Keys::None: return;
    case Keys::Listed:
        for (std::size_t i = 0; i < b.listed.size(); ++i)
            d.WriteIniInteger(v[i], b.listed[i], SectionOf(b, static_cast<int>(i)));
        return;
    case Keys::Indexed:
        for (int i = 0, n = KeyCount(b, elements); i < n; ++i)
            d.WriteIniInteger(v[i], keyName(b.key, i), b.section);
        return;
    case Keys::Table:
        for (int r = 0; r < rows; ++r)
            for (int c = 0, n = CellsSaved(b); c < n; ++c)
                d.WriteIniInteger(v[r * stride + c], cellKey(b.key, r, c), b.section);
        return;
    }
}

void TStreamDati::TransferWalk::AfterLoad(const Block& b, std::int32_t* v) const
{
    // Fixes applied to the values just loaded: a safe delay under 0.1 ms becomes 2 ms, a zero
    // Item24f time takes the injector type's time, and KNeutral is capped, so 90 becomes 85.
    switch (b.hook) {
    case Hook::Flags12: Flags12(v); break;
    case Hook::SafeDelay:
        if (Ms(*v) < 0.1)
            *v = TimeUnits(2);
        break;
    case Hook::Item24f: ReplaceZeroTime(v); break;
    case Hook::KNeutral: *v = std::min(*v, 85); break;
    default: break;
    }
}

// ---- the blocks' own steps ---------------------------------------------------

void TStreamDati::TransferWalk::LoadMapSize(const Block& b) const
{
    // The built-in size comes first; the file's row and column counts are each checked with
    // MapSizeFits, and TakeMapSize takes the pair only when both fit, in the order columns then
    // rows.
    s.NumeroRighe = qz::NumeroRigheMappaK();
    s.NumeroColonne = qz::NumeroColonneMappaK();
    std::int32_t rows = s.NumeroRighe, cols = s.NumeroColonne;
    d.ReadIniInteger(rows, b.listed[0], b.section, MapSizeFits);
    d.ReadIniInteger(cols, b.listed[1], b.section, MapSizeFits);
    TakeMapSize(cols, rows);
}

void TStreamDati::TransferWalk::SaveMapSize(const Block& b) const
{
    // listed[0] holds the rows and listed[1] the columns, as LoadMapSize reads them.
    d.WriteIniInteger(s.NumeroRighe, b.listed[0], b.section);
    d.WriteIniInteger(s.NumeroColonne, b.listed[1], b.section);
}

void TStreamDati::TransferWalk::LoadNote() const
{
    // Cleared first, so that a shorter text leaves NULs after it and none of the old note remains.
    s.NoteConfig.fill('\0');
    d.ReadIniRow(std::span<char>(s.NoteConfig.data(), s.NoteConfig.size()), "NoteConfig", "Generale", 0);
    Progress(kNoteProgress);
}

void TStreamDati::TransferWalk::SaveNote() const
{
    // textOf stops at the first NUL, so only the text before it is saved.
    d.WriteIniString(textOf(s.NoteConfig), "NoteConfig", "Generale");
    Progress(kNoteProgress);
}

void TStreamDati::TransferWalk::LoadDescription(std::int32_t* e)
{
    const char* g = "Generale";
    // Bit 0x80 of e[0] marks an official configuration. Elements 2 to 29 get the 8 letters of
    // "Standard", then zeros.
    e[0] = 0x80;
    e[1] = 0;
    static const char standard[] = "Standard";
    for (int i = 0; i < 28; ++i)
        e[2 + i] = i < 8 ? standard[i] : 0;
    // Only the first 28 chars of the 30 read go to elements 2 to 29; the cast keeps bytes above
    // 127 positive.
    char buffer[30] = {};
    if (d.ReadIniRow(std::span<char>(buffer, sizeof buffer), "DescrizAuto", g, 30))
        for (int i = 0; i < 28; ++i)
            e[2 + i] = static_cast<unsigned char>(buffer[i]);
    // A file without the key is an official one.
    std::uint8_t official = 1;
    d.ReadOptionalIniBool(official, "Ufficiale", g);
    e[0] = official ? (e[0] | 0x80) : (e[0] & ~0x80);
    // Runs after the name is in e, so DescrizAuto starts as the name before the file's own
    // DescrizAuto key is read, and every other field starts from its reset value, such as 1600 for
    // CentCubici.
    ResetDescription();
    d.ReadIniRow(std::span<char>(s.DescrizAuto), "DescrizAuto", g, 51);
    d.ReadIniRow(std::span<char>(s.Euro), "Euro", g, 11);
    d.ReadIniInteger(s.CentCubici, "CentCubici", g);
    d.ReadIniInteger(s.Valvole, "Valvole", g);
    d.ReadIniInteger(s.NCilindri, "N cilindri", g);
    // The file holds power in hundredths: 7350 becomes 73.5. SaveDescription multiplies by 100 and
    // rounds back.
    std::int32_t power = 0;
    if (d.ReadIniInteger(power, "Potenza", g))
        s.Potenza = static_cast<float>(power * 0.01);
    d.ReadIniRow(std::span<char>(s.Motore), "Motore", g, 51);
    d.ReadIniRow(std::span<char>(s.Centralina), "Centralina", g, 51);
    d.ReadIniRow(std::span<char>(s.Cambio), "Cambio", g, 51);
    d.ReadIniInteger(s.AnnoVettura, "AnnoVettura", g);
}

void TStreamDati::TransferWalk::SaveDescription(const std::int32_t* e)
{
    const char* g = "Generale";
    // NomeConfigurazione is the container file's name without its directory, in the local 8-bit
    // encoding; VersioneFile is always 1.
    d.WriteIniByte((e[0] & 0x80) ? 1 : 0, "Ufficiale", g);
    d.WriteIniString(QFileInfo(d.container().files.FileName()).fileName().toLocal8Bit(), "NomeConfigurazione", g);
    d.WriteIniString(textOf(s.DescrizAuto), "DescrizAuto", g);
    d.WriteIniString(textOf(s.Euro), "Euro", g);
    d.WriteIniInteger(s.CentCubici, "CentCubici", g);
    d.WriteIniInteger(s.Valvole, "Valvole", g);
    d.WriteIniInteger(s.NCilindri, "N cilindri", g);
    d.WriteIniInteger(dm::RoundToInt(static_cast<double>(s.Potenza) * 100), "Potenza", g);
    d.WriteIniString(textOf(s.Motore), "Motore", g);
    d.WriteIniString(textOf(s.Centralina), "Centralina", g);
    d.WriteIniString(textOf(s.Cambio), "Cambio", g);
    d.WriteIniInteger(s.AnnoVettura, "AnnoVettura", g);
    d.WriteIniInteger(1, "VersioneFile", g);
}

void TStreamDati::TransferWalk::LoadCoeffPressDiff(const Block& b, std::int32_t* v) const
{
    std::uint8_t& byteForm = s.CoeffPressDiffByte;
    // Both file forms end in word form. With the byte form, or without the key, values are checked
    // as bytes and the final CoeffPressDiffToWord multiplies them by 30 and clears the flag. With
    // the word form, the first call turns the defaults into words (4 becomes 120), and the final
    // call does nothing.
    byteForm = 1;
    for (int i = 0; i < 15; ++i)
        v[i] = DefaultValue(b.defaults[static_cast<std::size_t>(i)]);
    // The form first: the values must fit the item in that form. A file
    // without the key holds the 8-bit form. The defaults, in the 8-bit
    // form, take the file's form, so that a missing key stands for the
    // same correction in either.
    std::uint8_t fileByteForm = 1;
    d.ReadOptionalIniBool(fileByteForm, "CoeffPressDiffByte", b.section);
    if (fileByteForm == 0)
        CoeffPressDiffToWord(v);
    const std::int32_t form = fileByteForm == 0 ? dm::kCoeffPressDiffWord : dm::kCoeffPressDiffByte;
    for (int i = 0; i < 15; ++i)
        ReadValue(v[i], keyName(b.key, i), b.section, form, i);
    CoeffPressDiffToWord(v);
}

void TStreamDati::TransferWalk::SaveCoeffPressDiff(const Block& b, const std::int32_t* v) const
{
    // The flag is saved as held, so a later load checks the values against the limits of the form
    // they were saved in.
    const std::uint8_t& byteForm = s.CoeffPressDiffByte;
    for (int i = 0; i < 15; ++i)
        d.WriteIniInteger(v[i], keyName(b.key, i), b.section);
    d.WriteIniByte(byteForm, "CoeffPressDiffByte", b.section);
}

void TStreamDati::TransferWalk::LoadInjector(const Block& b, std::int32_t* v) const
{
    // The file holds only element 1; element 0 takes the same value.
    v[0] = v[1] = 0;
    ReadValue(v[1], b.listed[0], b.section, 0x2194, 1);
    v[0] = v[1];
}

void TStreamDati::TransferWalk::ResetVersionTexts() const
{
    SetText(s.VersioneFirmware, kFirmwareDefault);
    SetText(s.VersioneProgramma, kProgramDefault);
    SetText(s.VersioneWindows, kWindowsDefault);
}

void TStreamDati::TransferWalk::LoadClosing(std::int32_t* date) const
{
    // The date item gets a fixed value here; no key of the file is read for it.
    const char* section = "Sez0000";
    ResetVersionTexts();
    *date = 36526;
    d.ReadIniRow(std::span<char>(s.VersioneFirmware), "Prt0000", section, 0);
    d.ReadIniRow(std::span<char>(s.VersioneProgramma), "Prt0001", section, 0);
    d.ReadIniRow(std::span<char>(s.VersioneWindows), "Prt0002", section, 0);
}

void TStreamDati::TransferWalk::TakeEcuVersion() const
{
    // Major and minor joined by a dot, with no padding: 3 and 12 give "3.12".
    SetText(s.VersioneFirmware, decimal(d.EcuInfo.FirmwareMajor) + '.' + decimal(d.EcuInfo.FirmwareMinor));
}

// The firmware version the image carries (its ECU's, or the one its file or
// set named), the program's and the system's versions of today.
void TStreamDati::TransferWalk::SaveClosing() const
{
    const char* section = "Sez0000";
    // Filled with the 14 units of the text and its terminating zero before GetExeFileVersion gets
    // the buffer; left(20) keeps at most 20 bytes. The program and system texts are set in the
    // image itself as well as in the file.
    char16_t version[20] = {};
    std::copy_n(u"xx.xx.xx.xxxx", 14, version);
    qz::GetExeFileVersion(version);
    SetText(s.VersioneProgramma, QString::fromUtf16(version).toLatin1().left(20));
    SetText(s.VersioneWindows, qz::files::WindowsTextField(qz::files::GetWindowsVersionText()));
    d.WriteIniString(textOf(s.VersioneFirmware), "Prt0000", section);
    d.WriteIniString(textOf(s.VersioneProgramma), "Prt0001", section);
    d.WriteIniString(textOf(s.VersioneWindows), "Prt0002", section);
}
