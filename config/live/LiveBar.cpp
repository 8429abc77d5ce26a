/*
 * Turns one frame of live ECU values into the texts, colours and enabled states of the
 * configuration window's live bar, and works out which status pictures change from tick to tick.
 * PresentBar formats a frame's readings; StepBar compares the status words with those kept in
 * BarState and reports only the pictures whose bits moved, while StepBarWithoutFrame covers ticks
 * with no frame. The OBD helpers read a whole block through TEcuProtocol and decode blocks 8 and 9
 * into corrector, oxygen and status views. A separate function derives the absolute-pressure
 * correction percentage.
 */
#include "LiveBar.h"

#include "complib/numbers/NumberText.h"
#include "datamodule/core/LiveLamps.h"

#include "complib/EcuProtocol.h"

#include <algorithm>
#include <cmath>

namespace cfglive {

namespace {

constexpr double kCorrectorStep = 0.78125; // percent per count
// Volts per oxygen count: a count of 200 gives 1.00 V on the OBD page.
constexpr double kOxygenVoltsPerCount = 5 * 0.001;

QString integerText(long long v) { return QString::number(v); }

// A reading in hundredths of bar, "n.d." when it is 0.
QString pressureText(std::int32_t hundredths, const BarInput& in)
{
    // A reading of 152 hundredths shows as 1.52 with the given separator; 0 is read as no sensor
    // and never as zero bar.
    return hundredths == 0 ? in.notAvailable : complib::FormatFixed(hundredths * 0.01, 3, 2, in.separator);
}

QString temperatureText(std::int32_t raw, double celsius, const QString& notAvailable)
{
    // The raw count, not the converted degrees, decides availability; the degrees are truncated
    // toward zero, so -3.7 shows as -3.
    return raw == 0 ? notAvailable : integerText(static_cast<long long>(std::trunc(celsius)));
}

ProbeLabel probeLabel(const BarInput& in, int index)
{
    // Only index 0 or 1 is valid: it picks both the lambda voltage and the probes entry.
    const bool probe1 = index == 0;
    const double volts = probe1 ? in.live.Lambda1 : in.live.Lambda2;
    const bool signal = (in.live.StatusFlags & (probe1 ? dm::LIVE_PROBE1_ACTIVE : dm::LIVE_PROBE2_ACTIVE)) != 0;
    const QString reading = complib::FormatFixed(volts, 3, 1, in.separator);
    const Probe& p = in.probes[static_cast<std::size_t>(index)];
    // A disabled probe shows "n.d." in grey but stays enabled, whatever its signal bit.
    if (in.probeTypesPresent && !p.enabled)
        return {in.notAvailable, kGrey, true};
    // Type 2 is passed to ProbeReadsRich as a rear probe only when the ECU reports per-probe
    // types.
    const bool rear = in.probeTypesPresent && p.type == 2;
    const bool rich = dm::ProbeReadsRich(volts, in.reference, in.inverted, rear);
    return {reading, rich ? kGreen : kRed, signal};
}

QString corrector(std::uint8_t count, QChar separator)
{
    // Count 128 is the zero point: 130 gives 2 x 0.78125 = 1.5625, shown with one decimal and a
    // percent sign, and 0 gives -100%.
    return complib::FormatFixed((count - 128) * kCorrectorStep, 8, 1, separator) + QLatin1Char('%');
}

ObdBank bank(std::uint8_t visibility, std::uint8_t flags, std::uint8_t slow, std::uint8_t fast, std::uint8_t oxygen,
             QChar separator)
{
    ObdBank b;
    // Bit 0x04 of the flags byte paints the bank's label red; any of bits 0x01, 0x08 or 0x10
    // disables it.
    b.labelColour = (flags & 0x04) ? kRed : kLightGrey;
    b.labelEnabled = (flags & 0x19) == 0;
    b.slow = corrector(slow, separator);
    b.fast = corrector(fast, separator);
    b.oxygen = complib::FormatFixed(oxygen * kOxygenVoltsPerCount, 8, 2, separator) + QLatin1Char('V');
    b.slowVisible = (visibility & 0x04) != 0;
    b.fastVisible = (visibility & 0x02) != 0;
    b.oxygenVisible = (visibility & 0x08) != 0;
    return b;
}

// The byte is read as signed, so 0xF6 shows as -10%.
QString percent(std::uint8_t byte) { return integerText(static_cast<std::int8_t>(byte)) + QLatin1Char('%'); }

} // namespace

QString BarTimeText(double ms, QChar separator) { return complib::FormatFixed(ms, 4, 2, separator); }
QString TargetTimeText(double ms, QChar separator) { return complib::FormatFixed(ms, 4, 1, separator); }

BarTexts PresentBar(const BarInput& in)
{
    const dm::TLiveValues& v = in.live;
    BarTexts t;
    // Without a current frame every field becomes the missing-value text; the second-bank times
    // stay empty unless two banks are configured.
    if (!in.current) {
        const QString& na = in.notAvailable;
        t.giri = t.apMot = t.apMotBenz = t.livello = na;
        if (in.twoBanks)
            t.apMot2 = t.apMot2Benz = na;
        // Both probe labels are grey "n.d." but left enabled.
        t.lambda.fill({na, kGrey, true});
        t.pressione = t.pressioneColl = t.temp = t.tempMot = t.adattaGas = na;
        t.pressioneCollGrey = t.tempMotGrey = t.allGrey = true;
        return t;
    }
    t.giri = integerText(v.Rpm);
    t.apMot = BarTimeText(v.GasTime1, in.separator);
    t.apMotBenz = BarTimeText(v.PetrolTime1, in.separator);
    t.livello = integerText(v.Level);
    if (in.twoBanks) {
        t.apMot2 = BarTimeText(v.GasTime2, in.separator);
        t.apMot2Benz = BarTimeText(v.PetrolTime2, in.separator);
    }
    t.lambda = {probeLabel(in, 0), probeLabel(in, 1)};
    t.pressione = pressureText(v.GasPressure, in);
    t.pressioneColl = pressureText(v.MapPressure, in);
    // Grey only when the ECU is connected yet reports no MAP; while disconnected the label keeps
    // its normal colour.
    t.pressioneCollGrey = v.MapPressure == 0 && in.connected;
    t.temp = temperatureText(v.GasTempRaw, v.GasTemp, in.notAvailable);
    t.tempMot = temperatureText(v.ReducerTempRaw, v.ReducerTemp, in.notAvailable);
    t.tempMotGrey = v.ReducerTempRaw == 0 && in.connected;
    t.adattaGas = integerText(v.Adaptation) + QLatin1Char('%');
    return t;
}

BarChanges StepBar(BarState& s, std::int32_t flags, std::int32_t low, const LevelInput& level, bool& extraInjectionSeen,
                   bool afterGap)
{
    constexpr std::int32_t kFuelBits = dm::LIVE_CHANGEOVER_PENDING | dm::LIVE_ON_GAS;
    // After a gap every bit counts as changed, so each picture is sent again from this frame
    // alone.
    const std::int32_t changed = afterGap ? ~0 : flags ^ s.previousStatusFlags;
    const std::int32_t lowChanged = afterGap ? ~0 : low ^ s.previousStatusLow;
    BarChanges c;

    if ((changed & kFuelBits) || (lowChanged & kFuelBits)) {
        FuelPictures f;
        // Starts from the petrol pictures; a pending changeover wins over on-gas, showing the gas
        // switch with a petrol dot.
        if (flags & dm::LIVE_CHANGEOVER_PENDING)
            f = {PicGas, PicDotPetrol, PicEmissionsDot, kTextGas, kGreen};
        else if (flags & dm::LIVE_ON_GAS)
            f = {PicGas, PicDotGas, PicEmissionsDotGas, kTextGas, kGreen};
        if (low & 0x10)
            f.pallino = PicDotStatusLow;
        // Checked after bit 0x10, so bit 0x08 of the low word decides the dot when both are set.
        if (low & 0x08)
            f.pallino = PicDotPetrol;
        c.fuel = f;
    }
    if (lowChanged & 0x01)
        c.bar2 = (low & 0x01) ? PicEmissionsDot : PicEmissionsDotGas;
    // Stored only after bar2 is decided, since lowChanged was already taken from the old value.
    s.previousStatusLow = low;

    // While a changeover is pending the fuel label flips on each tick, so it blinks; otherwise it
    // is shown.
    s.benzinaVisible = (flags & dm::LIVE_CHANGEOVER_PENDING) ? !s.benzinaVisible : true;
    c.benzinaVisible = s.benzinaVisible;

    if (changed & dm::LIVE_CUTOFF)
        c.cutoff = (flags & dm::LIVE_CUTOFF) ? PicCutoffOn : PicCutoffOff;
    if (changed & dm::LIVE_EXTRA_INJECTION) {
        if (flags & dm::LIVE_EXTRA_INJECTION) {
            c.extraInjection = PicExtraInjOn;
            extraInjectionSeen = true;
        } else {
            // Once an extra injection has been seen, its end shows the seen picture instead of
            // plain off.
            c.extraInjection = extraInjectionSeen ? PicExtraInjSeen : PicExtraInjOff;
        }
    }
    // The level lamps are sent on every tick, not only when bits change.
    c.levelLamps = dm::LevelLamps(flags, level.level, level.thresholds, level.descending);
    s.previousStatusFlags = flags;

    // The counter runs across ticks with and without frames: with 20 ticks per check, ticks 20,
    // 40, 60 are due.
    c.lampDue = ++s.lampTicks % kLampEveryTicks == 0;
    return c;
}

BarChanges StepBarWithoutFrame(BarState& s, bool extraInjectionSeen)
{
    BarChanges c;
    // Leaves the previous status words untouched, so the next frame is compared with the last
    // frame received; fuel, bar2 and level lamps stay unset or unlit.
    s.benzinaVisible = false;
    c.benzinaVisible = false;
    c.cutoff = PicCutoffOff;
    c.extraInjection = extraInjectionSeen ? PicExtraInjSeen : PicExtraInjOff;
    c.lampDue = ++s.lampTicks % kLampEveryTicks == 0;
    return c;
}

template <int N>
Block<N> ReadWholeBlock(TEcuProtocol& ecu, int block)
{
    Block<N> b;
    if (!ecu.IsConnected())
        return b;
    // The full size is offered on each call; the library writes back how many bytes it filled.
    std::int32_t length = N;
    // A reported count outside 0..N is clamped; on failure the buffer is zeroed and received stays
    // 0.
    if (ecu.ReadBlock(block, b.bytes.data(), &length))
        b.received = std::clamp(length, 0, N);
    else
        b.bytes.fill(0);
    return b;
}
// Explicit instantiations for the two block sizes, since the template body lives only here.
template Block<kObdBlockSize> ReadWholeBlock<kObdBlockSize>(TEcuProtocol&, int);
template Block<kObdIdleBlockSize> ReadWholeBlock<kObdIdleBlockSize>(TEcuProtocol&, int);

ObdView DecodeObdBlock(const std::array<std::uint8_t, kObdBlockSize>& b, QChar separator)
{
    ObdView v;
    // Bits 0 and 1 of byte 10 select one of info, ok or ko; with both clear all three stay off.
    const bool bit0 = (b[10] & 0x01) != 0;
    const bool bit1 = (b[10] & 0x02) != 0;
    v.info = bit0 && !bit1;
    v.ok = bit0 && bit1;
    v.ko = bit1 && !bit0;
    // Bank 0 takes bytes 0, 2, 5, 4, 8 and bank 1 bytes 1, 3, 7, 6, 9: visibility, flags, slow,
    // fast, oxygen, so the slow corrector comes from the higher byte of each pair.
    v.banks[0] = bank(b[0], b[2], b[5], b[4], b[8], separator);
    v.banks[1] = bank(b[1], b[3], b[7], b[6], b[9], separator);
    return v;
}

ObdIdleView DecodeObdIdleBlock(const std::array<std::uint8_t, kObdIdleBlockSize>& b)
{
    return {percent(b[0]), percent(b[1])};
}

QString AbsolutePressureCorrection(bool onGas, double pressDiffPoint10, std::int32_t pressureHundredths,
                                   QChar separator, const QString& notAvailable)
{
    if (!onGas)
        return QStringLiteral("0%");
    if (pressureHundredths == 0)
        return notAvailable;
    // With breakpoint 1.5 and a pressure of 150 hundredths: (150 + 50) x 100 / 150 - 100 = 33.33%;
    // breakpoint 1.0 at the same pressure gives 0%.
    const double v = (pressDiffPoint10 * 100 + 50) * 100 / pressureHundredths - 100;
    return complib::FormatFixed(v, 3, 2, separator) + QLatin1Char('%');
}

} // namespace cfglive
