/*
 * Turns live samples and acquisition-file rows into the eleven curve values in chart order, and
 * decides which curves show. It also works out the time axis as points arrive, automatic axis
 * ranges, tick-label steps and where a printed chart goes on the page. Everything here is a pure
 * function except TRhythm, which keeps the sorted interval counts whose median GapLimit turns into
 * the longest interval a line may bridge. The min/max TimeLabelStep starts from the span-only
 * overload and uses TimeLabelCount to decide whether a finer step is needed.
 */
#include "GraficoRules.h"

#include "plat/Palette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace grafico {

using qz::live::TAcqReadError;
using qz::live::TAcquisitionRow;
using qz::live::TAcquisitionSample;

// Entries follow the index order that CurvesOfSample and CurvesOfRow fill. The last three are the
// second probe's curves, which SeriesShown hides without a second probe and CurvesOfBanks leaves
// empty for a file without two banks.
const std::array<SeriesDef, kSeriesCount> kSeries = {{
    {"Series1", 479, plat::kBlack, ShownRule::Always},
    {"Series5", 480, plat::kLavender, ShownRule::NotMonoplug},
    {"Series6", 481, plat::kChartreuse, ShownRule::Always},
    {"Series7", 482, plat::kMagenta, ShownRule::Always},
    {"Series9", 483, plat::kCyan, ShownRule::Always},
    {"Series3", 484, plat::kYellow, ShownRule::NotMonoplug},
    {"Series11", 485, plat::kRust, ShownRule::NotMonoplug},
    {"Series2", 486, plat::kAzure, ShownRule::Always},
    {"Series12", 487, plat::kHalfGrey, ShownRule::SecondProbe},
    {"Series13", 488, plat::kPurple, ShownRule::SecondProbe},
    {"Series14", 489, plat::kTeal, ShownRule::SecondProbe},
}};

bool SeriesShown(int index, int ecuType, bool secondProbe)
{
    // at() throws std::out_of_range for an index outside 0 to 10 instead of reading past the
    // table.
    switch (kSeries.at(static_cast<std::size_t>(index)).Shown) {
    case ShownRule::Always:
        return true;
    case ShownRule::NotMonoplug:
        return ecuType != kMonoplugEcuType;
    case ShownRule::SecondProbe:
        return secondProbe;
    }
    return true;
}

CurveValues CurvesOfSample(const TAcquisitionSample& s)
{
    // Rpm becomes thousands, pressures go from hundredths to units and temperatures from tenths to
    // degrees.
    return {s.Rpm * 0.001,
            s.Lambda1Volts,
            s.GasMs1,
            s.PetrolMs1,
            s.GasPressureHundredths * 0.01,
            s.MapPressureHundredths * 0.01,
            s.ReducerTempC * 0.1,
            s.GasTempC * 0.1,
            s.Lambda2Volts,
            s.GasMs2,
            s.PetrolMs2};
}

CurveValues CurvesOfRow(const TAcquisitionRow& r)
{
    // Values are in column order: LAMBDA, GAS, BENZ, PRESS, MAP, T.RID,
    // T.GAS, LAMBDA2, GAS2, BENZ2.
    CurveValues c{};
    c[0] = r.Rpm * 0.001;
    // Values[0..9] land in c[1..10], in the same order that CurvesOfSample uses.
    for (int i = 0; i < 10; ++i)
        c[static_cast<std::size_t>(i + 1)] = r.Values[static_cast<std::size_t>(i)];
    // c[6] and c[7] are the two temperatures, stored in tenths like the sample's.
    c[6] *= 0.1;
    c[7] *= 0.1;
    return c;
}

double ElapsedSeconds(std::uint32_t nowTick, std::uint32_t startTick)
{
    // Unsigned subtraction wraps modulo 2^32, so a count that passed zero still gives the true
    // difference: start 0xFFFFFFF0, now 5 gives 21 ticks, 0.021 s.
    const std::uint32_t elapsed = nowTick - startTick;
    return elapsed * 0.001;
}

AxisRange TimeAxisAfterTick(AxisRange current, double t, double window)
{
    // With a window of 30 and t at 45, the axis becomes 15 to 45.
    if (t > window)
        return {t - window, t};
    return current;
}

AxisRange TimeAxisForWindow(AxisRange current, double window) { return {current.Min, current.Min + window}; }

void Extent::Add(double x, double y)
{
    // The first point sets all four bounds, so min and max never start from a made-up 0.
    if (Empty) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        Empty = false;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

std::optional<AxisRange> AutomaticRange(const std::array<Extent, kSeriesCount>& extents,
                                        const std::array<bool, kSeriesCount>& shown, bool timeAxis)
{
    std::optional<AxisRange> range;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        const Extent& e = extents[i];
        if (!shown[i] || e.Empty)
            continue;
        const AxisRange r = timeAxis ? AxisRange{e.MinX, e.MaxX} : AxisRange{e.MinY, e.MaxY};
        range = range ? AxisRange{std::min(range->Min, r.Min), std::max(range->Max, r.Max)} : r;
    }
    // A single value such as y = 2 everywhere gives 1.5 to 2.5.
    if (range && range->Max <= range->Min)
        range = AxisRange{range->Min - 0.5, range->Max + 0.5};
    return range;
}

bool TRhythm::Add(double interval)
{
    // The negated test also rejects NaN, which fails every comparison.
    if (!(interval > 0) || !std::isfinite(interval))
        return false;
    // Rounded to the nearest millisecond (it is positive).
    const long long ms = static_cast<long long>(interval * 1000 + 0.5);
    // An interval under half a millisecond rounds to 0 and does not count.
    if (ms <= 0)
        return false;
    const bool first = total_ == 0;
    const long long was = first ? 0 : counts_[median_].first;
    // Most intervals are the median's own length.
    std::size_t at = median_;
    if (total_ == 0 || counts_[median_].first != ms) {
        auto it = std::lower_bound(counts_.begin(), counts_.end(), ms,
                                   [](const std::pair<long long, std::size_t>& c, long long v) { return c.first < v; });
        at = static_cast<std::size_t>(it - counts_.begin());
        if (it == counts_.end() || it->first != ms) {
            // A new length inserted at or before the median's slot shifts that slot by one. below_
            // stays unchanged because the new entry's count is still 0.
            counts_.insert(it, {ms, 0});
            if (total_ > 0 && at <= median_)
                ++median_;
        }
    }
    ++counts_[at].second;
    // below_ counts the intervals in lengths before median_.
    if (total_++ > 0 && at < median_)
        ++below_;
    // The lower median is the interval at index (total - 1) / 2 in order:
    // one more interval moves it at most to the next length either way.
    const std::size_t index = (total_ - 1) / 2;
    // For example, with counts (20 ms: 2) and (40 ms: 1), adding 40 twice makes total 5 and index
    // 2. That moves median_ to 40 and below_ to 2, so Add returns true.
    while (index < below_)
        below_ -= counts_[--median_].second;
    while (index >= below_ + counts_[median_].second)
        below_ += counts_[median_++].second;
    return first || counts_[median_].first != was;
}

double TRhythm::Median() const { return total_ == 0 ? 0.0 : counts_[median_].first * 0.001; }

double GapLimit(double rhythm)
{
    // In whole milliseconds, as the times are: three times 20 ms is no gap.
    if (!(rhythm > 0) || !std::isfinite(rhythm))
        return std::numeric_limits<double>::infinity();
    // For a rhythm of 0.02 s the limit is 0.0605 s. A 60 ms interval is still joined, and 61 ms
    // breaks the line.
    return (std::llround(kGapRhythms * rhythm * 1000) + 0.5) * 0.001;
}

// Eight is the number of curves before the second probe's three.
int CurvesOfBanks(int bankCount) { return bankCount == 2 ? kSeriesCount : 8; }

double TimeLabelStep(double span, int pixels, int minSpacing)
{
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    // least is the seconds one label needs. With a span of 30 s, 800 pixels and spacing 80, least
    // is 3 s and the step comes out as 5.
    const double least = span * std::max(1, minSpacing) / std::max(1, pixels);
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0})
            if (m * power >= least * (1 - 1e-9))
                return m * power;
        power *= 10;
    }
}

int TimeLabelCount(double min, double max, double step)
{
    if (!(step > 0) || !(max >= min) || !std::isfinite(min) || !std::isfinite(max))
        return 0;
    // With min 0.5, max 10 and step 2, the count is 5 - 1 + 1 = 5 (labels at 2, 4, 6, 8, 10).
    return static_cast<int>(std::floor(max / step + 1e-9) - std::ceil(min / step - 1e-9)) + 1;
}

double TimeLabelStep(double min, double max, int pixels, int leastLabels, int minSpacing)
{
    const double span = max - min;
    const double step = TimeLabelStep(span, pixels, minSpacing);
    if (!(span > 0) || !std::isfinite(span) || TimeLabelCount(min, max, step) >= leastLabels)
        return step;
    // The finer steps below the first, largest first, down to the least:
    // those of 5, 4, 2.5, 2 and 1 before the others.
    const double least = span * std::max(1, minSpacing) / std::max(1, pixels);
    const double top = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const auto finer = [&](std::initializer_list<double> multiples) {
        // Each power goes down by ten until a multiple falls below least, which ends that list
        // with 0.
        for (double power = top;; power /= 10)
            for (const double m : multiples) {
                const double v = m * power;
                if (v >= step * (1 - 1e-9))
                    continue;
                if (v < least * (1 - 1e-9))
                    return 0.0;
                // A step of 0.5 passes this test and 0.25 does not.
                const bool wholeTenths = std::abs(v * 10 - std::round(v * 10)) < 1e-6;
                if (wholeTenths && TimeLabelCount(min, max, v) >= leastLabels)
                    return v;
            }
    };
    // The whole first list is tried before the second. With min 0, max 6, 480 pixels and spacing
    // 120, step 2 gives only 4 labels. The first list finds nothing, and 1.5 from the second gives
    // 5.
    for (const double v : {finer({5, 4, 2.5, 2, 1}), finer({8, 6, 3, 1.5, 1.2})})
        if (v > 0)
            return v;
    return step;
}

PrintPlacement ChartPrintPlacement(QSizeF pageDots, double printerDpi, double chartDpi, QMarginsF marginsPercent)
{
    PrintPlacement at;
    // An empty Logical tells PrintChart there is nothing to print.
    if (!(printerDpi > 0) || !(chartDpi > 0) || !(pageDots.width() > 0) || !(pageDots.height() > 0))
        return at;
    // With a page 9000 dots wide, 3 % margins, 1200 dpi and a chart at 96 dpi: width is 8460,
    // Scale is 12.5, Logical width is 676 and Origin x is 270.
    const double width = pageDots.width() * (100 - marginsPercent.left() - marginsPercent.right()) / 100;
    const double height = pageDots.height() * (100 - marginsPercent.top() - marginsPercent.bottom()) / 100;
    if (!(width > 0) || !(height > 0))
        return at;
    at.Scale = printerDpi / chartDpi;
    at.Origin = QPointF(pageDots.width() * marginsPercent.left() / 100, pageDots.height() * marginsPercent.top() / 100);
    // Whole pixels that stay inside the margins.
    at.Logical = QSize(static_cast<int>(width / at.Scale), static_cast<int>(height / at.Scale));
    return at;
}

int ReadErrorString(TAcqReadError error)
{
    switch (error) {
    case TAcqReadError::None:
        // No box is shown, because there is no failure.
        return 0;
    case TAcqReadError::FileNotFound:
    case TAcqReadError::CannotOpen:
        return qz::live::kAcqStringBadPath;
    case TAcqReadError::BadHeader:
    case TAcqReadError::BadLine:
    case TAcqReadError::LineTooLong:
    case TAcqReadError::ReadFailed:
        return qz::live::kAcqStringBadFormat;
    }
    return qz::live::kAcqStringBadFormat;
}

} // namespace grafico
