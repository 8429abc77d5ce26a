#pragma once
// The real-time graph's rules, without a window: what each of the eleven
// curves plots from a live tick and from a line of an acquisition file, which
// curves are shown, how the time axis follows the data, and where the chart
// goes on a printed page.
#include "datamodule/core/LiveFrame.h"
#include "live/acquisition/AcquisitionFormat.h"
#include "live/acquisition/AcquisitionReader.h"

#include <QMarginsF>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace grafico {

inline constexpr int kSeriesCount = 11;
inline constexpr int kMonoplugEcuType = 79;
inline constexpr double kInitialTimeWindow = 30.0;

// When a curve is shown at creation, at RUN and after a load.
enum class ShownRule {
    Always,
    NotMonoplug,  // hidden for the monoplug ECU type
    SecondProbe,  // shown only when the ECU has a second lambda probe
};

struct SeriesDef {
    const char* Name;      // the component's name
    int Title;             // string number of the title
    std::uint32_t Colour;  // a colour of plat/Palette.h
    ShownRule Shown;
};

// In chart order: index = position in the chart's series list.
extern const std::array<SeriesDef, kSeriesCount> kSeries;

bool SeriesShown(int index, int ecuType, bool secondProbe);

// The y value of each curve.
using CurveValues = std::array<double, kSeriesCount>;
CurveValues CurvesOfSample(const qz::live::TAcquisitionSample& sample);
CurveValues CurvesOfRow(const qz::live::TAcquisitionRow& row);

// Seconds since the start tick; the tick count wraps as unsigned 32-bit.
double ElapsedSeconds(std::uint32_t nowTick, std::uint32_t startTick);

struct AxisRange {
    double Min = 0;
    double Max = 0;
    bool operator==(const AxisRange&) const = default;
};

// The time axis after a point at t: once t passes the window the axis ends
// at t and spans the window; until then it stays where it was.
AxisRange TimeAxisAfterTick(AxisRange current, double t, double window);
// A new window width keeps the axis minimum.
AxisRange TimeAxisForWindow(AxisRange current, double window);

// The x and y extents of a curve's points.
struct Extent {
    bool Empty = true;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    void Add(double x, double y);
};

// An automatic axis: the span of the shown curves' points (x for the time
// axis, y for the value axis), one unit wide around a single value; none
// when no shown curve has points.
std::optional<AxisRange> AutomaticRange(const std::array<Extent, kSeriesCount>& extents,
                                        const std::array<bool, kSeriesCount>& shown, bool timeAxis);

// How many curves a row of a file with bankCount banks fills: the
// second-bank curves only from a two-bank file.
int CurvesOfBanks(int bankCount);

// Where a recording has a gap. A recording carries no mark where no data
// came; its times show it: no line joins two consecutive points that lie
// more than kGapRhythms times the recording's rhythm apart, the median of
// the intervals between its points. The rhythm is the one of the points
// before, so that a run shows these gaps as they come and its file, loaded,
// shows them too. A run also breaks where a tick brought no frame, which
// the file of a short dropout, its rows a few rhythms apart, does not show.
inline constexpr double kGapRhythms = 3;

// The median of the intervals added so far, to the millisecond (the
// resolution of a recording's times); intervals that are not positive do
// not count.
class TRhythm {
public:
    void Clear() { *this = TRhythm(); }
    // True when the median changed.
    bool Add(double interval);
    // Seconds; 0 while no interval counts.
    double Median() const;

private:
    // How many intervals of each length in ms, by length (a recording has
    // a few lengths); the lower median's place in it and how many intervals
    // are shorter.
    std::vector<std::pair<long long, std::size_t>> counts_;
    std::size_t total_ = 0;
    std::size_t median_ = 0;
    std::size_t below_ = 0;
};

// The longest interval between two consecutive points of a recording of
// that rhythm (TRhythm::Median) that a line joins: kGapRhythms times it, to
// the millisecond; infinite while it has none.
double GapLimit(double rhythm);

// The step between the time labels: the smallest of 1, 2 and 5 times a power
// of ten that puts at least minSpacing pixels between labels on an axis of
// `pixels` pixels showing `span` seconds.
inline constexpr int kTimeLabelSpacing = 80;
double TimeLabelStep(double span, int pixels, int minSpacing = kTimeLabelSpacing);
// The same for an axis from min to max seconds that should carry at least
// leastLabels labels (a printed page): where that step leaves fewer, the
// largest finer step of 5, 4, 2.5, 2 or 1 times a power of ten, else of 8, 6,
// 3, 1.5 or 1.2 times one, in whole tenths of a second, that gives that many
// and still keeps minSpacing pixels between them; the first step when none
// does.
double TimeLabelStep(double min, double max, int pixels, int leastLabels, int minSpacing = kTimeLabelSpacing);
// The time labels a printed chart carries at least.
inline constexpr int kPrintedTimeLabels = 5;
// How many multiples of step lie from min to max.
int TimeLabelCount(double min, double max, double step);

// Print margins in percent of the page's printable area: left, top, right,
// bottom. The printer keeps its own margins around that area: the chart
// takes nearly all of it.
inline constexpr QMarginsF kPrintMarginsPercent(3, 3, 3, 3);

// Where the chart goes on a printed page. The chart fills the page inside
// the margins and is laid out there in its own pixels, chartDpi to the inch,
// which the printer's painter scales to its dots: so its texts keep their
// point sizes on paper and its lines and gaps their share of the page.
struct PrintPlacement {
    QPointF Origin;   // the chart's top left, printer dots from the page's
    QSize Logical;    // the chart's size in its pixels; empty: nothing to print
    double Scale = 1; // printer dots a chart pixel
};
PrintPlacement ChartPrintPlacement(QSizeF pageDots, double printerDpi, double chartDpi,
                                   QMarginsF marginsPercent = kPrintMarginsPercent);

// The string number of the box a reading failure shows; 0 without one.
int ReadErrorString(qz::live::TAcqReadError error);

} // namespace grafico
