// Named accessors of the option words, the list-coded settings, the
// injection sequence and the texts of the parameter image.
#include "Accessors.h"
#include "ItemCodes.h"

#include "plat/Messages.h"

#include <algorithm>
#include <cstring>

using dm::acc::ClearMarker;
using dm::acc::Finish;
using dm::acc::Order;

namespace {

// Only bits 0 to 3 of the first word of this pair are used here: GetFlag3 and SetFlag3 map index
// 0..3 to masks 1, 2, 4 and 8, and the second word is written back unchanged.
constexpr std::int32_t kFlag34 = 0x23c0; // Flag3, Flag4
constexpr std::int32_t kTipoSensore = 0x24;
constexpr std::int32_t kRifSensore = 0x4125;
constexpr std::int32_t kGiriPerCambio = 0x210;
constexpr std::int32_t kTipoSensoreTemperaturaGas = 0x86;
constexpr std::int32_t kNumeroCilindri = 0x14;
constexpr std::int32_t kTipiLambda = 0xab;
constexpr std::int32_t kTipoDiLambda = 0x4;
constexpr std::int32_t kTipoIniezione = 0x34;
// ReadSequenzaFromEcu reads this item as eight slot entries, each a cylinder 0..7 or kSlotUnused.
constexpr std::int32_t kSequenzaLetta = 0x810e;
constexpr std::int32_t kNoteElementCode = 0x1b;
constexpr std::int32_t kNameElementCode = 0x35;

// Bit in word 0 of the kFlag12Code pair: set means one probe, clear means a second probe is
// fitted.
constexpr std::int32_t kOneProbeBit = 0x4;
constexpr std::int32_t kModificaSequenzaBit = 0x20;
// Word 0 bit whose stored state SetFlag posts to the main window when option kFuelOption is set;
// option 1 in kFlagBits is this same bit.
constexpr std::int32_t kFuelBit = 0x2;

// Option index -> word (0 Flag1, 1 Flag2) and bit.
struct FlagBit {
    int word;
    std::int32_t mask;
};
// Indexed by option number, not by bit order: option 1 is word 0 mask 0x2, option 9 is word 1 mask
// 0x2 and option 10 is word 1 mask 0x4, the two that SetFlag follows with a table rebuild.
constexpr FlagBit kFlagBits[27] = {
    {0, 0x100},  {0, 0x2},    {0, 0x200},  {0, 0x400},  {0, 0x800},  {0, 0x1000},  {0, 0x4000},
    {0, 0x8000}, {1, 0x1},    {1, 0x2},    {1, 0x4},    {1, 0x8},    {0, 0x8},     {0, 0x2000},
    {0, 0x10},   {1, 0x10},   {1, 0x20},   {1, 0x400},  {0, 0x40},   {0, 0x80},    {1, 0x80},
    {1, 0x100},  {1, 0x1000}, {1, 0x2000}, {1, 0x4000}, {1, 0x8000}, {1, 0x800},
};
// Options whose change in SetFlag rebuilds the gas-temperature table (9) or the engine-temperature
// table (10) once the word pair has been written.
constexpr int kGasTemperatureOption = 9;
constexpr int kEngineSensorOption = 10;
constexpr int kFuelOption = 1;

// Level-sensor codes by position, and the threshold presets of positions 0..3.
constexpr std::int32_t kLevelSensorTypes[10] = {129, 2, 133, 0, 4, 131, 193, 66, 68, 195};
// Row n holds the four thresholds SetTipoSensore loads for sensor position n; positions 4 to 9
// have no preset and keep their thresholds.
constexpr std::int32_t kLevelPresets[4][4] = {
    {199, 140, 93, 39}, {17, 44, 77, 100}, {190, 174, 148, 96}, {19, 36, 56, 69}};

// Lambda-type defaults by position, in the order they are written.
constexpr std::int32_t kLambdaDefaultCodes[7] = {5, 9, 8, 11, 10, 72, 71};
// Rows follow kLambdaDefaultCodes, columns the position of the TipoDiLambda value found by
// lambdaPosition; ApplyTipoDiLambdaEmulazione uses row 0 alone.
constexpr double kLambdaDefaults[7][6] = {
    {0.55, 2.5, 2.5, 1.35, 2.5, 3.0}, // RifLambda
    {0.3, 2.0, 2.0, 1.1, 2.0, 0.3},   // RifInfSondaFredda
    {0.6, 3.0, 3.0, 1.4, 3.0, 0.6},   // RifSupSondaFredda
    {0.3, 2.0, 2.0, 1.1, 2.0, 2.8},   // RifInfSondaCalda
    {0.6, 3.0, 3.0, 1.4, 3.0, 0.6},   // RifSupSondaCalda
    {0.1, 0.0, 0.0, 0.8, 0.0, 2.6},   // LivelloBasso
    {1.0, 4.9, 4.9, 1.6, 4.9, 3.4},   // LivelloAlto
};

// Default injection-sequence entry by injection type and slot; 0: slot unused.
constexpr std::int32_t kSequenceDefaults[8][8] = {
    {0, 1, 2, 3, 182, 182, 182, 182}, {1, 2, 4, 8, 0, 0, 0, 0},   {1, 2, 12, 0, 0, 0, 0, 0},
    {1, 2, 4, 8, 0, 0, 0, 0},         {1, 2, 12, 0, 16, 32, 0, 0}, {1, 2, 12, 0, 16, 32, 192, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},         {1, 2, 4, 8, 16, 32, 64, 128},
};
// Order-row entry for a slot without a cylinder: SetSequenzaDefault writes it where the default is
// 0, and ReadSequenzaFromEcu and RotateSequenza skip slots that hold it.
constexpr std::int32_t kSlotUnused = 182;

// The tempo kinds 1..4.
constexpr std::int32_t kInjectorTimeCodes[4] = {0x253, 0x252, 0x27d, 0x27e};

// Characters a configuration name holds.
constexpr int kNameLength = 28;
// Sixty-four characters make 16 groups of four, which SetNoteConfig sends as 48 bytes.
constexpr int kNoteLength = 64;

// Gas-temperature-dependent values kept in degrees C across a table rebuild.
constexpr std::int32_t kTemperaturaMotoreCambio = 117;
// Engine-temperature-dependent single values.
constexpr std::int32_t kEngineTemperatureCodes[3] = {15, 144, 102};

// Length up to the first NUL, capped at max: "abc\0de" with max 10 gives 3, and "abcdef" with max
// 4 gives 4.
std::size_t boundedLength(std::string_view text, std::size_t max)
{
    const std::size_t nul = text.find('\0');
    return std::min(nul == std::string_view::npos ? text.size() : nul, max);
}

// The field is zero-filled and then takes at most min(max, N - 1) characters, so it always ends
// with a NUL; for N = 11 and max 50, ten characters fit.
template <std::size_t N>
void storeText(std::array<char, N>& field, std::string_view text, std::size_t max)
{
    const std::size_t n = boundedLength(text, std::min(max, N - 1));
    field.fill('\0');
    std::memcpy(field.data(), text.data(), n);
}

// Order D: writes both words of an option item; on success marks the change
// and stores them.
bool writeOptionPair(TStreamDati& d, std::int32_t code, const std::int32_t (&words)[2])
{
    // With WriteThrough off only the image changes; a refused ECU write returns false before the
    // image, Modified or the marker are touched.
    if (d.WriteThrough && !d.Protocol()->WriteItem(code, words))
        return false;
    d.Modified = 1;
    ClearMarker(d);
    std::int32_t* stored = d.Item(code);
    stored[0] = words[0];
    stored[1] = words[1];
    return true;
}

// Both words are copied so that the word not selected goes back unchanged; only the mask bits of
// the chosen word flip.
bool setBits(TStreamDati& d, std::int32_t code, int word, std::int32_t mask, bool on)
{
    const std::int32_t* stored = d.Item(code);
    std::int32_t words[2] = {stored[0], stored[1]};
    words[word] = on ? (words[word] | mask) : (words[word] & ~mask);
    return writeOptionPair(d, code, words);
}

// The result goes into sequence row 1 for the slot; a nonzero value marks the slot as used for
// that injection type, and type 6 leaves every slot unused.
std::int32_t sequenceDefault(std::int32_t type, int slot)
{
    if (type < 0 || type > 7 || slot < 0 || slot > 7)
        return 0; // an injection type without a table uses no slot
    return kSequenceDefaults[type][slot];
}

// Looks up the stored TipoDiLambda value among the first six entries of dm::kLambdaTypes; callers
// take a negative result as not listed and then write nothing.
int lambdaPosition(const TStreamDati& d)
{
    return dm::IndexOfValue(dm::kLambdaTypes, 6, *d.Item(kTipoDiLambda));
}

// The gas-temperature values in degrees C, read before and written after a
// rebuild of the gas table.
struct GasTemperatures {
    long double cambio = 0;
    std::int32_t rifMot[10]{};

    void read(TStreamDati& d)
    {
        // Read in degrees C through the current table, so that write can restore the same
        // temperatures on the rebuilt scale.
        cambio = d.GetValueByCode(kTemperaturaMotoreCambio);
        for (int i = 0; i < 10; ++i)
            rifMot[i] = d.GetRifMot(i);
    }
    void write(TStreamDati& d) const
    {
        d.SetValueByCode(kTemperaturaMotoreCambio, static_cast<double>(cambio));
        for (int i = 0; i < 10; ++i)
            d.SetRifMot(i, rifMot[i]);
    }
};

} // namespace

// ---- Option words ------------------------------------------------------------

std::int32_t TStreamOptions::GetFlag(int index) const
{
    // Indexes outside 0..26 read as 0, as if the option were off.
    if (index < 0 || index > 26)
        return 0;
    const FlagBit& b = kFlagBits[index];
    return (self().Item(dm::kFlag12Code)[b.word] & b.mask) != 0 ? 1 : 0;
}

// Builds the new pair from the stored words; an index outside 0..26 still writes the pair
// unchanged and returns true. The table rebuilds run only after the pair has been accepted.
bool TStreamOptions::SetFlag(int index, bool on)
{
    const std::int32_t* stored = self().Item(dm::kFlag12Code);
    std::int32_t words[2] = {stored[0], stored[1]};
    if (index >= 0 && index <= 26) {
        const FlagBit& b = kFlagBits[index];
        words[b.word] = on ? (words[b.word] | b.mask) : (words[b.word] & ~b.mask);
    }
    // The posted value is the fuel bit as stored before this change, and it is posted ahead of the
    // write, so it goes out even when the write is refused.
    if (index == kFuelOption)
        plat::PostWindowMessage(self().MainWindow(), plat::WM_CONNECTIONEVENT, (stored[0] & kFuelBit) != 0 ? 1 : 0, 6);
    if (!writeOptionPair(self(), dm::kFlag12Code, words))
        return false;

    if (index == kGasTemperatureOption) {
        GasTemperatures t;
        t.read(self());
        self().BuildTemperaturaGasTable(*self().Item(kTipoSensoreTemperaturaGas));
        t.write(self());
    } else if (index == kEngineSensorOption) {
        // The engine table rebuild changes the raw scale, so the three single values, ten
        // references and two switch-on temperatures are read in physical units first and written
        // back afterwards; the switch-on temperatures are truncated to whole numbers.
        long double single[3];
        for (int k = 0; k < 3; ++k)
            single[k] = GetValueByCode(kEngineTemperatureCodes[k]);
        std::int32_t rif[10];
        for (int i = 0; i < 10; ++i)
            rif[i] = self().GetRifTemperatura(i);
        const std::int32_t accensione[2] = {dm::TruncToInt(self().GetTempAccensioneCambio(0)),
                                            dm::TruncToInt(self().GetTempAccensioneCambio(1))};
        self().BuildTempMotoreTable(on);
        for (int k = 0; k < 3; ++k)
            SetValueByCode(kEngineTemperatureCodes[k], static_cast<double>(single[k]));
        for (int i = 0; i < 10; ++i)
            self().SetRifTemperatura(i, rif[i]);
        for (int i = 0; i < 2; ++i)
            self().SetTempAccensioneCambio(i, accensione[i]);
    }
    return true;
}

// The index selects a bit of the first word: index 2 tests 0x4.
std::int32_t TStreamOptions::GetFlag3(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    return (self().Item(kFlag34)[0] & (1 << index)) != 0 ? 1 : 0;
}

bool TStreamOptions::SetFlag3(int index, bool on)
{
    if (index < 0 || index > 3)
        return false;
    return setBits(self(), kFlag34, 0, 1 << index, on);
}

std::int32_t TStreamSensors::GetNumeroSonde() const
{
    return (self().Item(dm::kFlag12Code)[0] & kOneProbeBit) != 0 ? 1 : 2;
}
// Any n other than 2 sets the one-probe bit, so 1 and 3 both give a single probe.
bool TStreamSensors::SetNumeroSonde(int n) { return setBits(self(), dm::kFlag12Code, 0, kOneProbeBit, n != 2); }
bool TStreamSensors::HasSecondaSonda() const { return (self().Item(dm::kFlag12Code)[0] & kOneProbeBit) == 0; }

std::int32_t TStreamOptions::GetModificaSequenza() const
{
    return (self().Item(dm::kFlag12Code)[0] & kModificaSequenzaBit) != 0 ? 1 : 0;
}
bool TStreamOptions::SetModificaSequenza(bool on)
{
    return setBits(self(), dm::kFlag12Code, 0, kModificaSequenzaBit, on);
}

// ---- Level sensor --------------------------------------------------------------

std::int32_t TStreamSensors::GetTipoSensore() const
{
    // Returns the position in kLevelSensorTypes, not the code itself: a stored 133 gives 2.
    return dm::IndexOfValue(kLevelSensorTypes, 10, *self().Item(kTipoSensore));
}

// The new code is written through Finish with order B, and only if that succeeds does a position
// from 0 to 3 load its preset. Example: position 2 stores 133 and then the thresholds 190, 174,
// 148 and 96.
bool TStreamSensors::SetTipoSensore(int position)
{
    self().Modified = 1;
    if (position < 0 || position > 9)
        return false;
    const std::int32_t code = kLevelSensorTypes[position];
    std::int32_t& stored = *self().Item(kTipoSensore);
    if (!Finish(
            self(), Order::B, [&] { return self().Protocol()->WriteValue(kTipoSensore, code); },
            [&] { stored = code; }))
        return false;
    bool ok = true;
    // The thresholds come after the type is stored because SetRifSensore converts with the stored
    // type; ok is placed last so that every threshold is tried even after one fails.
    if (position <= 3)
        for (int i = 0; i < 4; ++i)
            ok = SetRifSensore(i, kLevelPresets[position][i]) && ok;
    return ok;
}

bool TStreamSensors::GetTipoSensoreBit7() const { return dm::LevelSensorInverted(*self().Item(kTipoSensore)); }

std::int32_t TStreamSensors::GetRifSensore(int i) const
{
    if (i < 0 || i > 3)
        return 0;
    // Raw values pass through the same ConvertLevelThreshold used on writing, and the current
    // sensor type decides the conversion.
    return dm::ConvertLevelThreshold(self().Item(kRifSensore)[i], *self().Item(kTipoSensore));
}

bool TStreamSensors::SetRifSensore(int i, std::int32_t value)
{
    self().Modified = 1;
    if (i < 0 || i > 3 || value < 0 || value > 255)
        return false;
    const std::int32_t raw = dm::ConvertLevelThreshold(value, *self().Item(kTipoSensore));
    std::int32_t& stored = self().Item(kRifSensore)[i];
    return Finish(
        self(), Order::B, [&] { return self().Protocol()->WriteElement(0x25, i, raw); }, [&] { stored = raw; });
}

// ---- Switch-over ---------------------------------------------------------------

std::int32_t TStreamOptions::GetTipoCommutazione() const
{
    // 0 rpm means mode 2; otherwise the low bit of the rpm is the mode, so 1600 gives 0 and 1601
    // gives 1.
    const std::int32_t rpm = *self().Item(kGiriPerCambio);
    return rpm == 0 ? 2 : (rpm & 1);
}

// Modes 0 and 1 set the low bit of the switch rpm; mode 2 writes 0 and keeps the old rpm in
// RememberedSwitchRpm so that a later 0 or 1 restores it. Example: stored 1601, mode 2 remembers
// 1601 and stores 0; mode 0 then takes 1601, clears bit 0 and stores 1600.
bool TStreamOptions::SetTipoCommutazione(int mode)
{
    std::int32_t& stored = *self().Item(kGiriPerCambio);
    std::int32_t value = 0;
    if (mode == 0 || mode == 1) {
        // Priority order: the remembered rpm, then the stored rpm, then 1600 or 1601 when both are
        // 0.
        value = self().RememberedSwitchRpm != 0 ? self().RememberedSwitchRpm
                                                : (stored != 0 ? stored : (mode == 0 ? 1600 : 1601));
        value = (value & ~1) | mode;
        if (self().WriteThrough && !self().Protocol()->WriteValue(kGiriPerCambio, value))
            return false;
        self().RememberedSwitchRpm = 0;
    } else if (mode == 2) {
        if (self().WriteThrough && !self().Protocol()->WriteValue(kGiriPerCambio, 0))
            return false;
        // Taken before stored is overwritten below; calling mode 2 twice in a row remembers 0.
        self().RememberedSwitchRpm = stored;
    } else {
        return false;
    }
    stored = value;
    self().Modified = 1;
    ClearMarker(self());
    return true;
}

// ---- Gas-temperature sensor, rpm signal, injector times -------------------------

std::int32_t TStreamSensors::GetTipoSensoreTemperaturaGas() const { return *self().Item(kTipoSensoreTemperaturaGas); }

// The ECU write comes first, and when it is refused only Modified has changed. Once the type is
// stored, the gas values in degrees C are read, the table is rebuilt for the new type and the
// values are written back.
bool TStreamSensors::SetTipoSensoreTemperaturaGas(int type)
{
    self().Modified = 1;
    if (self().WriteThrough && !self().Protocol()->WriteValue(kTipoSensoreTemperaturaGas, type))
        return false;
    *self().Item(kTipoSensoreTemperaturaGas) = type;
    GasTemperatures t;
    t.read(self());
    BuildTemperaturaGasTable(type);
    t.write(self());
    ClearMarker(self());
    return true;
}

std::int32_t TStreamSensors::GetSegnaleGiri() const
{
    // The weak-signal bit shares item 0x14 with the cylinder count; SetSegnaleGiri changes only
    // that bit.
    return (*self().Item(kNumeroCilindri) & dm::kWeakRpmSignalBit) != 0 ? 1 : 0;
}

bool TStreamSensors::SetSegnaleGiri(bool weak)
{
    std::int32_t& stored = *self().Item(kNumeroCilindri);
    const std::int32_t value = weak ? (stored | dm::kWeakRpmSignalBit) : (stored & ~dm::kWeakRpmSignalBit);
    if (self().WriteThrough && !self().Protocol()->WriteValue(kNumeroCilindri, value))
        return false;
    stored = value;
    self().Modified = 1; // the marker is left as it is
    return true;
}

long double TStreamOptions::GetTempoIniettore(int kind) const
{
    if (kind < 1 || kind > 4)
        return 0;
    // Kinds 1 to 4 map in order to items 0x253, 0x252, 0x27d and 0x27e; the raw value becomes
    // milliseconds through the current time base.
    return dm::MsFromRaw(*self().Item(kInjectorTimeCodes[kind - 1]), self().GetTimeBase());
}

// A kind outside 1..4 writes nothing and returns false, yet it still sets Modified and clears the
// marker.
bool TStreamOptions::SetTempoIniettore(int kind, double ms)
{
    bool written = false;
    if (kind >= 1 && kind <= 4) {
        const std::int32_t code = kInjectorTimeCodes[kind - 1];
        const std::int32_t raw = dm::MsToRaw(ms, self().GetTimeBase());
        if (self().WriteThrough && !self().Protocol()->WriteValue(code, raw))
            return false;
        *self().Item(code) = raw;
        written = true;
    }
    self().Modified = 1;
    ClearMarker(self());
    return written;
}

// ---- Lambda probes ---------------------------------------------------------------

std::int32_t TStreamSensors::GetTipiLambdaEnabled(int probe) const
{
    // When the TipiLambda item is present, probe 1 reads bit 0 and probe 2 reads bit 4; otherwise
    // probe 1 counts as enabled and probe 2 follows HasSecondaSonda.
    const std::int32_t b = *self().Item(kTipiLambda);
    if (probe == 1)
        return self().TipiLambdaPresent ? (b & 0x1) : 1;
    if (probe == 2)
        return self().TipiLambdaPresent ? ((b >> 4) & 0x1) : (HasSecondaSonda() ? 1 : 0);
    return 0;
}

// Each probe has a two-bit field, bits 0-1 for probe 1 and bits 4-5 for probe 2: a clear low bit
// gives 0, both bits give 2 and the low bit alone gives 1. Item 0x31 gives 1 for probe 1 and 2 for
// probe 2.
std::int32_t TStreamSensors::GetTipiLambda(int probe) const
{
    if (probe != 1 && probe != 2)
        return 0;
    const std::int32_t bits = (*self().Item(kTipiLambda) >> (probe == 1 ? 0 : 4)) & 0x3;
    if ((bits & 0x1) == 0)
        return 0;
    return (bits & 0x2) != 0 ? 2 : 1;
}

// The inverse of GetTipiLambda: kinds 0, 1 and 2 become 0x0, 0x1 and 0x3 in the probe's field, and
// the other field is kept; with 0x31 stored, probe 2 kind 0 gives 0x01.
bool TStreamSensors::SetTipiLambda(int probe, int kind)
{
    if ((probe != 1 && probe != 2) || kind < 0 || kind > 2)
        return false;
    const int shift = probe == 1 ? 0 : 4;
    std::int32_t& stored = *self().Item(kTipiLambda);
    const std::int32_t bits = kind == 2 ? 0x3 : (kind == 1 ? 0x1 : 0x0);
    const std::int32_t value = (stored & ~(0x3 << shift)) | (bits << shift);
    return Finish(
        self(), Order::A, [&] { return self().Protocol()->WriteValue(kTipiLambda, value); }, [&] { stored = value; });
}

std::int32_t TStreamSensors::GetTipoDiLambdaBit0() const { return *self().Item(kTipoDiLambda) & 1; }
std::int32_t TStreamSensors::GetTipoDiTpsBit0() const { return *self().Item(dm::kTipoDiTpsCode) & 1; }

// Picks one value for the twelve lambda references and the 3 by 12 emissions map: type bit 0x2
// gives 0.5, else bit 0x80 gives 0, else the RifLambda default of the type's position. An unlisted
// type returns before anything is written.
void TStreamSensors::ApplyTipoDiLambdaEmulazione()
{
    const std::int32_t type = *self().Item(kTipoDiLambda);
    double value = 0;
    if (type & 0x2) {
        value = 0.5;
    } else if (type & 0x80) {
        value = 0;
    } else {
        const int position = lambdaPosition(self());
        if (position < 0)
            return; // a type outside the list has no default
        value = kLambdaDefaults[0][position];
    }
    for (int i = 0; i < 12; ++i)
        self().SetRiferimentiSondaLambda(i, value);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 12; ++c)
            self().SetMappaEmissioni(r, c, value);
}

// Writes the seven defaults from the type's column; an unlisted type writes nothing and still
// returns true.
bool TStreamSensors::ApplyTipoDiLambdaDefaults()
{
    const int position = lambdaPosition(self());
    if (position < 0)
        return true;
    for (int k = 0; k < 7; ++k)
        self().SetValueByCode(kLambdaDefaultCodes[k], kLambdaDefaults[k][position]);
    return true;
}

// ---- Injection sequence -----------------------------------------------------------

bool TStreamVectors::IsSequenzaSlotUsed(int slot) const
{
    // A slot counts as used when its default for the stored injection type is nonzero; slots
    // outside 0..7 are unused.
    return slot >= 0 && slot <= 7 && sequenceDefault(*self().Item(kTipoIniezione), slot) != 0;
}

// Row 1 takes the default pattern, and row 0 takes the slot's own number when the slot is used and
// kSlotUnused otherwise. For type 2, row 0 becomes 0, 1, 2 and then 182 five times, and row 1
// becomes 1, 2, 12 and then zeros. A failed write does not stop the loop.
bool TStreamVectors::SetSequenzaDefault()
{
    const std::int32_t type = *self().Item(kTipoIniezione);
    bool ok = true;
    for (int slot = 0; slot < 8; ++slot) {
        const std::int32_t def = sequenceDefault(type, slot);
        ok = SetSequenza(1, slot, def) && ok;
        ok = SetSequenza(0, slot, def != 0 ? slot : kSlotUnused) && ok;
    }
    return ok;
}

// Returns 0 on success, -1 when the read fails, -2 when the ECU status reports no such item, -3
// for a cylinder named twice, -4 for a cylinder outside 0..7 and -5 when a slot the injection type
// uses reads as unused. Every slot is checked before any is stored.
int TStreamVectors::ReadSequenzaFromEcu()
{
    std::int32_t read[8] = {};
    if (!self().Protocol()->ReadItem(kSequenzaLetta, read))
        return (self().Protocol()->GetLastStatus() & ECU_STATUS_NO_ITEM) != 0 ? -2 : -1;
    const std::int32_t type = *self().Item(kTipoIniezione);
    for (int slot = 0; slot < 8; ++slot) {
        const std::int32_t v = read[slot];
        if (v != kSlotUnused && std::count(read, read + 8, v) > 1)
            return -3;
        if (v != kSlotUnused && (v < 0 || v > 7))
            return -4;
        if (v == kSlotUnused && sequenceDefault(type, slot) != 0)
            return -5;
    }
    for (int slot = 0; slot < 8; ++slot) {
        SetSequenza(0, slot, read[slot]);
        // Row 1 is rebuilt from the type's defaults for each slot that holds a cylinder.
        SetSequenza(1, slot, read[slot] != kSlotUnused ? sequenceDefault(type, slot) : 0);
    }
    return 0;
}

// For each slot i that has a cylinder, finds the slot j whose order entry is i, steps forward over
// that many used slots with wrap-around, and gives slot i the pattern of the cylinder found there.
// Example: with order 0, 1, 2, 3 and then unused slots, steps 1 gives slot 0 the pattern of
// cylinder 1. Only row 1 is written, so the row 0 reads stay the same through the loop; steps of 0
// or less keep each slot's own pattern.
bool TStreamVectors::RotateSequenza(int steps)
{
    const std::int32_t type = *self().Item(kTipoIniezione);
    for (int i = 0; i < 8; ++i) {
        if (GetSequenza(0, i) == kSlotUnused) {
            SetSequenza(1, i, 0);
            continue;
        }
        int j = 0;
        while (j < 8 && GetSequenza(0, j) != i)
            ++j;
        // When no slot names i, or the target holds no cylinder 0..7, the method returns false and
        // the slots handled earlier stay rewritten.
        if (j == 8)
            return false;
        for (int passed = 0; passed < steps;) {
            j = (j + 1) % 8;
            if (GetSequenza(0, j) != kSlotUnused)
                ++passed;
        }
        const std::int32_t cylinder = GetSequenza(0, j);
        if (cylinder < 0 || cylinder > 7)
            return false;
        SetSequenza(1, i, sequenceDefault(type, cylinder));
    }
    return true;
}

// ---- Texts ---------------------------------------------------------------------

const char* TStreamIdentity::GetNomeConfigurazione()
{
    // Elements 2 to 29 of the vehicle-description item hold one character each, and element 0
    // carries the official mark; the copy stops at 28 characters and is NUL-terminated in the
    // cached buffer.
    const std::int32_t* e = self().Item(dm::kVehicleDescriptionCode);
    for (int i = 0; i < kNameLength; ++i)
        self().NomeConfigurazione[static_cast<std::size_t>(i)] = static_cast<char>(e[2 + i]);
    self().NomeConfigurazione[kNameLength] = '\0';
    return self().NomeConfigurazione.data();
}

// Every character goes to the ECU before the image changes; the rest of the 28 places are then
// cleared the same way, first in the ECU and then in the image.
bool TStreamIdentity::SetNomeConfigurazione(std::string_view text)
{
    const int n = static_cast<int>(boundedLength(text, kNameLength));
    std::int32_t* e = self().Item(dm::kVehicleDescriptionCode);
    for (int i = 0; i < n; ++i) {
        const std::int32_t ch = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if (self().WriteThrough && !self().Protocol()->WriteElement(kNameElementCode, 2 + i, ch))
            return false;
    }
    for (int i = 0; i < n; ++i)
        e[2 + i] = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    for (int k = n + 2; k < 2 + kNameLength; ++k)
        if (self().WriteThrough && !self().Protocol()->WriteElement(kNameElementCode, k, 0))
            return false;
    for (int k = n + 2; k < 2 + kNameLength; ++k)
        e[k] = 0;
    plat::PostWindowMessage(self().MainWindow(), plat::WM_CONNECTIONEVENT, 0, 2);
    self().Modified = 1;
    ClearMarker(self());
    return true;
}

// The note travels as 48 bytes: each group of four characters (space to
// underscore, six bits each) fills three bytes, the first character's bits
// spread over the top two bits of each.
bool TStreamIdentity::SetNoteConfig(std::string_view text)
{
    const std::size_t n = boundedLength(text, kNoteLength);
    int c[kNoteLength] = {};
    // Each character is offset by 32, so a space is 0; padding past the text stays 0, which reads
    // as spaces, and only the low six bits count. Example: a group of "A" and three spaces has q0
    // = 33 and gives the bytes 0x40, 0x00 and 0x80.
    for (std::size_t i = 0; i < n; ++i)
        c[i] = static_cast<unsigned char>(text[i]) - 32;
    if (self().WriteThrough) {
        for (int g = 0; g < kNoteLength / 4; ++g) {
            const int* q = c + g * 4;
            const std::int32_t bytes[3] = {((q[0] & 0x3) << 6) | (q[1] & 0x3f), ((q[0] & 0xc) << 4) | (q[2] & 0x3f),
                                           ((q[0] & 0x30) << 2) | (q[3] & 0x3f)};
            for (int k = 0; k < 3; ++k)
                if (!self().Protocol()->WriteElement(kNoteElementCode, g * 3 + k, bytes[k]))
                    return false;
        }
    }
    // The image keeps the plain text, not the packed bytes.
    storeText(self().NoteConfig, text, kNoteLength);
    self().Modified = 1;
    ClearMarker(self());
    return true;
}

// Kinds 1 to 5 choose the field; Euro takes at most 10 characters and the others 50, each further
// cut to the field size minus one.
bool TStreamIdentity::SetDescription(int kind, std::string_view text)
{
    switch (kind) {
    case 1: storeText(self().DescrizAuto, text, 50); break;
    case 2: storeText(self().Euro, text, 10); break;
    case 3: storeText(self().Motore, text, 50); break;
    case 4: storeText(self().Centralina, text, 50); break;
    case 5: storeText(self().Cambio, text, 50); break;
    default: return false;
    }
    self().Modified = 1;
    ClearMarker(self());
    return true;
}

bool TStreamIdentity::SaveConfigurationAs(const QString& fileName, std::string_view name)
{
    // The file carries the name as its vehicle description and no official
    // mark, as if they were stored already; the image takes them only once
    // the file is saved, so that a failed save leaves it as it was.
    const auto description = self().DescrizAuto;
    std::int32_t& mark = self().Item(dm::kVehicleDescriptionCode)[0];
    const std::int32_t markBefore = mark;
    storeText(self().DescrizAuto, name, self().DescrizAuto.size() - 1);
    mark &= ~dm::kOfficialMark;
    const bool saved =
        self().TransferData(TStreamDati::TRANSFER_SAVE, fileName, 0, TStreamDati::TRANSFER_ALL_GROUPS, 1, 0);
    // The description and mark are restored whether or not the save succeeded; only after a
    // success do the setters below store the name and clear the mark for real.
    self().DescrizAuto = description;
    mark = markBefore;
    if (!saved)
        return false;
    const bool named = SetNomeConfigurazione(name);
    SetUfficiale(false);
    SetDescription(1, name);
    // The image is now what the file holds, unless the ECU refused the name.
    if (named && !GetUfficiale())
        self().Modified = 0;
    return true;
}
