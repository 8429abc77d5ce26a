// GetValueByCode / SetValueByCode and the element pair against the simulated ECU.
#include "tests/support/rig/DataModuleRig.h"

#include <gmock/gmock.h>
#include <cmath>

namespace {

using rig::DataModuleRig;

// Each test gets a fresh rig wired to the simulated ECU. The simulator records protocol violations
// during the test, and TearDown checks afterwards that it recorded none.
class ByCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.connectEcu();
        // The gas table is built for sensor type 0 and the engine table in its default form. The
        // Tgas and Tmot cases below, and the 34- and 48-point checks at the end, depend on these
        // starting tables.
        r.dm().BuildTemperaturaGasTable(0);
        r.dm().BuildTempMotoreTable(false);
    }
    void TearDown() override { EXPECT_THAT(r.sim().Violations(), ::testing::IsEmpty()); }

    // The value of the last write call of that operation.
    std::optional<std::int32_t> lastWritten(const std::string& op)
    {
        const auto w = r.callsOf(op);
        // Gives nullopt when the operation was never called or its last call carried no input.
        // EXPECT_EQ against an int then fails, so a write that never happened cannot pass.
        if (w.empty() || w.back().in.empty())
            return std::nullopt;
        return w.back().in.back();
    }
    // Gives a reference to the first entry of the module's image item, so a test can plant a raw
    // value without any ECU traffic.
    std::int32_t& stored(std::int32_t code) { return *r.dm().Item(code); }

    DataModuleRig r;
};

// For each case: the `before` raw is planted and Modified and the call log are cleared. The write
// must then return 1, make exactly one WriteValue carrying the full code and the raw, leave that
// raw in the image, set Modified, and read back within 1e-6. Traced from the table: 2.5 on code 8
// gives 128, which reads as 128 / 51. On code 188, 3.0 gives 42 and reads as 128 / 42. Code 528
// keeps the stored bit 0 on write but drops it on read.
TEST_F(ByCode, SingleCodesWriteTheirRawValueAndReadItBack)
{
    struct Case {
        std::int32_t code;
        std::int32_t before; // raw in the image before the write
        double value;
        std::int32_t raw;    // what the ECU receives and the image then holds
        double readBack;
    };
    const Case cases[] = {
        {5, 0, 1.0, 51, 1.0},
        {8, 0, 2.5, 128, 2.50980392},
        {6, 0, 7.9, 7, 7},
        {118, 0, 1.99, 19, 1.9},   // x 10 truncated, not rounded
        {54, 0, 1.0, 50, 1.0},
        {109, 0, 0.3, 15, 0.3},
        {136, 7, -100, 0, -100},
        {122, 0, 15, 15, 15},
        {528, 1601, 2001, 2001, 2000}, // bit 0 kept from the stored value
        {528, 1600, 2001, 2000, 2000},
        {20, 0x41, 3, 0x44, 3},        // weak-signal bit 6 kept
        {4, 0, 4, 136, 4},
        {52, 0, 3, 2, 3},
        {188, 0, 1.0, 128, 1.0},
        {188, 0, 3.0, 42, 128.0 / 42},
        {587, 0, 1599.5, 1600, 1600},
        {591, 0, 2.56, 1000, 2.56},
        {640, 0, 0.6, 234, 0.59904},
        {1140, 0, -12, -12, -12},
        {26, 0x11, 0xf0, 0xf0, 0xf0},
        {0x300001a, 0xf0, 5, 0xf5, 5},
        {0x230001a, 0xff, 0, 0xe7, 0},
        {0x150001a, 0x00, 1, 0x20, 1},
        {0x170001a, 0x01, 1, 0x81, 1},
        {0x300001a, 0x00, 12, 0x04, 4}, // a value wider than the field keeps to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code << std::dec << " value " << c.value);
        // Only the low byte indexes the image. So the four multi-byte codes all work on item 0x1a,
        // with 0x230001a clearing just bits 3 and 4 of 0xff (giving 0xe7), while 0x300001a stores
        // 12 as 4.
        stored(c.code & 0xFF) = c.before;
        r.dm().Modified = 0;
        r.sim().ClearCalls();
        EXPECT_EQ(r.dm().SetValueByCode(c.code, c.value), 1);
        const auto w = r.callsOf("WriteValue");
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].code, c.code);
        EXPECT_EQ(w[0].in.back(), c.raw);
        EXPECT_EQ(stored(c.code & 0xFF), c.raw);
        EXPECT_EQ(r.dm().Modified, 1);
        EXPECT_NEAR(static_cast<double>(r.dm().GetValueByCode(c.code)), c.readBack, 1e-6);
    }
}

// A decimal typed into an editor reaches the ECU as the raw the scale's
// formula gives for that decimal, although its binary form lies a hair
// beside it (0.3 x 10, 4.35 x 50 + 0.5 and 0.3 x 100 all come out just
// below the whole number).
TEST_F(ByCode, TypedDecimalsWriteTheRawOfTheirDecimal)
{
    // Only the ECU's result is checked here, not the number of calls. `raw` is compared both to
    // the last WriteValue input and to the simulator's own copy of the item.
    struct Case {
        std::int32_t code;
        double value;
        std::int32_t raw; // in the ECU's own item after the write
        double readBack;
    };
    // In binary, 0.3 x 10 is just under 3 and 4.35 x 50 + 0.5 is just under 218. A plain
    // truncation would give 2 and 217, so these cases fail unless the decimal is honoured.
    const Case cases[] = {
        {56, 0.3, 3, 0.3},   // x 0.1, truncated
        {56, 2.3, 23, 2.3},
        {56, 19.9, 199, 19.9},
        {56, 25.5, 255, 25.5},
        {118, 0.3, 3, 0.3},
        {118, 2.3, 23, 2.3},
        {118, 19.9, 199, 19.9},
        {118, 1.99, 19, 1.9}, // a second decimal is cut off, as the scale says
        {54, 0.03, 2, 0.04}, // x 0.02, rounded: 1.5 + 0.5
        {54, 1.99, 100, 2.0},
        {54, 4.35, 218, 4.36},
        {188, 2.5, 51, 128.0 / 51},   // 12800 / 250
        {188, 1.7, 75, 128.0 / 75},   // 12800 / 170, not / 169
        {188, 0.6, 213, 128.0 / 213}, // 12800 / 60, not / 59
        {591, 0.288, 113, 113 * 0.00256}, // ms at time base 2560: 112.5 + 0.5
        {536, 0.608, 238, 238 * 0.00256},
        {117, 48.5, 76, 48.5}, // Tgas, sensor type 0: 83 + 0.7 x (73 - 83)
        {15, 48.5, 70, 48.5},  // Tmot, default sensor: 100 + 0.7 x (88 - 100)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
        r.sim().ClearCalls();
        ASSERT_EQ(r.dm().SetValueByCode(c.code, c.value), 1);
        EXPECT_EQ(lastWritten("WriteValue"), c.raw);
        std::vector<std::int32_t> ecu;
        // PeekItem reads the simulator's stored item, proving the ECU itself holds the raw and not
        // just the call log.
        ASSERT_TRUE(r.sim().PeekItem(c.code & 0xFF, ecu));
        EXPECT_EQ(ecu[0], c.raw);
        EXPECT_EQ(stored(c.code & 0xFF), c.raw);
        EXPECT_NEAR(static_cast<double>(r.dm().GetValueByCode(c.code)), c.readBack, 1e-9);
    }
}

// This sweeps all 256 raws, 0.0 to 25.5 in tenths, on both codes. Each raw must equal the tenths
// count and read back within 1e-12 of what was typed.
TEST_F(ByCode, EveryTenthOnTheHoldingCurrentCodesReadsBackAsTyped)
{
    for (std::int32_t code : {56, 118}) {
        for (int tenths = 0; tenths <= 255; ++tenths) {
            const double typed = tenths / 10.0;
            SCOPED_TRACE(::testing::Message() << "code " << code << " value " << typed);
            ASSERT_EQ(r.dm().SetValueByCode(code, typed), 1);
            EXPECT_EQ(stored(code & 0xFF), tenths);
            const double back = static_cast<double>(r.dm().GetValueByCode(code));
            EXPECT_EQ(std::lround(back * 10), tenths);
            EXPECT_NEAR(back, typed, 1e-12);
        }
    }
}

// Only the first WriteElement is the value. Its row must equal the element index. Read-back is raw
// x 0.00256, e.g. 0.288 -> 113 -> 0.28928.
TEST_F(ByCode, TypedDecimalsOnElementCodes)
{
    struct Case {
        std::int32_t code;
        int index;
        double value;
        std::int32_t raw;
    };
    const Case cases[] = {
        {586, 1, 0.288, 113}, // ms
        {617, 2, 0.608, 238}, // ms element of a mixed item
        {667, 0, 0.352, 138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " index " << c.index << " value " << c.value);
        r.sim().ClearCalls();
        ASSERT_EQ(r.dm().SetElementByCode(c.code, c.index, c.value), 1);
        const auto w = r.callsOf("WriteElement"); // then the marker's own write
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0].code, c.code);
        EXPECT_EQ(w[0].row, c.index);
        EXPECT_EQ(w[0].in.back(), c.raw);
        EXPECT_EQ(r.dm().Item(c.code)[c.index], c.raw);
        EXPECT_NEAR(static_cast<double>(r.dm().GetElementByCode(c.code, c.index)), c.raw * 0.00256, 1e-12);
    }
}

TEST_F(ByCode, TemperatureCodesGoThroughTheSensorTables)
{
    // Gas temperatures only have to match the table's own conversion. The read-back is allowed 2.5
    // of slack, while the engine sensor gives 127 and reads back exactly 25.
    ASSERT_EQ(r.dm().SetValueByCode(117, 25.0), 1); // Tgas
    EXPECT_EQ(lastWritten("WriteValue"), r.dm().TemperaturaGasToRaw(25.0f));
    EXPECT_NEAR(static_cast<double>(r.dm().GetValueByCode(117)), 25.0, 2.5);
    ASSERT_EQ(r.dm().SetValueByCode(15, 25.0), 1); // Tmot
    EXPECT_EQ(lastWritten("WriteValue"), 127);
    EXPECT_EQ(static_cast<double>(r.dm().GetValueByCode(15)), 25.0);
}

// In every case nothing is sent and the image is unchanged. The result is 0, or -1 for code -1,
// and Modified is still set to 1.
TEST_F(ByCode, CodesThatWriteNothing)
{
    struct Case {
        std::int32_t code;
        double value;
        int result;
    };
    const Case cases[] = {
        {0x279, 1000, 0},   // not a by-code item
        {0x19, 1, 0},       // an element code
        {-1, 1, -1},
        {4, 6, 0},          // beyond the lambda list
        {4, -1, 0},
        {20, 8, 0},         // beyond the cylinder list
        {188, 0.0, 0},      // 12800 / 0
        {188, 0.009, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
        r.dm().Modified = 0;
        r.sim().ClearCalls();
        // The whole image is copied first so that any stray write, even to an item other than the
        // code's own, is caught.
        const auto before = std::vector<std::int32_t>(r.dm().Image.All().begin(), r.dm().Image.All().end());
        EXPECT_EQ(r.dm().SetValueByCode(c.code, c.value), c.result);
        EXPECT_EQ(r.dm().Modified, 1);
        EXPECT_TRUE(r.sim().Calls().empty());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), r.dm().Image.All().begin()));
    }
    EXPECT_EQ(r.dm().GetValueByCode(0x279), TStreamDati::kUnknownCode);
    EXPECT_EQ(r.dm().GetValueByCode(-1), TStreamDati::kUnknownCode);
    // Code 188 divides into 128, yet raw 0 reads back as 128 rather than failing. A stored lambda
    // index of 5 reads as -1.
    EXPECT_EQ(r.dm().GetValueByCode(188), 128); // raw 0
    stored(4) = 5;
    EXPECT_EQ(r.dm().GetValueByCode(4), -1);
}

// The simulator refuses the write to code 5. The image keeps its old 10 and the official marker
// stays set, yet Modified is still raised.
TEST_F(ByCode, RefusedWriteKeepsTheImageButSetsModified)
{
    stored(5) = 10;
    r.sim().AddFault({.op = protovyx::Op::WriteValue, .code = 5});
    EXPECT_EQ(r.dm().SetValueByCode(5, 1.0), 0);
    EXPECT_EQ(stored(5), 10);
    EXPECT_EQ(r.dm().Modified, 1);
    EXPECT_TRUE(r.dm().GetUfficiale());
}

TEST_F(ByCode, OnlyAChangedValueClearsTheOfficialMarker)
{
    // An unchanged value still goes to the ECU and returns 1, but it sends no WriteElement and
    // leaves the marker on. The change to 20 clears the marker with one WriteElement of 0 to code
    // 0x35. It also lands in item 0x7a, which is 122.
    ASSERT_EQ(r.dm().SetValueByCode(122, 0), 1); // already 0: written, marker kept
    EXPECT_TRUE(r.dm().GetUfficiale());
    EXPECT_TRUE(r.callsOf("WriteElement").empty());
    ASSERT_EQ(r.dm().SetValueByCode(122, 20), 1);
    EXPECT_FALSE(r.dm().GetUfficiale());
    const auto w = r.callsOf("WriteElement");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].code, 0x35);
    EXPECT_EQ(w[0].in.back(), 0x00);
    std::vector<std::int32_t> ecu;
    ASSERT_TRUE(r.sim().PeekItem(0x7a, ecu));
    EXPECT_EQ(ecu[0], 20);
}

TEST_F(ByCode, GettersThatReadTheEcuFirst)
{
    // Codes 67 and 571 read their items (0x43, 0x3b) from the ECU before converting, and 67 also
    // refreshes the image. Raw 7 on the counter gives 7 x 20 = 140.
    ASSERT_TRUE(r.sim().PokeItem(0x43, std::vector<std::int32_t>{77}));
    ASSERT_TRUE(r.sim().PokeItem(0x3b, std::vector<std::int32_t>{7}));
    EXPECT_EQ(r.dm().GetValueByCode(67), 77);
    EXPECT_EQ(stored(0x43), 77);
    EXPECT_EQ(r.dm().GetValueByCode(571), 140); // counter: raw x 20
    // A failed read converts what the image holds.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x43});
    stored(0x43) = 9;
    EXPECT_EQ(r.dm().GetValueByCode(67), 9);
    // A plain getter reads nothing.
    r.sim().ClearCalls();
    r.dm().GetValueByCode(5);
    EXPECT_TRUE(r.sim().Calls().empty());
}

TEST_F(ByCode, TimeBaseZeroWritesRawZero)
{
    // Item 0x279 holds the time base. With it at 0, the ms codes 591 and 586 and code 597 all
    // write raw 0.
    stored(0x279) = 0;
    EXPECT_EQ(r.dm().SetValueByCode(591, 2.0), 1);
    EXPECT_EQ(lastWritten("WriteValue"), 0);
    EXPECT_EQ(r.dm().SetValueByCode(597, 100), 1);
    EXPECT_EQ(lastWritten("WriteValue"), 0);
    EXPECT_EQ(r.dm().SetElementByCode(586, 0, 3.0), 1);
    EXPECT_EQ(lastWritten("WriteElement"), 0);
}

TEST_F(ByCode, ElementCodes)
{
    struct Case {
        std::int32_t code;
        int index;
        double value;
        std::int32_t raw;
        double readBack;
    };
    // Code 667 at index 2 takes 1.0 / 0.00256 = 390.625, rounds it to 391, and reads back 391 x
    // 0.00256 = 1.00096. Code 617 mixes plain elements (index 1) with ms elements (index 3).
    const Case cases[] = {
        {25, 9, 200, 200, 200},
        {151, 2, 4, 4, 4},
        {170, 1, 1.0, 51, 1.0},
        {586, 0, 2.56, 1000, 2.56},
        {617, 1, 300, 300, 300},
        {617, 3, 2.56, 1000, 2.56},
        {667, 2, 1.0, 391, 1.00096},
        {1182, 11, -5, -5, -5},
        {691, 1, 9, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " index " << c.index);
        r.sim().ClearCalls();
        EXPECT_EQ(r.dm().SetElementByCode(c.code, c.index, c.value), 1);
        const auto w = r.callsOf("WriteElement");
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0].code, c.code);
        EXPECT_EQ(w[0].row, c.index);
        EXPECT_EQ(w[0].in.back(), c.raw);
        EXPECT_EQ(r.dm().Item(c.code)[c.index], c.raw);
        EXPECT_NEAR(static_cast<double>(r.dm().GetElementByCode(c.code, c.index)), c.readBack, 1e-6);
    }
}

TEST_F(ByCode, ElementIndexOutsideTheItem)
{
    // Item 151 has three elements, so 3 is the first index outside it. An out-of-range index reads
    // kUnknownCode, writes nothing and returns 0, but still sets Modified.
    for (int index : {-1, 3, 1000}) {
        r.sim().ClearCalls();
        r.dm().Modified = 0;
        EXPECT_EQ(r.dm().GetElementByCode(151, index), TStreamDati::kUnknownCode);
        EXPECT_EQ(r.dm().SetElementByCode(151, index, 1), 0);
        EXPECT_EQ(r.dm().Modified, 1);
        EXPECT_TRUE(r.sim().Calls().empty());
    }
    // Code 5 is a single-value code, so the element calls reject it.
    EXPECT_EQ(r.dm().GetElementByCode(5, 0), TStreamDati::kUnknownCode);
    EXPECT_EQ(r.dm().SetElementByCode(5, 0, 1), 0);
}

TEST_F(ByCode, CounterElementsReadInMinutesAndResetToZero)
{
    // Each element read issues its own ReadRow on code 0x256 with row equal to the index. The
    // counts are then turned into whole minutes: 120 -> 2, 3600 -> 60, and 59 truncates to 0.
    ASSERT_TRUE(r.sim().PokeItem(0x56, std::vector<std::int32_t>{120, 3600, 59}));
    EXPECT_EQ(r.dm().GetElementByCode(598, 0), 2);
    EXPECT_EQ(r.dm().GetElementByCode(598, 1), 60);
    EXPECT_EQ(r.dm().GetElementByCode(598, 2), 0);
    const auto reads = r.callsOf("ReadRow");
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[1].code, 0x256);
    EXPECT_EQ(reads[1].row, 1);

    // A counter element only resets. The typed 99 is ignored and 0 is written to that element.
    EXPECT_EQ(r.dm().SetElementByCode(598, 1, 99), 1);
    EXPECT_EQ(lastWritten("WriteElement"), 0);
    std::vector<std::int32_t> ecu;
    ASSERT_TRUE(r.sim().PeekItem(0x56, ecu));
    EXPECT_EQ(ecu[1], 0);

    // A failed read yields 0: the element is cleared before it.
    r.sim().AddFault({.op = protovyx::Op::ReadRow, .code = 0x256});
    EXPECT_EQ(r.dm().GetElementByCode(598, 0), 0);
}

TEST_F(ByCode, SensorTablesBuildFromTheSensorTypeAndTheImage)
{
    const dm::SensorTable& gasTable = r.dm().SensorTables.Gas;
    const auto gas = gasTable.counts;
    // Type 7 is ignored, so the 34-point type-0 table built in SetUp stays. Type 1 gives 27 points
    // starting at -10.
    r.dm().BuildTemperaturaGasTable(7); // not a sensor type: the table stays
    EXPECT_EQ(gasTable.counts, gas);
    EXPECT_EQ(gasTable.points, 34);
    r.dm().BuildTemperaturaGasTable(1);
    EXPECT_EQ(gasTable.points, 27);
    EXPECT_EQ(gasTable.first, -10);

    // The vehicle's own engine sensor, from ParametriTempMotore and EcuTempMotore.
    const std::int32_t parameters[5] = {18, 92, 5, -20, 30};
    const std::int32_t points[30] = {231, 224, 216, 206, 195, 183, 170, 156, 142, 128, 114, 101, 89, 78, 68,
                                     59,  51,  44,  38,  33,  29,  25,  22,  19,  16,  14,  12,  11,  10, 8};
    // The five parameters give the pull-up's two bytes, the step, the first temperature and the
    // point count. The 30 counts fill the table from -20 in steps of 5.
    std::copy(std::begin(parameters), std::end(parameters), r.dm().Item(0x558a));
    std::copy(std::begin(points), std::end(points), r.dm().Item(0x1e18b));
    r.dm().BuildTempMotoreTable(true);
    const dm::SensorTable& engine = r.dm().SensorTables.Engine;
    EXPECT_EQ(engine.points, 30);
    EXPECT_EQ(engine.first, -20);
    EXPECT_EQ(engine.step, 5);
    EXPECT_EQ(engine.pullUp, 18 * 256 + 92);
    EXPECT_EQ(engine.k, 1);
    // counts[9] sits at -20 + 9 x 5 = 25. So raw 128 reads 25, and 0.0 writes counts[4] = 195.
    EXPECT_EQ(engine.counts[9], 128);
    stored(0xf) = 128;
    EXPECT_EQ(static_cast<double>(r.dm().GetValueByCode(15)), 25.0);
    EXPECT_EQ(r.dm().SetValueByCode(15, 0.0), 1);
    EXPECT_EQ(lastWritten("WriteValue"), 195);

    // false goes back to the default 48-point table, whatever the image holds.
    r.dm().BuildTempMotoreTable(false);
    EXPECT_EQ(engine.points, 48);
}

} // namespace
