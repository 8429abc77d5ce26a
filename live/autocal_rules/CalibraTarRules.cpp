/*
 * Provides the auto-calibration window's rules as plain functions that return values and touch no
 * widget: readout formatting, lambda probe colours, what a click does in each state, and the
 * measuring step. MeasuringGuidance moves a MeasuringStep through its T0, T1 and T2 stamps across
 * ticks, while TakeMeasurement raises the step's peak petrol time. The map-K correction turns that
 * peak into corrected rows. DecodeProgress, RefusalString and PhaseViewFor turn the ECU's progress
 * reply into texts and bar positions.
 */
#include "CalibraTarRules.h"

#include "complib/numbers/NumberText.h"
#include "datamodule/core/LiveLamps.h"
#include "datamodule/core/Scaling.h"
#include "live/acquisition/AcquisitionFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace taratura {

QString TimeText(double ms, QChar separator) { return complib::FormatFixed(ms, 4, 2, separator); }

QString PressureText(std::int32_t hundredths, QChar separator, const QString& notAvailable)
{
    // Only a value of exactly 0 is shown as not available; 175 hundredths gives 1.75.
    return hundredths == 0 ? notAvailable : complib::FormatFixed(hundredths * 0.01, 3, 2, separator);
}

QString TemperatureText(double raw, long double celsius, const QString& notAvailable)
{
    // Availability is decided by the raw reading, not by the converted celsius. trunc cuts toward
    // zero, so -3.7 shows as -3.
    return raw == 0 ? notAvailable : QString::number(static_cast<long long>(std::trunc(celsius)));
}

QString WithUnit(const QString& value, const QString& unit, const QString& notAvailable)
{
    // The test compares with the notAvailable text itself, so any value whose text equals it is
    // also shown without a unit.
    return value == notAvailable ? value : value + QLatin1Char(' ') + unit;
}

ProbeLook LambdaLook(const ProbeInput& p)
{
    // A probe whose type is disabled is grey and marked enabled, whatever its voltage.
    if (p.TypesPresent && !p.TypeEnabled)
        return {kDisabledProbe, true};
    // A rear probe counts only where the ECU reports the probes' types.
    const bool rich = dm::ProbeReadsRich(p.Volts, p.Reference, p.Inverted, p.TypesPresent && p.Type == 2);
    // Otherwise Enabled follows the status bit, independently of the colour chosen.
    return {rich ? kRich : kLean, p.SignalBit};
}

ClickAction ClickActionFor(std::int32_t state, bool cng, std::int32_t injectorType)
{
    switch (state) {
    case Running: return ClickAction::AbortThenIdle;
    case Measuring: return ClickAction::EndStepThenIdle;
    case Idle:
        // Only a cng idle click with injector type 25 or 35 goes through the measuring step first;
        // every other idle click starts the calibration at once.
        return cng && (injectorType == 25 || injectorType == 35) ? ClickAction::StartMeasuring
                                                                  : ClickAction::StartCalibration;
    // Ended and unknown states ignore the click.
    default: return ClickAction::Nothing;
    }
}

int MeasuringCheck(std::int32_t rpm, std::int32_t status, double reducerRaw, long double reducerC, long double minimumC)
{
    // The checks run in order and the first failure wins: with rpm 0 or bit 0x80 clear the result
    // is 555, even when bits 0x18 are also set.
    if (rpm == 0 || !(status & 0x80))
        return 555;
    if (status & 0x18)
        return 556;
    // A raw reducer value of 0 skips the temperature check.
    if (reducerRaw != 0 && reducerC < minimumC)
        return 557;
    return 0;
}

bool TakeMeasurement(MeasuringStep& step, double petrolMs)
{
    // Only the peak is kept: 9 ms and then 8 ms leaves 9, and nothing at or below 7 ms is ever
    // taken.
    if (petrolMs > 7 && petrolMs > step.MeasuredPetrolTime) {
        step.MeasuredPetrolTime = petrolMs;
        return true;
    }
    return false;
}

int MeasuringGuidance(MeasuringStep& s, std::int32_t rpm, std::uint32_t now)
{
    // Below 1100 rpm the step waits. The first tick stamps T0, and T1 is stamped once IdleDelay
    // has passed since T0.
    if (rpm < 1100) {
        if (s.T0 == 0) {
            s.T0 = now;
            s.T1 = 0;
            return 0;
        }
        if (s.T1 == 0) {
            // The difference is taken as signed, so the delay still holds when the millisecond
            // counter wraps between T0 and now.
            if (static_cast<std::int32_t>(now - (s.T0 + s.IdleDelay)) > 0)
                s.T1 = now;
            return 0;
        }
        if (s.T2 == 0)
            return kTextRevNow;
        // After a rev, a peak outside 7..40 ms ends the step, and a peak inside shows nothing.
        return s.MeasuredPetrolTime < 7 || s.MeasuredPetrolTime > 40 ? kTextMeasurementInvalid : 0;
    }
    // Leaving idle before T1 is reached restarts the idle wait from scratch.
    if (s.T1 == 0 && s.T2 == 0) {
        s.T0 = 0;
        return 0;
    }
    int shown = 0;
    // Above 1300 rpm with a usable peak, the rev is stamped in T2. Every path at 1100 rpm or more
    // clears T0, so on returning to idle the IdleDelay wait runs again before the validity check.
    if (rpm > 1300 && s.MeasuredPetrolTime > 7) {
        s.T2 = now;
        s.IdleDelay = 3000;
        shown = kTextRepeatRev;
    }
    s.T0 = 0;
    return shown;
}

bool MeasurementApplicable(double ms) { return ms > 7 && ms < 40; }

// 20 ms passes unchanged, 12 ms becomes 15 and 30 ms becomes 25.
double ClampMeasurement(double ms) { return std::clamp(ms, 15.0, 25.0); }

bool OpenLoopAllowsCorrection(long double t) { return t >= 14 && t < 29; }

int CorrectionRowEnd(int rows) { return std::min(rows, static_cast<int>(kRowCoefficients.size())); }

std::vector<std::int32_t> CorrectedRow(int row, long double openLoop, double measured,
                                       std::span<const std::int32_t> cells, std::span<const std::int32_t> row4)
{
    // Rows outside the table get coefficient 0, so only the cap below can change their cells.
    const int coefficient = row >= 0 && row < static_cast<int>(kRowCoefficients.size()) ? kRowCoefficients[static_cast<std::size_t>(row)] : 0;
    // Example: open loop 20, measured 18, row 7 (45 %): 2 x 2 x 45 x 0.01 = 1.8, truncated to 1. A
    // negative difference lowers the cells.
    const auto delta = static_cast<std::int32_t>(std::trunc((openLoop - measured) * 2 * coefficient * 0.01L));
    std::vector<std::int32_t> out(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        std::int32_t v = cells[c] + delta;
        // A column past row4's length gets limit 0, so any nonzero sum there becomes 0.
        const std::int32_t limit = c < row4.size() ? row4[c] : 0;
        if (static_cast<std::uint32_t>(limit) < static_cast<std::uint32_t>(v))
            v = limit;
        out[c] = v;
    }
    return out;
}

// Each column adds 4096 to the base, so 8 columns give 0x154 + 0x8000.
std::int32_t MapKRowCode(int columns) { return 0x154 + columns * 4096; }

Progress DecodeProgress(const std::uint8_t* r)
{
    // r must hold at least 4 bytes. Byte 0 is read as signed (0xFF is -1), and bytes 2-3 are
    // big-endian, so 0x01 0x2C gives 300 seconds.
    return {static_cast<std::int8_t>(r[0]), r[1], r[2] * 256 + r[3]};
}

int RefusalString(std::uint8_t flags)
{
    // Later entries overwrite earlier ones, so with 0x04 and 0x40 both set the result is 286.
    static constexpr std::pair<std::uint8_t, int> kOrder[] = {{0x04, 282}, {0x08, 283}, {0x02, 284},
                                                              {0x10, 285}, {0x20, 287}, {0x40, 286}};
    int shown = 0;
    for (const auto& [flag, text] : kOrder)
        if (flags & flag)
            shown = text;
    return shown;
}

PhaseView PhaseViewFor(int phase, std::int32_t speed)
{
    // The bar position is phase x 100 / 14 in integer division: phase 7 gives 50.
    const int position = phase * 100 / 14;
    if (phase == 0 || phase == 1)
        return {PhaseKind::Text, 274, position};
    if (phase == 2)
        return speed > 1000 ? PhaseView{PhaseKind::SpeedRange, 0, position} : PhaseView{PhaseKind::Text, 277, position};
    if (phase >= 3 && phase <= 9)
        return {PhaseKind::Text, 278, position};
    if (phase == 10)
        return {PhaseKind::Text, 279, position};
    if (phase == 11)
        return {PhaseKind::Text, 280, position};
    // The finished and warming phases use fixed bar positions instead of the phase share.
    if (phase == 12)
        return {PhaseKind::Finished, 280, 95};
    if (phase == 13)
        return {PhaseKind::Warming, 0, 10};
    // Negative phases and phases past 13 give an Ignored view.
    return {};
}

QString SpeedRangeText(std::int32_t speed, const QString& before, const QString& after)
{
    // Speed 2000 gives before, " 1700-2300 ", then after.
    return before + QLatin1Char(' ') + QString::number(speed - 300) + QLatin1Char('-') + QString::number(speed + 300) +
           QLatin1Char(' ') + after;
}

QString WarmingText(int seconds, const QString& text, const QString& unit)
{
    return text + QStringLiteral(" (") + QString::number(seconds) + QLatin1Char(' ') + unit + QLatin1Char(')');
}

QString MeasuredText(double ms, const QString& prefix, QChar separator)
{
    return QLatin1Char('(') + prefix + TimeText(ms, separator) + QLatin1Char(')');
}

qz::live::TAcquisitionSample SampleOf(const dm::TLiveValues& v)
{
    // The recording holds whole degrees.
    qz::live::TAcquisitionSample s = qz::live::SampleOfLive(v);
    // Truncation is toward zero, so 79.9 is recorded as 79.
    s.ReducerTempC = std::trunc(s.ReducerTempC);
    s.GasTempC = std::trunc(s.GasTempC);
    return s;
}

} // namespace taratura
