/*
 * Maps live rpm, MAP, petrol time, temperature and pressure readings onto the cells of the
 * configuration grids and returns the cells and areas that must be repainted. Cell bounds are
 * built from axis breakpoints as midpoints, Locate picks a cell from them, and DotAlong places a
 * dot inside the cell piecewise-linearly around the cell's own breakpoint. Each Track function
 * keeps the last values in its tracker and returns nothing while they are unchanged, otherwise the
 * old and new marks to repaint. The matching Drop function, for ticks without a frame, clears the
 * mark and sets stored values so the next frame is always treated as a change.
 */
#include "LiveTracking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cfglive {

namespace {

// Width added after the last rpm bound, so the last column still has a far edge.
constexpr double kRpmBeyondLast = 1000;
// The Filtro grid repaints a square of 20 / 3 pixels around its point.
constexpr double kFilterHalfSquare = 20.0 / 3.0;

// Rounds to nearest so rpm bounds are averaged as whole numbers.
long long asInt(double v) { return static_cast<long long>(std::llround(v)); }

// The cell's edges in the grids' drawing: the far edge one past the last pixel.
Span across(const QRect& r) { return {r.left(), r.left() + r.width()}; }
Span down(const QRect& r) { return {r.top(), r.top() + r.height()}; }

double boundAt(const std::vector<double>& b, int i)
{
    // An index outside the bounds reads as 0.
    return i >= 0 && i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : 0.0;
}

// Values no frame holds, which a tracker compares with after a gap: the next
// frame counts as a change, however little the engine moved.
constexpr std::uint32_t kNoRpm = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kNoReading = std::numeric_limits<std::int32_t>::min(); // a sensor count, a pressure

// A tracked column moved: the old and the new header cells of its grid (only
// the new one when none was marked).
Repaint moveColumn(int& tracked, Grid grid, int column)
{
    // No repaint when the column stays; otherwise the old header cell is cleared and the new one
    // drawn, both in row 0.
    if (column == tracked)
        return {};
    Repaint out = tracked < 0 ? Repaint{Dirty::Cell(grid, column, 0)}
                              : Repaint{Dirty::Cell(grid, tracked, 0), Dirty::Cell(grid, column, 0)};
    tracked = column;
    return out;
}

// No frame came: the tracked column's header cell, and no column marked.
Repaint dropColumn(int& tracked, Grid grid)
{
    Repaint out;
    if (tracked >= 0)
        out.push_back(Dirty::Cell(grid, tracked, 0));
    tracked = -1;
    return out;
}

// The dot of a cell from its bounds and the breakpoints at its centre.
QPoint placeDot(double x, double y, int column, int row, const std::vector<double>& columnBounds,
                const std::vector<double>& rowBounds, double cx, double cy, const QRect& cell)
{
    // The cell's own breakpoints at column and row give the centre that DotAlong maps to the
    // middle of the cell.
    return {DotAlong(x, boundAt(columnBounds, column), cx, boundAt(columnBounds, column + 1), across(cell)),
            DotAlong(y, boundAt(rowBounds, row), cy, boundAt(rowBounds, row + 1), down(cell))};
}

// An rpm and MAP map's cell and its dot, the grid's axes in row 0 and column 0.
void placeMapPoint(MapTracker& t, std::uint32_t rpm, std::int32_t mapHundredths, CellSize cells,
                   const Breakpoint& rpmAxis, const Breakpoint& mapAxis)
{
    // Columns and rows are offset by one in the cell rectangle because the axis headers occupy row
    // 0 and column 0.
    const double bar = mapHundredths * 0.01;
    t.column = Locate(rpm, t.columnBounds);
    t.row = Locate(bar, t.rowBounds);
    t.dot = placeDot(rpm, bar, t.column, t.row, t.columnBounds, t.rowBounds, rpmAxis(t.column), mapAxis(t.row),
                     CellRect(cells, t.column + 1, t.row + 1));
}

} // namespace

// ---- Cell bounds ------------------------------------------------------------------

std::vector<double> RpmCellBounds(int count, const Breakpoint& rpm)
{
    // With breakpoints 1000, 2000, 3000 the bounds are 0, 1500, 2500, 3500; a count below 1 is
    // taken as 1, giving 0 and 1000.
    const int n = std::max(count, 1);
    std::vector<double> b(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 1; i < n; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<double>((asInt(rpm(i)) + asInt(rpm(i - 1))) >> 1);
    b[static_cast<std::size_t>(n)] = b[static_cast<std::size_t>(n) - 1] + kRpmBeyondLast;
    return b;
}

std::vector<double> RealCellBounds(int count, const Breakpoint& point, double beyondLast)
{
    const int n = std::max(count, 1);
    std::vector<double> b(static_cast<std::size_t>(n) + 1, 0.0);
    // Same as the rpm bounds but with exact halves and a caller-chosen width past the last
    // breakpoint.
    for (int i = 1; i < n; ++i)
        b[static_cast<std::size_t>(i)] = (point(i) + point(i - 1)) * 0.5;
    b[static_cast<std::size_t>(n)] = b[static_cast<std::size_t>(n) - 1] + beyondLast;
    return b;
}

std::vector<double> Midpoints(int count, const Breakpoint& point)
{
    std::vector<double> b;
    // Yields count - 1 midpoints, none for a count of 0 or 1.
    for (int i = 0; i + 1 < count; ++i)
        b.push_back((point(i) + point(i + 1)) * 0.5);
    return b;
}

// Returns the first cell whose far bound exceeds the value; values below bounds[1] give 0 and
// values past the last bound stay in the last cell. With bounds 0, 1500, 2500, 3500: 2600 gives 2
// and 5000 also 2.
int Locate(double value, std::span<const double> bounds)
{
    const int n = static_cast<int>(bounds.size()) - 1;
    if (n < 1)
        return 0;
    for (int k = 0; k < n; ++k)
        if (value < bounds[static_cast<std::size_t>(k) + 1])
            return k;
    return n - 1;
}

// ---- The dot ----------------------------------------------------------------------

int DotAlong(double value, double lo, double c, double hi, Span cell)
{
    // A value at or past the far bound sits on the far edge.
    if (value >= hi)
        return cell.to;
    const int half = (cell.to - cell.from) / 2;
    double x = 0;
    // Below the centre breakpoint the value runs from cell.from at lo to the middle; above it,
    // from the middle to the far edge at hi. Cell 0 to 20, lo 0, centre 1000, hi 1500, value 1250:
    // half 10, x = 10 + 250 x 10 / 500 = 15. Equal bounds put the dot in the middle.
    if (value > c)
        x = hi == c ? cell.from + half : cell.from + half + (value - c) * half / (hi - c);
    else
        x = c == lo ? cell.from + half : cell.from + half * (value - lo) / (c - lo);
    return static_cast<int>(std::trunc(x));
}

QRect CellRect(CellSize cells, int col, int row)
{
    // Each cell is followed by a one-pixel grid line: column 2 of 40-pixel cells starts at x 82.
    return {col * (cells.width + 1), row * (cells.height + 1), cells.width, cells.height};
}

QRect DotArea(QPoint p, QSize picture)
{
    // The picture centred on the point, grown by one pixel each side: a 9 x 9 picture at (50, 50)
    // gives (45, 45, 11, 11).
    return {p.x() - picture.width() / 2 - 1, p.y() - picture.height() / 2 - 1, picture.width() + 2,
            picture.height() + 2};
}

// ---- Trackers ---------------------------------------------------------------------

Repaint TrackMapKPoint(MapKTracker& t, std::uint32_t rpm, double petrolMs, const MapKView& view,
                       const Breakpoint& rpmAxis, const Breakpoint& timeAxis)
{
    // The counter only advances on unchanged ticks, so after kRepaintThreshold unchanged ticks the
    // dot is repainted anyway and the counter restarts.
    if (rpm == t.previousRpm && petrolMs == t.previousTime && t.repaintCounter++ < MapKTracker::kRepaintThreshold)
        return {};
    t.previousRpm = rpm;
    t.previousTime = petrolMs;
    t.repaintCounter = 0;

    Repaint out;
    // The pressure-passage header of the old row is repainted before the row moves, and the new
    // one after.
    out.push_back(Dirty::Cell(Grid::PressPassaggio, t.row + 1, 0));
    if (!t.dot.isNull())
        out.push_back(Dirty::Area(Grid::MapK, DotArea(t.dot, view.dot)));

    t.column = Locate(rpm, t.columnBounds);
    t.row = Locate(petrolMs, t.rowBounds);
    QRect cell;
    if (view.reduced) {
        // In the reduced view each drawn cell holds 3 x 3 map cells: column 7, row 4 falls in zone
        // (2, 1) at sub-position (1, 1), with no header offset.
        const QRect zone = CellRect(view.cells, t.column / 3, t.row / 3);
        const int w = zone.width() / 3;
        const int h = zone.height() / 3;
        cell = QRect(zone.left() + (t.column % 3) * w, zone.top() + (t.row % 3) * h, w, h);
    } else {
        cell = CellRect(view.cells, t.column + 1, t.row + 1);
    }
    t.dot =
        placeDot(rpm, petrolMs, t.column, t.row, t.columnBounds, t.rowBounds, rpmAxis(t.column), timeAxis(t.row), cell);

    out.push_back(Dirty::Area(Grid::MapK, DotArea(t.dot, view.dot)));
    out.push_back(Dirty::Cell(Grid::PressPassaggio, t.row + 1, 0));
    return out;
}

Repaint DropMapKPoint(MapKTracker& t, QSize dot)
{
    Repaint out;
    if (!t.dot.isNull())
        out.push_back(Dirty::Area(Grid::MapK, DotArea(t.dot, dot)));
    if (t.row >= 0)
        out.push_back(Dirty::Cell(Grid::PressPassaggio, t.row + 1, 0));
    t.dot = {};
    t.row = -1;
    // Setting the counter to the threshold makes the next frame repaint even with the same rpm and
    // time.
    t.repaintCounter = MapKTracker::kRepaintThreshold;
    return out;
}

Repaint TrackEmissionPoint(MapTracker& t, std::uint32_t rpm, std::int32_t mapHundredths, CellSize cells, QSize dot,
                           const Breakpoint& rpmAxis, const Breakpoint& mapAxis)
{
    if (rpm == t.previousRpm && mapHundredths == t.previousMap)
        return {};
    Repaint out;
    if (!t.dot.isNull())
        out.push_back(Dirty::Area(Grid::Emissioni, DotArea(t.dot, dot)));
    // The Anticipo header column is repainted for the old and the new column around the move.
    out.push_back(Dirty::Cell(Grid::Anticipo, t.column + 1, 0));
    t.previousRpm = rpm;
    t.previousMap = mapHundredths;

    placeMapPoint(t, rpm, mapHundredths, cells, rpmAxis, mapAxis);

    out.push_back(Dirty::Area(Grid::Emissioni, DotArea(t.dot, dot)));
    out.push_back(Dirty::Cell(Grid::Anticipo, t.column + 1, 0));
    return out;
}

Repaint DropEmissionPoint(MapTracker& t, QSize dot)
{
    Repaint out;
    if (!t.dot.isNull())
        out.push_back(Dirty::Area(Grid::Emissioni, DotArea(t.dot, dot)));
    t.dot = {};
    // kNoRpm matches no frame, so the next one is placed whatever its values.
    t.previousRpm = kNoRpm;
    return out;
}

Repaint TrackFilterPoint(MapTracker& t, std::uint32_t rpm, std::int32_t mapHundredths, CellSize cells,
                         const Breakpoint& rpmAxis, const Breakpoint& mapAxis)
{
    if (rpm == t.previousRpm && mapHundredths == t.previousMap)
        return {};
    // The Filtro grid repaints a square of plus and minus 20 / 3 pixels around the dot, corners
    // truncated toward zero.
    const auto square = [](QPoint p) {
        const QPoint from(static_cast<int>(std::trunc(p.x() - kFilterHalfSquare)),
                          static_cast<int>(std::trunc(p.y() - kFilterHalfSquare)));
        const QPoint to(static_cast<int>(std::trunc(p.x() + kFilterHalfSquare)),
                        static_cast<int>(std::trunc(p.y() + kFilterHalfSquare)));
        return QRect(from, to);
    };
    Repaint out;
    if (!t.dot.isNull())
        out.push_back(Dirty::Area(Grid::Filtro, square(t.dot)));
    // The Sgancio cell in row 1 of the old and the new column is repainted.
    out.push_back(Dirty::Cell(Grid::Sgancio, t.column + 1, 1));
    t.previousMap = mapHundredths;

    placeMapPoint(t, rpm, mapHundredths, cells, rpmAxis, mapAxis);

    out.push_back(Dirty::Area(Grid::Filtro, square(t.dot)));
    out.push_back(Dirty::Cell(Grid::Sgancio, t.column + 1, 1));
    return out;
}

Repaint TrackTemperatureColumn(TemperatureTracker& t, Grid grid, std::int32_t raw,
                               const std::function<double(std::int32_t)>& celsius, const Breakpoint& breakpoint)
{
    if (raw == t.previousRaw)
        return {};
    t.previousRaw = raw;
    const double degrees = std::trunc(celsius(raw));
    // Above breakpoint 1 the column is 9; otherwise the first of breakpoints 8 down to 1 at or
    // above the degrees picks column 9 minus its index. Degrees 40 with breakpoint 8 at 20 and
    // breakpoint 7 at 50 gives column 2.
    int column = 9;
    if (!(breakpoint(1) < degrees)) {
        for (int p = 1; p <= 8; ++p) {
            if (breakpoint(9 - p) >= degrees) {
                column = p;
                break;
            }
        }
    }
    return moveColumn(t.column, grid, column);
}

Repaint DropTemperatureColumn(TemperatureTracker& t, Grid grid)
{
    t.previousRaw = kNoReading;
    return dropColumn(t.column, grid);
}

Repaint TrackPressureColumn(PressureTracker& t, Grid grid, std::int32_t pressureHundredths)
{
    if (pressureHundredths == t.previousPressure)
        return {};
    t.previousPressure = pressureHundredths;
    const double bar = pressureHundredths * 0.01;
    const int n = static_cast<int>(t.bounds.size());
    // Column is the first bound above the reading, or one past the last: bounds 1.0 and 1.5 give
    // column 1 for 1.2 bar and column 2 for 2.0 bar.
    int column = n;
    for (int p = 0; p < n; ++p) {
        if (bar < t.bounds[static_cast<std::size_t>(p)]) {
            column = p;
            break;
        }
    }
    return moveColumn(t.column, grid, column);
}

Repaint DropPressureColumn(PressureTracker& t, Grid grid)
{
    t.previousPressure = kNoReading;
    return dropColumn(t.column, grid);
}

Repaint TrackVariatorPoint(VariatorTracker& t, std::uint32_t rpm, std::int32_t mapHundredths, bool hasMapAxis,
                           const Breakpoint& rpmAxis, const Breakpoint& mapAxis)
{
    if (rpm == t.previousRpm && mapHundredths == t.previousMap)
        return {};
    t.previousRpm = rpm;
    t.previousMap = mapHundredths;
    // Column edges are the truncated averages of neighbouring rpm breakpoints, giving columns 0 to
    // 7; rows 0 to 4 come from MAP midpoints the same way.
    const auto rpmEdge = [&rpmAxis](int p) {
        return static_cast<double>((asInt(rpmAxis(p + 1)) + asInt(rpmAxis(p))) >> 1);
    };
    int column = 7;
    if (rpm < rpmEdge(6)) {
        for (int p = 0; p < 7; ++p) {
            if (rpm < rpmEdge(p)) {
                column = p;
                break;
            }
        }
    }
    // Without a MAP axis the row stays -1, so the mark lands in header row 0.
    int row = -1;
    if (hasMapAxis) {
        const double bar = mapHundredths * 0.01;
        row = 4;
        if (bar < (mapAxis(3) + mapAxis(4)) * 0.5) {
            for (int q = 0; q < 4; ++q) {
                if (bar < (mapAxis(q) + mapAxis(q + 1)) * 0.5) {
                    row = q;
                    break;
                }
            }
        }
    }
    // The stored readings are already updated even when the cell does not move.
    if (column == t.column && row == t.row)
        return {};
    Repaint out = t.column < 0 ? Repaint{Dirty::Cell(Grid::Variatore, column + 1, row + 1)}
                               : Repaint{Dirty::Cell(Grid::Variatore, t.column + 1, t.row + 1),
                                         Dirty::Cell(Grid::Variatore, column + 1, row + 1)};
    t.column = column;
    t.row = row;
    return out;
}

Repaint DropVariatorPoint(VariatorTracker& t)
{
    Repaint out;
    if (t.column >= 0)
        out.push_back(Dirty::Cell(Grid::Variatore, t.column + 1, t.row + 1));
    t.column = -1;
    t.row = -1;
    // kNoRpm makes the next frame count as a change.
    t.previousRpm = kNoRpm;
    return out;
}

} // namespace cfglive
