// The graph's rules as tables: the curve values of a tick and of a file
// line, which curves are shown, the time axis, the automatic ranges and the
// printed chart's place on the page.
#include "live/graph_rules/GraficoRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using grafico::AxisRange;
using qz::live::TAcquisitionRow;
using qz::live::TAcquisitionSample;

// A tick's sample and a file row must give the same eleven curve values. The expected values show
// the scaling: rpm 2500 becomes 2.5, pressures of 110 and 40 hundredths become 1.1 and 0.4, and
// temperatures of 46 and 33 become 4.6 and 3.3, in both paths.
TEST(GraficoRules, CurveValuesOfATickAndOfAFileLineAgree)
{
    TAcquisitionSample s;
    s.Rpm = 2500;
    s.Lambda1Volts = 0.5;
    s.GasMs1 = 3.5;
    s.PetrolMs1 = 4.25;
    s.GasPressureHundredths = 110;
    s.MapPressureHundredths = 40;
    s.ReducerTempC = 46;
    s.GasTempC = 33;
    s.Lambda2Volts = 0.25;
    s.GasMs2 = 2.5;
    s.PetrolMs2 = 3.75;
    const grafico::CurveValues expected = {2.5, 0.5, 3.5, 4.25, 1.1, 0.4, 4.6, 3.3, 0.25, 2.5, 3.75};

    const grafico::CurveValues tick = grafico::CurvesOfSample(s);
    TAcquisitionRow row;
    row.TimeMs = 1540;
    row.Rpm = 2500;
    // A row carries rpm in its own field, so its ten values begin at the first lambda. Its time
    // does not appear among the curve values.
    row.Values = {0.5f, 3.5f, 4.25f, 1.1f, 0.4f, 46, 33, 0.25f, 2.5f, 3.75f};
    const grafico::CurveValues line = grafico::CurvesOfRow(row);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(tick[i], expected[i], 1e-12) << "series " << i;
        // The row's values are floats, so the looser tolerance allows for float rounding, such as
        // 1.1f being about 2.4e-8 away from 1.1.
        EXPECT_NEAR(line[i], expected[i], 1e-6) << "series " << i;
    }
}

TEST(GraficoRules, SeriesShownByEcuTypeAndProbes)
{
    struct Case {
        int ecuType;
        bool secondProbe;
        std::string shown;  // one letter per series: x shown, . hidden
    };
    // Type 30 shows the first eight series, and a second probe adds the last three. Type 79 always
    // hides series 1, 5 and 6, and still shows the last three with a second probe.
    const Case cases[] = {
        {30, false, "xxxxxxxx..."},
        {30, true, "xxxxxxxxxxx"},
        {79, false, "x.xxx..x..."},
        {79, true, "x.xxx..xxxx"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (int i = 0; i < grafico::kSeriesCount; ++i)
            got += grafico::SeriesShown(i, c.ecuType, c.secondProbe) ? 'x' : '.';
        EXPECT_EQ(got, c.shown) << "type " << c.ecuType << " second probe " << c.secondProbe;
    }
}

TEST(GraficoRules, TimeAxisScrollsOncePastTheWindow)
{
    struct Case {
        AxisRange current;
        double t;
        double window;
        AxisRange expected;
    };
    // The axis moves only once t passes the current maximum, and then ends at t with the given
    // window. In the fourth case, t 45.02 with a 10 s window gives 35.02 to 45.02, whatever the
    // old range was.
    const Case cases[] = {
        {{0, 30}, 0.02, 30, {0, 30}},
        {{0, 30}, 30.0, 30, {0, 30}},            // exactly the window: still 0 to 30
        {{0, 30}, 30.02, 30, {30.02 - 30, 30.02}},
        {{15, 25}, 45.02, 10, {35.02, 45.02}},   // after a narrower window was entered
        {{0, 60}, 45.0, 60, {0, 60}},            // a wider window waits for the data
    };
    for (const Case& c : cases) {
        const AxisRange r = grafico::TimeAxisAfterTick(c.current, c.t, c.window);
        EXPECT_DOUBLE_EQ(r.Min, c.expected.Min) << "t " << c.t;
        EXPECT_DOUBLE_EQ(r.Max, c.expected.Max) << "t " << c.t;
    }
    // A new window keeps the minimum.
    EXPECT_EQ(grafico::TimeAxisForWindow({15, 45}, 10), (AxisRange{15, 25}));
    // Even a window far narrower than the current span is taken as given: 0 to 30 becomes 0 to
    // 0.1.
    EXPECT_EQ(grafico::TimeAxisForWindow({0, 30}, 0.1), (AxisRange{0, 0.1}));
}

TEST(GraficoRules, ElapsedSecondsAcrossTheTickCountWrap)
{
    // Both counts are in milliseconds: 31000 - 1000 = 30000 ms gives 30 s.
    EXPECT_DOUBLE_EQ(grafico::ElapsedSeconds(31000, 1000), 30.0);
    // The start lies 995 ticks before the 32-bit counter wraps, and the end is 5 ticks after it.
    // The elapsed time is 995 + 5 = 1000 ms, so the difference must be taken modulo 2^32.
    EXPECT_DOUBLE_EQ(grafico::ElapsedSeconds(5, 0xFFFFFFFFu - 994), 1.0);
}

TEST(GraficoRules, FilesFillTheSecondBankCurvesOnlyWithTwoBanks)
{
    // Only a count of exactly two banks gives all the series; one, three or any other count gives
    // the first eight.
    EXPECT_EQ(grafico::CurvesOfBanks(1), 8);
    EXPECT_EQ(grafico::CurvesOfBanks(2), grafico::kSeriesCount);
    EXPECT_EQ(grafico::CurvesOfBanks(3), 8);
}

TEST(GraficoRules, RhythmIsTheMedianIntervalAndAGapMoreThanThreeTimesIt)
{
    struct Case {
        const char* name;
        std::vector<double> intervals; // seconds
        double median;                 // seconds
    };
    // An even count takes the lower of the two middle values, so {0.02, 0.08} gives 0.02. The
    // jitter case sorts to 19, 20, 21, 22 and 25 ms, with the median at 21. Both 0.0196 and 0.0204
    // give 20 ms.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {0.02}, 0.02},
        {"steady with a hole", {0.02, 0.02, 0.02, 1.75, 0.02}, 0.02},
        {"lower of an even count", {0.02, 0.08}, 0.02},
        {"jitter", {0.021, 0.019, 0.025, 0.02, 0.022}, 0.021},
        {"the median moves up", {0.02, 0.05, 0.05, 0.05}, 0.05},
        {"the median moves down", {0.05, 0.05, 0.02, 0.02, 0.01}, 0.02},
        {"rounded to the millisecond", {0.0196, 0.0204}, 0.02},
        {"not positive and not finite do not count", {0.02, 0, -5, 0.0004, std::nan(""), 0.03}, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grafico::TRhythm r;
        for (double i : c.intervals) {
            const double before = r.Median();
            const bool changed = r.Add(i);
            // Add reports whether the median moved, so a caller can react only on a change.
            EXPECT_EQ(changed, r.Median() != before) << i;
        }
        EXPECT_NEAR(r.Median(), c.median, 1e-12);
        r.Clear();
        EXPECT_EQ(r.Median(), 0);
    }
    // The lower median of many, against a sort.
    grafico::TRhythm r;
    std::vector<long long> added;
    for (int i = 0; i < 2000; ++i) {
        // The values cycle through 1 to 97 ms, with many repeats. The median is checked after
        // every Add, not only at the end.
        const long long ms = 1 + (i * 7919) % 97;
        r.Add(ms * 0.001);
        added.push_back(ms);
        std::vector<long long> sorted = added;
        // For n values, index (n - 1) / 2 is the lower median; with n = 4, that is index 1.
        std::nth_element(sorted.begin(), sorted.begin() + (sorted.size() - 1) / 2, sorted.end());
        ASSERT_NEAR(r.Median(), sorted[(sorted.size() - 1) / 2] * 0.001, 1e-12) << i;
    }

    // The store breaks its curves where an interval lies above the limit.
    const double limit = grafico::GapLimit(0.02);
    // The limit is three times the rhythm, 0.06 for 0.02 s. An interval must lie strictly above it
    // to count as a gap.
    EXPECT_FALSE(0.06 > limit) << "three times is no gap";
    EXPECT_TRUE(0.061 > limit);
    EXPECT_TRUE(1.75 > limit);
    // With no rhythm yet, the limit is infinite, so no interval breaks a curve.
    EXPECT_TRUE(std::isinf(grafico::GapLimit(0))) << "no rhythm yet";
    EXPECT_FALSE(1.75 > grafico::GapLimit(0)) << "no rhythm yet";
    EXPECT_FALSE(-10 > limit);
    // Comparisons with NaN are false, so a non-finite interval never counts as a gap.
    EXPECT_FALSE(std::nan("") > limit);
}

TEST(GraficoRules, TimeLabelsStepInOneTwoFiveAtLeastEightyPixelsApart)
{
    struct Case {
        double span;
        int pixels;
        double step;
    };
    // The step is the smallest of 1, 2 or 5 times a power of ten that is at least 80 pixels' worth
    // of time. For example, 30 s on 1000 pixels needs 80 * 30 / 1000 = 2.4 s, so the step is 5.
    const Case cases[] = {
        {30, 1000, 5},       // 2.4 s would be the least: 5
        {30, 2400, 1},       // exactly 80 pixels a second
        {30, 400, 10},       // 6 s least
        {3600, 1000, 500},   // 288 s least
        {0.5, 1000, 0.05},   // 0.04 s least
        {100, 800, 10},      // exactly 10
    };
    for (const Case& c : cases)
        EXPECT_NEAR(grafico::TimeLabelStep(c.span, c.pixels), c.step, c.step * 1e-9) << c.span << " s on " << c.pixels;
    // An empty span or no width still gives a step.
    EXPECT_GT(grafico::TimeLabelStep(0, 1000), 0);
    // A zero width must not give a zero or infinite step, which would stall any loop that lays out
    // labels.
    EXPECT_GT(grafico::TimeLabelStep(30, 0), 0);
}

TEST(GraficoRules, PrintedTimeAxisCarriesFiveLabelsWhereTheyFitEightyPixelsApart)
{
    struct Case {
        double min, max;
        int pixels;
        double step;
        int labels;
    };
    // For print, steps such as 6, 0.6, 2.5 and 4 also count. The chosen step is the largest
    // whole-tenth step that keeps 80 pixels apart and gives at least five labels. If none does,
    // the screen's step is kept: 0 to 30 s on 300 pixels needs 8 s, so the step is 10 and there
    // are 4 labels.
    const Case cases[] = {
        {0, 30, 1000, 5, 7},       // the first step gives enough
        {0, 30, 400, 6, 6},        // 10 gives 4, 5 is less than 6 s apart, 8 gives 4
        {0.02, 3.76, 500, 0.6, 6}, // 1 gives 3, 0.5 is too close, 0.8 gives 4
        {3, 17, 450, 2.5, 5},      // 5 gives 3, 4 gives 4
        {1.52, 61, 520, 10, 6},    // 10 gives 6 already
        {0, 100, 420, 20, 6},      // at 84 pixels
        {0.3, 0.9, 600, 0.1, 7},   // tenths
        {0, 1, 330, 0.5, 3},       // 0.25 would give 5, but not in whole tenths
        {0, 30, 300, 10, 4},       // too narrow for five: the first step
        {5, 5, 500, 1, 1},         // no span
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max << " s on " << c.pixels);
        const double step = grafico::TimeLabelStep(c.min, c.max, c.pixels, grafico::kPrintedTimeLabels);
        EXPECT_NEAR(step, c.step, 1e-9);
        // The labels fall on multiples of the step inside the span. For example, 1.52 to 61 with a
        // step of 10 gives 10 through 60, which is six labels.
        EXPECT_EQ(grafico::TimeLabelCount(c.min, c.max, step), c.labels);
        if (c.max > c.min) {
            // Spacing is checked only with a positive span, since a span of zero would divide by
            // zero.
            EXPECT_GE(step * c.pixels / (c.max - c.min), grafico::kTimeLabelSpacing - 1e-9);
        }
    }
    // Without a least count: the screen's step.
    EXPECT_EQ(grafico::TimeLabelStep(0, 30, 500, 0), grafico::TimeLabelStep(30, 500));
}

TEST(GraficoRules, PrintedChartFillsThePageInsideTheMarginsInItsOwnPixels)
{
    struct Case {
        const char* name;
        QSizeF page; // printer dots
        double printerDpi, chartDpi;
        QMarginsF margins;
        QPointF origin;
        QSize logical; // empty: nothing printed
        double scale;
    };
    // Margins are percentages of the page. A 15% left margin on 9921 dots puts the origin at
    // 1488.15.
    const QMarginsF m(15, 23, 15, 23);
    const Case cases[] = {
        {"A4 at 1200 dpi", {9921, 14031}, 1200, 96, m, {1488.15, 3227.13}, {555, 606}, 12.5},
        {"Letter landscape at 300 dpi, a 120 dpi screen", {3300, 2550}, 300, 120, m, {495, 586.5}, {924, 550}, 2.5},
        {"A4 at 1200 dpi, the print's margins",
         {9921, 14031},
         1200,
         96,
         grafico::kPrintMarginsPercent,
         {297.63, 420.93},
         {746, 1055},
         12.5},
        {"no margins", {1000, 500}, 100, 100, {}, {0, 0}, {1000, 500}, 1},
        {"no page", {0, 14031}, 1200, 96, m, {}, {}, 1},
        {"no printer resolution", {9921, 14031}, 0, 96, m, {}, {}, 1},
        {"margins that leave nothing", {9921, 14031}, 1200, 96, {50, 0, 50, 0}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        // The scale is the printer's dpi divided by the chart's, such as 1200 / 96 = 12.5. The
        // logical size is the space inside the margins divided by the scale and rounded down: 2550
        // * 0.54 / 2.5 = 550.8 gives 550. That rounding keeps the chart inside the right and
        // bottom margins.
        const grafico::PrintPlacement at = grafico::ChartPrintPlacement(c.page, c.printerDpi, c.chartDpi, c.margins);
        EXPECT_EQ(at.Logical, c.logical) << c.name;
        // A page with no width, no printer resolution, or margins that leave no room gives an
        // empty size, and its origin and scale are not compared.
        if (c.logical.isEmpty())
            continue;
        EXPECT_NEAR(at.Origin.x(), c.origin.x(), 1e-6) << c.name;
        EXPECT_NEAR(at.Origin.y(), c.origin.y(), 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(at.Scale, c.scale) << c.name;
        // The chart ends inside the right and bottom margins.
        EXPECT_LE(at.Origin.x() + at.Logical.width() * at.Scale, c.page.width() * (100 - c.margins.right()) / 100)
            << c.name;
        EXPECT_LE(at.Origin.y() + at.Logical.height() * at.Scale, c.page.height() * (100 - c.margins.bottom()) / 100)
            << c.name;
    }
}

// Each extent gathers an (x, y) pair per Add. The third argument chooses the x bounds rather than
// the y bounds: 0.5 to 9 against 0.9 to 12 here. A lone value of 1.1 is widened by 0.5 on each
// side, and with no curve shown there is no range at all.
TEST(GraficoRules, AutomaticRangeCoversOnlyShownCurves)
{
    std::array<grafico::Extent, grafico::kSeriesCount> e{};
    e[0].Add(1, 2.5);
    e[0].Add(3, 0.9);
    e[4].Add(0.5, 1.1);
    e[7].Add(2, 12);
    e[7].Add(9, 4);
    std::array<bool, grafico::kSeriesCount> shown{};
    shown.fill(true);

    EXPECT_EQ(grafico::AutomaticRange(e, shown, false), (AxisRange{0.9, 12}));
    EXPECT_EQ(grafico::AutomaticRange(e, shown, true), (AxisRange{0.5, 9}));
    shown[7] = false;
    EXPECT_EQ(grafico::AutomaticRange(e, shown, false), (AxisRange{0.9, 2.5}));
    // A single value still gives an axis with some height.
    shown[0] = false;
    const auto single = grafico::AutomaticRange(e, shown, false);
    ASSERT_TRUE(single.has_value());
    EXPECT_NEAR(single->Min, 0.6, 1e-12);
    EXPECT_NEAR(single->Max, 1.6, 1e-12);
    shown[4] = false;
    EXPECT_FALSE(grafico::AutomaticRange(e, shown, false).has_value());
}

} // namespace
