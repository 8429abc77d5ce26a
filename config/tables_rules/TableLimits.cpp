/*
 * Brings values the window computes into what the table setters can store. UnsignedUpTo truncates
 * and clamps for unsigned setters, and Within clamps into a Range. The range functions build those
 * Ranges from the data module's sensor conversions.
 */
#include "TableLimits.h"

#include "datamodule/core/Scaling.h"
#include "datamodule/core/SensorTables.h"
#include "datamodule/core/iodata.h"

#include <algorithm>
#include <cmath>

namespace tables {

namespace {

// The external MAP sensor's offset and slope (OffsetPendenza 2 and 3).
constexpr int kOffsetMapEsterno = 2;
constexpr int kPendenzaMapEsterno = 3;

// Swaps the ends when needed, so a falling conversion, where raw 255 gives the smaller value,
// still gives lo < hi.
Range ordered(double a, double b) { return a < b ? Range{a, b} : Range{b, a}; }

} // namespace

std::int32_t UnsignedUpTo(double v, std::int32_t limit)
{
    // NaN and values at or below 0 give 0, values at or above limit give limit, and the rest are
    // truncated: 12.9 gives 12 and -3 gives 0.
    if (std::isnan(v) || v <= 0)
        return 0;
    if (v >= limit)
        return limit;
    return dm::TruncToInt(v);
}

double Within(double v, Range r)
{
    // An empty or unknown range returns v unchanged.
    if (!(r.lo < r.hi))
        return v;
    if (std::isnan(v))
        return r.lo;
    return std::clamp(v, r.lo, r.hi);
}

Range RifMapVariatoreRange(const TStreamDati& d)
{
    const double offset = d.GetOffsetPendenza(kOffsetMapEsterno);
    const double slope = d.GetOffsetPendenza(kPendenzaMapEsterno);
    // Without a slope, no bar value can be worked out, so the range is empty and limits nothing.
    if (slope == 0)
        return {};
    // The setter's line: raw = (bar x 1020 x 100 - offset x 102) / (slope x 2).
    const auto barOf = [&](double raw) { return (raw * slope * 2 + offset * 102) / (1020.0 * 100); };
    return ordered(barOf(0), barOf(kRifMapVariatoreRawMax));
}

Range GasTemperatureRange(const TStreamDati& d)
{
    return ordered(static_cast<double>(d.TemperaturaGasFromRaw(255)), static_cast<double>(d.TemperaturaGasFromRaw(0)));
}

Range EngineTemperatureRange(const TStreamDati& d)
{
    return ordered(static_cast<double>(d.TempMotoreFromRaw(255)), static_cast<double>(d.TempMotoreFromRaw(0)));
}

} // namespace tables
