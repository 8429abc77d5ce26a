// The configuration window's cell bounds and trackers without a window:
// where a value falls, where the dot stands, and what is repainted.
#include "config/live/LiveTracking.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using namespace cfglive;

namespace {

// A table's breakpoints as the data module gives them.
Breakpoint points(std::vector<double> v)
{
    // The breakpoint lookup gives 0.0 for any index outside the vector, so a tracker that reads
    // past the table sees a zero point rather than failing.
    return [v = std::move(v)](int i) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
    };
}

// Twelve rpm breakpoints 500 apart; their integer midpoints run 750, 1250 … 5750, and the last
// bound is 5750 + 1000 = 6750.
const std::vector<double> kRpm{500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000};
// Twelve time breakpoints with uneven steps, so the row bounds are uneven too: 2.25, 2.75, 3.25, 4
// … 17, then 17 + 2.5 = 19.5.
const std::vector<double> kTimes{2, 2.5, 3, 3.5, 4.5, 6, 8, 10, 12, 14, 16, 18};

// Builds a map K tracker over the full 12 x 12 table, with column bounds from kRpm and row bounds
// from kTimes; the map K tests start from it.
MapKTracker mapK()
{
    MapKTracker t;
    t.columnBounds = RpmCellBounds(12, points(kRpm));
    // The third argument is added to the last midpoint to give the last bound.
    t.rowBounds = RealCellBounds(12, points(kTimes), 2.5);
    return t;
}

// Cells of 40 x 20 pixels; column c spans c x 41 .. c x 41 + 40.
const MapKView kView{{40, 20}, false, {10, 10}};

} // namespace

TEST(CellBounds, HalfwayBetweenBreakpoints)
{
    const auto rpm = RpmCellBounds(3, points({1000, 1501, 2000}));
    // The last bound is the last midpoint plus 1000: 1750 + 1000 = 2750.
    EXPECT_EQ(rpm, (std::vector<double>{0, 1250, 1750, 2750})); // (1000 + 1501) >> 1 = 1250
    const auto times = RealCellBounds(2, points({2, 3}), 2.5);
    // Midpoint (2 + 3) / 2 = 2.5; the last bound is 2.5 + the 2.5 passed in, giving 5.
    EXPECT_EQ(times, (std::vector<double>{0, 2.5, 5}));
    // Midpoints gives n - 1 plain double averages, without the integer halving used for rpm, so
    // the sums' rounding errors stay in the result.
    EXPECT_EQ(Midpoints(3, points({0.1, 0.2, 0.4})), (std::vector<double>{0.15000000000000002, 0.30000000000000004}));
}

TEST(CellBounds, LocateTable)
{
    const std::vector<double> b{0, 750, 1250, 6750};
    struct Case {
        double value;
        int cell;
    } cases[] = {{0, 0}, {749, 0}, {750, 1}, {1249.9, 1}, {1250, 2}, {6749, 2}, {6750, 2}, {99999, 2}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Locate(c.value, b), c.cell) << c.value;
    // A single bound means a single cell, so any value gives 0.
    EXPECT_EQ(Locate(5, std::vector<double>{0}), 0);
}

// lo..c maps to the first half of the pixel span and c..hi to the second half. For 2125: 120 +
// (2125 - 2000) / (2250 - 2000) x 20 = 130.
TEST(DotPlace, AlongOneAxis)
{
    struct Case {
        const char* what;
        double value, lo, c, hi;
        int x;
    } cases[] = {
        {"the breakpoint: the middle", 2000, 1750, 2000, 2250, 120},
        {"the cell's low edge", 1750, 1750, 2000, 2250, 100},
        {"halfway to the high edge", 2125, 1750, 2000, 2250, 130},
        {"at the high edge: the far edge", 2250, 1750, 2000, 2250, 140},
        {"above the last edge", 9000, 5750, 6000, 6750, 140},
        {"truncated toward zero", 1999, 1750, 2000, 2250, 119},
        {"equal low edge and breakpoint: the middle", 1500, 1500, 1500, 1750, 120},
        {"equal breakpoint and high edge, above it: the far edge", 1600, 1500, 1600, 1600, 140},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DotAlong(c.value, c.lo, c.c, c.hi, {100, 140}), c.x) << c.what;
}

// 6750 is no longer below the last bound, so the dot is drawn at the far edge rather than past the
// grid.
TEST(MapKTrack, LastBoundPutsTheDotOnTheLastCellsRightEdge)
{
    MapKTracker t = mapK();
    ASSERT_EQ(t.columnBounds.back(), 6750); // (5500 + 6000) >> 1 = 5750, + 1000
    TrackMapKPoint(t, 6750, 2, kView, points(kRpm), points(kTimes));
    EXPECT_EQ(t.column, 11);
    EXPECT_EQ(t.row, 0);
    // CellRect's indexes here are one past the tracker's: column 11 and row 0 become 12 and 1.
    const QRect cell = CellRect(kView.cells, 12, 1);
    EXPECT_EQ(t.dot.x(), cell.left() + cell.width()); // the right edge
    EXPECT_EQ(t.dot.y(), cell.top() + cell.height() / 2);
}

// With two equal breakpoints, the bound between them equals them both. A value equal to them is
// then at its cell's low edge and at its breakpoint at once, and DotAlong puts it in the middle.
TEST(MapKTrack, EqualBreakpointsPutTheDotInTheMiddle)
{
    MapKTracker t;
    const auto rpm = points({1000, 1000, 2000});
    t.columnBounds = RpmCellBounds(3, rpm); // 0, 1000, 1500, 2500
    t.rowBounds = RealCellBounds(1, points({3}), 2.5);
    TrackMapKPoint(t, 1000, 3, kView, rpm, points({3}));
    EXPECT_EQ(t.column, 1); // the bound between the equal points is the point itself
    const QRect cell = CellRect(kView.cells, 2, 1);
    EXPECT_EQ(t.dot.x(), cell.left() + cell.width() / 2);
}

// Each call with an unchanged point counts a tick. After 50 empty ticks the point is placed again,
// so the dot is redrawn even when nothing moves.
TEST(MapKTrack, AnUnchangedPointIsPlacedAgainOnlyOnThe51stTick)
{
    MapKTracker t = mapK();
    EXPECT_FALSE(TrackMapKPoint(t, 2100, 4, kView, points(kRpm), points(kTimes)).empty());
    for (int tick = 1; tick <= 50; ++tick)
        EXPECT_TRUE(TrackMapKPoint(t, 2100, 4, kView, points(kRpm), points(kTimes)).empty()) << tick;
    EXPECT_FALSE(TrackMapKPoint(t, 2100, 4, kView, points(kRpm), points(kTimes)).empty());
    // The page's show sets the counter to its threshold: placed on the next tick.
    t.repaintCounter = MapKTracker::kRepaintThreshold;
    EXPECT_FALSE(TrackMapKPoint(t, 2100, 4, kView, points(kRpm), points(kTimes)).empty());
}

TEST(MapKTrack, RepaintsTheOldAndNewDotAndThePetrolReturnColumns)
{
    MapKTracker t = mapK();
    // 2000 is in 1750..2250, so column 3; 2.5 is in 2.25..2.75, so row 1.
    TrackMapKPoint(t, 2000, 2.5, kView, points(kRpm), points(kTimes)); // column 3, row 1
    const QPoint old = t.dot;
    const Repaint r = TrackMapKPoint(t, 4000, 10, kView, points(kRpm), points(kTimes)); // column 7, row 7
    // The PressPassaggio column is the map row + 1: old row 1 gives 2 and new row 7 gives 8. The
    // order is the old column, the old dot, the new dot, then the new column.
    const Repaint expected{Dirty::Cell(Grid::PressPassaggio, 2, 0), Dirty::Area(Grid::MapK, DotArea(old, {10, 10})),
                           Dirty::Area(Grid::MapK, DotArea(t.dot, {10, 10})), Dirty::Cell(Grid::PressPassaggio, 8, 0)};
    EXPECT_EQ(r, expected);
    // The 10 x 10 dot grows to 12 x 12, its corner at 50 - 6, 30 - 6.
    EXPECT_EQ(DotArea({50, 30}, {10, 10}), QRect(44, 24, 12, 12));
}

TEST(MapKTrack, ReducedViewPlacesTheDotInANinthOfTheZone)
{
    MapKTracker t = mapK();
    const MapKView reduced{{90, 60}, true, {10, 10}};
    // Each zone of 90 x 60 holds three parts in each direction, so a part is 30 x 20. The dot sits
    // at that part's centre.
    TrackMapKPoint(t, 2500, 4.5, reduced, points(kRpm), points(kTimes)); // column 4, row 4: zone (1, 1), part (1, 1)
    const QRect zone = CellRect(reduced.cells, 1, 1);
    const QRect part(zone.left() + 30, zone.top() + 20, 30, 20);
    EXPECT_EQ(t.dot, QPoint(part.left() + 15, part.top() + 10));
}

TEST(EmissionTrack, PlacedOnlyWhenTheRpmOrTheMapChanges)
{
    MapTracker t;
    t.columnBounds = RpmCellBounds(12, points(kRpm));
    t.rowBounds = RealCellBounds(4, points({0.5, 0.75, 1.0, 1.25}), 0.5);
    const auto track = [&t](std::uint32_t rpm, std::int32_t map) {
        return TrackEmissionPoint(t, rpm, map, {40, 20}, {10, 10}, points(kRpm), points({0.5, 0.75, 1.0, 1.25}));
    };
    // A new tracker compares with rpm 0 and MAP 0, so this first frame matches it and nothing is
    // repainted.
    EXPECT_TRUE(track(0, 0).empty()); // nothing moved since the start
    const Repaint first = track(1000, 50);
    EXPECT_EQ(t.column, 1);
    EXPECT_EQ(t.row, 0);
    // Nothing was placed before this frame, so the list starts with a cell, not an old dot area.
    // Its last entry is the new column's cell, column 1 + 1.
    EXPECT_EQ(first.front(), Dirty::Cell(Grid::Anticipo, 1, 0)); // no old dot yet
    EXPECT_EQ(first.back(), Dirty::Cell(Grid::Anticipo, 2, 0));
    EXPECT_TRUE(track(1000, 50).empty());
    // Row 3 is the last row; the dot is at the bottom edge of that row's cell, one pixel past
    // bottom().
    track(1000, 200); // 2 bar: beyond the last edge (1.125 + 0.5)
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(t.dot.y(), CellRect({40, 20}, 2, 4).bottom() + 1);
}

TEST(DropPoint, TheDotLeavesTheMapAndTheNextFrameBringsItBack)
{
    MapKTracker k = mapK();
    TrackMapKPoint(k, 2100, 4, kView, points(kRpm), points(kTimes));
    const QPoint old = k.dot;
    const int row = k.row;
    // The dot and DrawPressPassaggio's column of the map's row.
    EXPECT_EQ(DropMapKPoint(k, {10, 10}), (Repaint{Dirty::Area(Grid::MapK, DotArea(old, {10, 10})),
                                                   Dirty::Cell(Grid::PressPassaggio, row + 1, 0)}));
    EXPECT_TRUE(k.dot.isNull());
    EXPECT_EQ(k.row, -1);
    EXPECT_TRUE(DropMapKPoint(k, {10, 10}).empty()) << "no dot left to repaint";
    // The same point as before the gap is placed again at once.
    const Repaint back = TrackMapKPoint(k, 2100, 4, kView, points(kRpm), points(kTimes));
    EXPECT_EQ(back.back(), Dirty::Cell(Grid::PressPassaggio, row + 1, 0));
    EXPECT_EQ(k.dot, old);
    EXPECT_EQ(k.row, row);

    MapTracker e;
    e.columnBounds = RpmCellBounds(12, points(kRpm));
    e.rowBounds = RealCellBounds(4, points({0.5, 0.75, 1.0, 1.25}), 0.5);
    const auto track = [&e](std::uint32_t rpm, std::int32_t map) {
        return TrackEmissionPoint(e, rpm, map, {40, 20}, {10, 10}, points(kRpm), points({0.5, 0.75, 1.0, 1.25}));
    };
    track(1000, 50);
    const QPoint placed = e.dot;
    // The emissions tracker's drop repaints only the dot area; it has no side column.
    EXPECT_EQ(DropEmissionPoint(e, {10, 10}), (Repaint{Dirty::Area(Grid::Emissioni, DotArea(placed, {10, 10}))}));
    EXPECT_TRUE(e.dot.isNull());
    EXPECT_FALSE(track(1000, 50).empty()) << "an unchanged point is placed again after the gap";
    EXPECT_EQ(e.dot, placed);
}

// A column or cell marked by a frame, the gap that drops it, and the first
// frame after with the very value of the last one.
TEST(DropPoint, EachTableMarkLeavesAndTheSameValueMarksItAgain)
{
    const auto rif = points({0, 80, 70, 60, 50, 40, 30, 20, 10, 255});
    // Raw readings are taken as degrees unchanged, so the column depends only on the breakpoints.
    const auto identity = [](std::int32_t raw) { return static_cast<double>(raw); };
    std::vector<double> pressures;
    for (int i = 0; i < 15; ++i)
        pressures.push_back(0.1 * (i + 1));
    const auto variatorRpm = points({1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500});
    const auto variatorMap = points({0.2, 0.4, 0.6, 0.8, 1.0});

    TemperatureTracker gas, reducer;
    PressureTracker diff, coll, none;
    for (PressureTracker* t : {&diff, &coll, &none})
        t->bounds = Midpoints(15, points(pressures)); // 0.15 .. 1.45
    VariatorTracker variator, variatorNoMap;
    struct Case {
        const char* what;
        std::function<Repaint()> track; // the same frame's value every time
        std::function<Repaint()> drop;
        // A reference to the tracker's own field, so each read sees the column as set by the
        // latest track or drop.
        const int& column; // the tracker's, -1: none marked
        Dirty cell;        // the marked cell
    } cases[] = {
        {"gas temperature", [&] { return TrackTempGasColumn(gas, 45, identity, rif); },
         [&] { return DropTempGasColumn(gas); }, gas.column, Dirty::Cell(Grid::TempGas, 5, 0)},
        {"reducer temperature", [&] { return TrackTempRidColumn(reducer, 81, identity, rif); },
         [&] { return DropTempRidColumn(reducer); }, reducer.column, Dirty::Cell(Grid::TempRid, 9, 0)},
        {"gas pressure", [&] { return TrackPressDiffColumn(diff, 20); }, [&] { return DropPressDiffColumn(diff); },
         diff.column, Dirty::Cell(Grid::PressDiff, 1, 0)},
        {"MAP", [&] { return TrackPressCollColumn(coll, 500); }, [&] { return DropPressCollColumn(coll); }, coll.column,
         Dirty::Cell(Grid::PressColl, 14, 0)},
        // 0 is what a new tracker compares with: no gas pressure after the
        // gap still marks the first column.
        {"no gas pressure", [&] { return TrackPressDiffColumn(none, 0); }, [&] { return DropPressDiffColumn(none); },
         none.column, Dirty::Cell(Grid::PressDiff, 0, 0)},
        // Column 3, row 3: the cell below the breakpoint row and the caption column.
        {"variator", [&] { return TrackVariatorPoint(variator, 2600, 70, true, variatorRpm, variatorMap); },
         [&] { return DropVariatorPoint(variator); }, variator.column, Dirty::Cell(Grid::Variatore, 4, 4)},
        {"variator without its MAP axis",
         [&] { return TrackVariatorPoint(variatorNoMap, 2600, 70, false, variatorRpm, variatorMap); },
         [&] { return DropVariatorPoint(variatorNoMap); }, variatorNoMap.column, Dirty::Cell(Grid::Variatore, 4, 0)},
    };
    // For each table: track, drop, drop again, track again, then once more. This checks the
    // repaint at each step and that a drop makes the same value mark the cell again.
    for (const Case& c : cases) {
        c.track();
        ASSERT_GE(c.column, 0) << c.what;
        EXPECT_EQ(c.drop(), Repaint{c.cell}) << c.what << ": the old mark repainted";
        EXPECT_EQ(c.column, -1) << c.what << ": no mark left";
        EXPECT_TRUE(c.drop().empty()) << c.what << ": nothing left to repaint";
        EXPECT_EQ(c.track(), Repaint{c.cell}) << c.what << ": the same value marks it again, alone";
        EXPECT_GE(c.column, 0) << c.what;
        EXPECT_TRUE(c.track().empty()) << c.what << ": an unchanged value does nothing";
    }
    // The variator's row goes with its column.
    DropVariatorPoint(variator);
    // Dropping the variator point clears its row as well as its column.
    EXPECT_EQ(variator.row, -1);
}

TEST(TemperatureTrack, ColumnsByTheBreakpoints)
{
    // Elements 1..8 fall from 80 to 10 degrees: column c shows element 9 - c.
    const auto rif = points({0, 80, 70, 60, 50, 40, 30, 20, 10, 255});
    const auto identity = [](std::int32_t raw) { return static_cast<double>(raw); };
    struct Case {
        std::int32_t degrees;
        int column;
    } cases[] = {{5, 1}, {10, 1}, {11, 2}, {45, 5}, {80, 8}, {81, 9}, {200, 9}};
    for (const auto& c : cases) {
        TemperatureTracker t;
        TrackTemperatureColumn(t, Grid::TempGas, c.degrees, identity, rif);
        EXPECT_EQ(t.column, c.column) << c.degrees;
    }
    TemperatureTracker t;
    EXPECT_EQ(TrackTemperatureColumn(t, Grid::TempRid, 45, identity, rif),
              (Repaint{Dirty::Cell(Grid::TempRid, 0, 0), Dirty::Cell(Grid::TempRid, 5, 0)}));
    EXPECT_TRUE(TrackTemperatureColumn(t, Grid::TempRid, 45, identity, rif).empty()); // same count
    EXPECT_TRUE(TrackTemperatureColumn(t, Grid::TempRid, 46, identity, rif).empty()); // same column
}

TEST(PressureTrack, ColumnsAndTheLastBound)
{
    PressureTracker t;
    std::vector<double> rif;
    for (int i = 0; i < 15; ++i)
        rif.push_back(0.1 * (i + 1));
    t.bounds = Midpoints(15, points(rif)); // 0.15 .. 1.45
    struct Case {
        std::int32_t hundredths;
        int column;
    } cases[] = {{10, 0}, {16, 1}, {20, 1}, {144, 13}, {146, 14}, {500, 14}};
    for (const auto& c : cases) {
        TrackPressureColumn(t, Grid::PressDiff, c.hundredths);
        EXPECT_EQ(t.column, c.column) << c.hundredths;
    }
}

TEST(VariatorTrack, CellsWithAndWithoutTheMapAxis)
{
    const auto rpm = points({1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500});
    const auto map = points({0.2, 0.4, 0.6, 0.8, 1.0});
    VariatorTracker t;
    // 4250 equals the last rpm midpoint and 0.95 is past the last MAP midpoint 0.9. Both land in
    // the last cell, column 7 and row 4.
    const Repaint r = TrackVariatorPoint(t, 4250, 95, true, rpm, map); // rpm at the last edge, (4000 + 4500) >> 1
    EXPECT_EQ(t.column, 7);
    EXPECT_EQ(t.row, 4);
    // The first entry is the new tracker's cell. The second is the new cell, one past each index:
    // 8, 5.
    EXPECT_EQ(r, (Repaint{Dirty::Cell(Grid::Variatore, 1, 0), Dirty::Cell(Grid::Variatore, 8, 5)}));
    TrackVariatorPoint(t, 1200, 10, true, rpm, map);
    EXPECT_EQ(t.column, 0);
    EXPECT_EQ(t.row, 0);
    TrackVariatorPoint(t, 1300, 50, false, rpm, map);
    EXPECT_EQ(t.column, 1);
    // Without the MAP axis the row is -1, and only the rpm column is tracked.
    EXPECT_EQ(t.row, -1);
    // A move within the same cell repaints nothing.
    EXPECT_TRUE(TrackVariatorPoint(t, 1400, 60, false, rpm, map).empty());
}
