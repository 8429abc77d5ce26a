/*
 * Exercises the protovyx ECU simulator through its call interface, usually on a Bench that drives
 * it from a fake clock, records its notifications and connects it first. The code-rule table
 * checks that each malformed combination of item number, width, sign, array, count and bit-field
 * parts is refused with status 0x10 and logged in Violations. Status 4 marks an absent item and 1
 * a missing or silent link. Further tests cover link states and their connection events, commands
 * and live frames, the engine and fuel models, profile parsing, the item catalogue, fault
 * injection and the call log.
 */
#include "protovyx/Simulator.h"

#include "plat/testing/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace protovyx;

namespace {

// Message id the simulator posts when the link changes. Its lParam is 1 when the link opens and 0
// when it closes, as the expected sequences below show.
constexpr std::uint32_t kConnectionEvent = 0x8190;

// Records every notification in order. Send is marked as sent and answers 0, so a test can check
// that the simulator only posts.
class RecordingTarget final : public plat::NotifyTarget {
public:
    void Post(std::uint32_t m, std::uintptr_t w, std::intptr_t l) override { posted.push_back({m, w, l, false}); }
    std::intptr_t Send(std::uint32_t m, std::uintptr_t w, std::intptr_t l) override
    {
        posted.push_back({m, w, l, true});
        return 0;
    }
    // Returns the lParams of the connection events in posting order and drops every other message.
    std::vector<std::intptr_t> connectionEvents() const
    {
        std::vector<std::intptr_t> out;
        for (const auto& n : posted)
            if (n.message == kConnectionEvent)
                out.push_back(n.lParam);
        return out;
    }
    std::vector<Notification> posted;
};

// A simulator on the test's virtual clock, optionally connected.
struct Bench {
    // clock is declared before simClock, which wraps it, and both come before sim. The test
    // advances clock, and the simulator reads the same virtual time.
    plat::testing::FakeClock clock;
    TickClock<plat::testing::FakeClock> simClock{clock};
    Simulator sim;
    RecordingTarget target;

    // The profile text goes to the simulator's constructor. DetectEcu both finds the port and
    // opens the link. The 1200 ms time-out is what a silent ECU costs on the virtual clock.
    explicit Bench(std::string_view profile = {}, bool connect = true) : sim(profile)
    {
        sim.SetClock(&simClock);
        sim.SetNotifyWindow(&target);
        sim.SetTimeout(1200);
        if (connect) {
            TBootInfo boot{};
            EXPECT_TRUE(sim.DetectEcu(&boot));
        }
    }
};

// Reads an item's stored values by item number, not by code, and works without a link. An absent
// item gives an empty vector and a test failure.
std::vector<std::int32_t> peek(const Simulator& sim, int item)
{
    std::vector<std::int32_t> v;
    EXPECT_TRUE(sim.PeekItem(item, v)) << "item " << item;
    return v;
}

} // namespace

// --- Code rules ----------------------------------------------------------------

struct CodeCase {
    // row and col are -1 where the call takes none, and status is the expected GetLastStatus.
    const char* rule;
    Op op;
    std::int32_t code;
    std::int32_t row, col, value;
    bool ok;
    std::int32_t status;
};

// Lets gtest name a failing case by its rule text instead of printing raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.rule; }

class CodeRules : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeRules, EveryCallResolvesItsCodeByOneRule)
{
    const CodeCase& c = GetParam();
    Bench b; // type 30, fw 30.4: item 0x7c is 16-bit
    // Filled with -7 so that any write into the caller's buffer by a refused call shows up.
    std::vector<std::int32_t> buf(200, -7);
    bool result = false;
    switch (c.op) {
    case Op::ReadItem: result = b.sim.ReadItem(c.code, buf.data()); break;
    case Op::ReadRow: result = b.sim.ReadRow(c.code, buf.data(), c.row); break;
    case Op::WriteItem: result = b.sim.WriteItem(c.code, std::vector<std::int32_t>(200, c.value).data()); break;
    case Op::WriteValue: result = b.sim.WriteValue(c.code, c.value); break;
    case Op::WriteElement: result = b.sim.WriteElement(c.code, c.row, c.value); break;
    case Op::WriteCell: result = b.sim.WriteCell(c.code, c.row, c.col, c.value); break;
    case Op::WriteRow: result = b.sim.WriteRow(c.code, std::vector<std::int32_t>(200, c.value).data(), c.row); break;
    default: FAIL();
    }
    EXPECT_EQ(result, c.ok) << c.rule;
    EXPECT_EQ(b.sim.GetLastStatus(), c.status) << c.rule;
    // Every refusal of a malformed call is on record; accepted calls leave none.
    EXPECT_EQ(b.sim.Violations().empty(), c.status != 0x10) << c.rule;
    if (!c.ok) {
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](int v) { return v == -7; })) << c.rule;
    }
}

// The pairs show the code layout. The low byte is the item. 0x100 is the array bit, 0x200 the
// 16-bit width and 0x400 the sign. Digits from 0x1000 up give a count or row length that must
// match the item, as 0x2303 against 0x3303 and 0xc154 against 0xb154 show.
INSTANTIATE_TEST_SUITE_P(Table, CodeRules, ::testing::Values(
    CodeCase{"vector read whole", Op::ReadItem, 0x2303, -1, -1, 0, true, 0},
    CodeCase{"identity: 20 elements", Op::ReadItem, 0x14100, -1, -1, 0, true, 0},
    CodeCase{"negative code", Op::ReadItem, -1, -1, -1, 0, false, 0x10},
    CodeCase{"bit 11 is never set", Op::ReadItem, 0x2b03, -1, -1, 0, false, 0x10},
    CodeCase{"absent on this type (OBD map)", Op::ReadItem, 0x61ba, -1, -1, 0, false, 4},
    CodeCase{"8-bit code on 16-bit item", Op::ReadItem, 0x79, -1, -1, 0, false, 0x10},
    CodeCase{"16-bit code on 8-bit item", Op::ReadItem, 0x224, -1, -1, 0, false, 0x10},
    CodeCase{"8-bit 0x47c on the 16-bit 0x7c", Op::WriteElement, 0x47c, 0, -1, 1, false, 0x10},
    CodeCase{"16-bit 0x67c on the 16-bit 0x7c", Op::WriteElement, 0x67c, 0, -1, -900, true, 0},
    CodeCase{"unsigned code on signed item", Op::WriteValue, 0x74, -1, -1, 0, false, 0x10},
    CodeCase{"signed code on unsigned item", Op::WriteValue, 0x424, -1, -1, 0, false, 0x10},
    CodeCase{"count differs from the vector", Op::ReadItem, 0x3303, -1, -1, 0, false, 0x10},
    CodeCase{"count without the array bit", Op::ReadItem, 0x2203, -1, -1, 0, false, 0x10},
    CodeCase{"single-value code on a vector", Op::ReadItem, 0x203, -1, -1, 0, false, 0x10},
    CodeCase{"single-value write on a vector", Op::WriteValue, 0x1c, -1, -1, 0, false, 0x10},
    CodeCase{"K map last row (13 rows)", Op::ReadRow, 0xc154, 12, -1, 0, true, 0},
    CodeCase{"K map row past the end", Op::ReadRow, 0xc154, 13, -1, 0, false, 0x10},
    CodeCase{"K map negative row", Op::WriteRow, 0xc154, -1, -1, 100, false, 0x10},
    CodeCase{"row length differs", Op::ReadRow, 0xb154, 0, -1, 0, false, 0x10},
    CodeCase{"note element 47", Op::ReadRow, 0x1b, 47, -1, 0, true, 0},
    CodeCase{"note element 48", Op::ReadRow, 0x1b, 48, -1, 0, false, 0x10},
    CodeCase{"element read of a table", Op::ReadRow, 0x54, 0, -1, 0, false, 0x10},
    CodeCase{"diagnostic state element 4", Op::WriteElement, 0x1d, 4, -1, 0, true, 0},
    CodeCase{"element index past the end", Op::WriteElement, 0x1d, 5, -1, 0, false, 0x10},
    CodeCase{"array code in an element write", Op::WriteElement, 0x511d, 0, -1, 0, false, 0x10},
    CodeCase{"K map cell 12/11", Op::WriteCell, 0x54, 12, 11, 100, true, 0},
    CodeCase{"array code in a cell write", Op::WriteCell, 0x154, 0, 0, 100, false, 0x10},
    CodeCase{"K map column past the end", Op::WriteCell, 0x54, 0, 12, 100, false, 0x10},
    CodeCase{"u8 255", Op::WriteValue, 0x24, -1, -1, 255, true, 0},
    CodeCase{"u8 256", Op::WriteValue, 0x24, -1, -1, 256, false, 0x10},
    CodeCase{"u8 -1", Op::WriteValue, 0x24, -1, -1, -1, false, 0x10},
    CodeCase{"s8 -128", Op::WriteValue, 0x474, -1, -1, -128, true, 0},
    CodeCase{"s8 128", Op::WriteValue, 0x474, -1, -1, 128, false, 0x10},
    CodeCase{"u16 65535", Op::WriteValue, 0x210, -1, -1, 65535, true, 0},
    CodeCase{"u16 65536", Op::WriteValue, 0x210, -1, -1, 65536, false, 0x10},
    CodeCase{"s16 -32768", Op::WriteElement, 0x660, 0, -1, -32768, true, 0},
    CodeCase{"s16 32768", Op::WriteElement, 0x660, 0, -1, 32768, false, 0x10},
    CodeCase{"s16 vector write", Op::WriteItem, 0xf760, -1, -1, -5, true, 0},
    CodeCase{"bit-field code, whole byte", Op::WriteValue, 0x150001a, -1, -1, 0xA0, true, 0},
    CodeCase{"bit-field code 0x300001a", Op::WriteValue, 0x300001a, -1, -1, 7, true, 0},
    CodeCase{"bit-field value over a byte", Op::WriteValue, 0x230001a, -1, -1, 256, false, 0x10},
    CodeCase{"bit-field code in a read", Op::ReadItem, 0x150001a, -1, -1, 0, false, 0x10},
    CodeCase{"bit-field code on another item", Op::WriteValue, 0x1500024, -1, -1, 1, false, 0x10},
    CodeCase{"read-only time base", Op::WriteValue, 0x279, -1, -1, 2560, false, 0x10},
    CodeCase{"read-only hardware variant", Op::WriteValue, 0x15, -1, -1, 2, false, 0x10},
    CodeCase{"read-only identity", Op::WriteItem, 0x14100, -1, -1, 0, false, 0x10},
    CodeCase{"write-only clear trigger: read", Op::ReadItem, 0x2361, -1, -1, 0, false, 0x10},
    CodeCase{"write-only clear trigger: write", Op::WriteItem, 0x2361, -1, -1, 0, true, 0},
    CodeCase{"ECU-only 0x43 is writable", Op::WriteValue, 0x43, -1, -1, 0, true, 0},
    CodeCase{"model byte is writable", Op::WriteValue, 0x40, -1, -1, 5, true, 0}));

// An item number missing from the catalogue gives status 4 and a violation. An item that is only
// absent on this type also gives 4, but puts nothing on record.
TEST(Simulator, UnknownItemIsNoSuchItemAndOnRecord)
{
    Bench b;
    std::int32_t v = -7;
    EXPECT_FALSE(b.sim.ReadItem(0x13, &v));
    EXPECT_EQ(b.sim.GetLastStatus(), 4);
    EXPECT_EQ(v, -7);
    ASSERT_EQ(b.sim.Violations().size(), 1u);
    EXPECT_NE(b.sim.Violations()[0].find("unknown item"), std::string::npos);
}

// Cell (3, 5) of the 12-column K map is index 3 * 12 + 5 = 41. Row 12, the last of 13, spans
// indices 144 to 155, and row 11 keeps its values.
TEST(Simulator, WritesLandWhereTheCodeSays)
{
    Bench b;
    ASSERT_TRUE(b.sim.WriteCell(0x54, 3, 5, 99));
    EXPECT_EQ(peek(b.sim, 0x54)[3 * 12 + 5], 99);
    std::vector<std::int32_t> row(12, 77);
    ASSERT_TRUE(b.sim.WriteRow(0xc154, row.data(), 12));
    const auto k = peek(b.sim, 0x54);
    EXPECT_EQ(std::count(k.begin() + 12 * 12, k.end(), 77), 12);
    EXPECT_NE(k[11 * 12], 77);
    // With a non-array code, WriteElement and ReadRow address one element by its index.
    ASSERT_TRUE(b.sim.WriteElement(0x94, 1, 82));
    std::int32_t v = 0;
    ASSERT_TRUE(b.sim.ReadRow(0x94, &v, 1));
    EXPECT_EQ(v, 82);
    // The bit-field codes carry the whole byte of item 0x1a.
    ASSERT_TRUE(b.sim.WriteValue(0x230001a, 0x98));
    EXPECT_EQ(peek(b.sim, 0x1a)[0], 0x98);
    // Signed items keep negative values.
    ASSERT_TRUE(b.sim.WriteElement(0x48a, 3, -40));
    std::array<std::int32_t, 5> t{};
    ASSERT_TRUE(b.sim.ReadItem(0x558a, t.data()));
    EXPECT_EQ(t[3], -40);
    // A table read whole with its row-length code moves every cell.
    std::vector<std::int32_t> all(16, -1);
    ASSERT_TRUE(b.sim.ReadItem(0x810d, all.data()));
    EXPECT_EQ(all[8], 1);
    EXPECT_EQ(all[11], 8);
}

// With strict=0, out-of-range values are accepted and masked to the item's width. 0x1FF keeps
// 0xFF, and 40000 in a signed 16-bit item becomes 40000 - 65536 = -25536. Each still adds a
// violation.
TEST(Simulator, UserModeStoresOutOfRangeValuesMasked)
{
    Bench b("strict=0");
    EXPECT_TRUE(b.sim.WriteValue(0x24, 0x1FF));
    EXPECT_EQ(b.sim.GetLastStatus(), 0);
    EXPECT_EQ(peek(b.sim, 0x24)[0], 0xFF);
    EXPECT_TRUE(b.sim.WriteElement(0x660, 0, 40000));
    EXPECT_EQ(peek(b.sim, 0x60)[0], 40000 - 65536);
    EXPECT_EQ(b.sim.Violations().size(), 2u); // still on record
    // Shape errors are refused in either mode.
    EXPECT_FALSE(b.sim.WriteValue(0x224, 1));
    EXPECT_EQ(b.sim.GetLastStatus(), 0x10);
}

// --- Status, buffers, offline ------------------------------------------------------

TEST(Simulator, StatusIsResetByEveryItemCall)
{
    // Each call overwrites the previous call's status, and a success resets it to 0.
    Bench b;
    std::int32_t v = 0;
    EXPECT_FALSE(b.sim.ReadItem(0x61ba, &v));
    EXPECT_EQ(b.sim.GetLastStatus(), 4);
    EXPECT_TRUE(b.sim.ReadItem(0x233, &v));
    EXPECT_EQ(b.sim.GetLastStatus(), 0);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(b.sim.WriteValue(0x279, 0));
    EXPECT_EQ(b.sim.GetLastStatus(), 0x10);
    EXPECT_TRUE(b.sim.WriteValue(0x24, 1));
    EXPECT_EQ(b.sim.GetLastStatus(), 0);
}

// Five ways to fail, each on a fresh Bench, and every output must keep its earlier value. The
// "item absent" case removes the items behind 0x233 and 0x256, so only the item calls are checked
// for it.
TEST(Simulator, FailedCallsLeaveTheCallersBuffersUntouched)
{
    struct Case {
        const char* what;
        std::function<void(Bench&)> arrange;
    };
    const Case cases[] = {
        {"link closed", [](Bench& b) { b.sim.Disconnect(); }},
        {"item absent", [](Bench& b) { b.sim.SetItemPresent(0x33, false); b.sim.SetItemPresent(0x56, false); b.sim.SetItemPresent(0x1b, false); }},
        {"injected fault", [](Bench& b) { b.sim.AddFault({.op = Op::Any, .times = -1}); }},
        {"silent ECU", [](Bench& b) { b.sim.SetSilent(true); }},
        {"latency over the time-out", [](Bench& b) { b.sim.SetLatency(1500); }},
    };
    for (const auto& c : cases) {
        Bench b;
        c.arrange(b);
        std::int32_t copy = 0;
        std::int32_t element = 0;
        std::uint8_t frame[50];
        // Filled with 0xEE so that a partial copy into the frame would show.
        std::fill(std::begin(frame), std::end(frame), 0xEE);
        std::int32_t len = 50;
        EXPECT_FALSE(b.sim.ReadItem(0x233, &copy)) << c.what;
        EXPECT_EQ(copy, 0) << c.what;
        EXPECT_NE(b.sim.GetLastStatus(), 0) << c.what;
        EXPECT_FALSE(b.sim.ReadRow(0x256, &element, 0)) << c.what;
        EXPECT_EQ(element, 0) << c.what;
        if (std::string(c.what) != "item absent") {
            EXPECT_FALSE(b.sim.ReadBlock(1, frame, &len)) << c.what;
            EXPECT_EQ(len, 50) << c.what;
            EXPECT_EQ(frame[0], 0xEE) << c.what;
            std::uint8_t cmd[5] = {9, 9, 9, 9, 9};
            std::int32_t cl = 1;
            EXPECT_FALSE(b.sim.SendCommand(0x11, cmd, &cl, 5)) << c.what;
            EXPECT_EQ(cl, 1) << c.what;
            EXPECT_EQ(cmd[0], 9) << c.what;
        }
    }
}

// Without a link, writes report success with status 0 yet store nothing. The K map still equals
// its snapshot and item 0x24 keeps 129.
TEST(Simulator, WritesWhileNotConnectedSucceedAndChangeNothing)
{
    Bench b({}, /*connect=*/false);
    const auto before = peek(b.sim, 0x54);
    EXPECT_TRUE(b.sim.WriteCell(0x54, 0, 0, 1));
    EXPECT_EQ(b.sim.GetLastStatus(), 0);
    EXPECT_TRUE(b.sim.WriteValue(0x24, 7));
    EXPECT_TRUE(b.sim.WriteItem(0xc30c, std::vector<std::int32_t>(12, 1).data()));
    EXPECT_EQ(peek(b.sim, 0x54), before);
    EXPECT_EQ(peek(b.sim, 0x24)[0], 129);
    // Reads, commands and the format do need the ECU.
    std::int32_t v = 0;
    EXPECT_FALSE(b.sim.ReadItem(0x24, &v));
    EXPECT_EQ(b.sim.GetLastStatus(), 1);
    EXPECT_EQ(b.sim.GetItemFormat(0x7c, 1), 0);
    TEcuInfo info{};
    EXPECT_FALSE(b.sim.GetEcuInfo(&info));
    // A malformed offline write still succeeds but is on record.
    EXPECT_TRUE(b.sim.WriteValue(0x224, 1));
    EXPECT_EQ(b.sim.Violations().size(), 1u);
    EXPECT_TRUE(b.target.posted.empty());
}

// --- Link states and notifications -------------------------------------------------

TEST(Simulator, LinkChangesPostConnectionEvents)
{
    // The Bench starts unconnected on port 0, where Connect fails with status 1. DetectEcu finds
    // the ECU on port 1 and posts 1. Only real changes post: Connect on an open link and a second
    // Disconnect add nothing, and Shutdown posts 0. The sequence is therefore 1, 0, 1, 0.
    Bench b({}, false);
    EXPECT_FALSE(b.sim.IsConnected());
    EXPECT_EQ(b.sim.GetComPort(), 0);
    EXPECT_FALSE(b.sim.Connect()) << "the ECU is not on port 0";
    EXPECT_EQ(b.sim.GetLastStatus(), 1);
    EXPECT_FALSE(b.sim.IsConnected());
    TBootInfo boot{};
    ASSERT_TRUE(b.sim.DetectEcu(&boot));
    EXPECT_EQ(boot.BootId, 0x1E05u);
    EXPECT_EQ(b.sim.GetComPort(), 1);
    EXPECT_TRUE(b.sim.IsConnected());
    EXPECT_TRUE(b.sim.Connect()); // already open: no second event
    b.sim.Disconnect();
    b.sim.Disconnect(); // closed: nothing
    EXPECT_TRUE(b.sim.Connect());
    b.sim.Shutdown();
    EXPECT_EQ(b.target.connectionEvents(), (std::vector<std::intptr_t>{1, 0, 1, 0}));
    EXPECT_TRUE(std::none_of(b.target.posted.begin(), b.target.posted.end(),
                             [](const Notification& n) { return n.sent; }));
}

TEST(Simulator, SilentEcuFailsAfterTheTimeOutAndKeepsTheLinkOpen)
{
    // A silent ECU makes a read wait the full 1200 ms and fail with status 1, but the link stays
    // open. The only event is the opening one from the Bench.
    Bench b;
    b.sim.SetSilent(true);
    const auto t0 = b.clock.tickCount();
    std::int32_t v = 0;
    EXPECT_FALSE(b.sim.ReadItem(0x14100, std::array<std::int32_t, 20>{}.data()));
    EXPECT_EQ(b.sim.GetLastStatus(), 1);
    EXPECT_EQ(b.clock.tickCount() - t0, 1200u);
    EXPECT_TRUE(b.sim.IsConnected());
    EXPECT_FALSE(b.sim.Connect());
    EXPECT_TRUE(b.sim.IsConnected()) << "a failed connect leaves an open link open";
    b.sim.SetSilent(false);
    EXPECT_TRUE(b.sim.ReadItem(0x24, &v));
    EXPECT_EQ(b.target.connectionEvents(), (std::vector<std::intptr_t>{1}));
}

TEST(Simulator, LostLinkClosesPostsZeroAndRefusesConnectUntilRestored)
{
    // LoseLink closes the link and posts 0. Until RestoreLink, both Connect and DetectEcu fail.
    Bench b;
    b.sim.LoseLink();
    EXPECT_FALSE(b.sim.IsConnected());
    EXPECT_FALSE(b.sim.Connect());
    EXPECT_FALSE(b.sim.DetectEcu(nullptr));
    b.sim.RestoreLink();
    EXPECT_TRUE(b.sim.Connect());
    EXPECT_EQ(b.target.connectionEvents(), (std::vector<std::intptr_t>{1, 0, 1}));
}

TEST(Simulator, EndOfWriteRebootsTheEcuForAWhile)
{
    // Commands 0x11 then 0x12 start a reboot lasting rebootms = 3000. The 650 ms sleep and two
    // failed connects of 1200 ms each bring the clock to 3050 ms, past 3000, so the third Connect
    // opens and item 2 reads 172.
    Bench b("rebootms=3000");
    std::uint8_t buf[5] = {};
    std::int32_t len = 1;
    ASSERT_TRUE(b.sim.SendCommand(0x11, buf, &len, 5));
    EXPECT_EQ(len, 1);
    len = 1;
    ASSERT_TRUE(b.sim.SendCommand(0x12, buf, &len, 5));
    b.sim.Disconnect();
    b.clock.sleep(650);
    EXPECT_TRUE(b.sim.Rebooting());
    EXPECT_FALSE(b.sim.IsApplicationRunning());
    EXPECT_FALSE(b.sim.Connect()); // costs the time-out
    EXPECT_FALSE(b.sim.Connect());
    EXPECT_TRUE(b.sim.Connect()) << "3000 ms after the command";
    std::int32_t ready = 0;
    EXPECT_TRUE(b.sim.ReadItem(2, &ready));
    EXPECT_EQ(ready, 172);
}

TEST(Simulator, NeverReadyEcuConnectsButIsNotReady)
{
    // neverready=1 still lets the link open and items read, but item 2 never reaches 172.
    Bench b("neverready=1");
    std::int32_t ready = -1;
    EXPECT_TRUE(b.sim.ReadItem(2, &ready));
    EXPECT_NE(ready, 172);
}

TEST(Simulator, AbsentEcuAndBootMode)
{
    {
        // present=0 leaves nothing for DetectEcu to find, so the link stays closed.
        Bench b("present=0", false);
        EXPECT_FALSE(b.sim.DetectEcu(nullptr));
        EXPECT_FALSE(b.sim.IsConnected());
    }
    {
        // In boot mode the ECU reports type 3, and the profile's type, 31, appears as BootEcuType.
        Bench b("boot=1;type=31;model=5");
        TEcuInfo info{};
        ASSERT_TRUE(b.sim.GetEcuInfo(&info));
        EXPECT_EQ(info.EcuType, 3);
        EXPECT_EQ(info.BootEcuType, 31);
        EXPECT_FALSE(b.sim.IsApplicationRunning());
    }
}

// --- Commands, blocks, formats ------------------------------------------------------

TEST(Simulator, CommandReplies)
{
    struct Case {
        const char* profile;
        int command;
        std::int32_t length, size;
        bool ok;
        std::vector<std::uint8_t> reply;
    };
    // Command 0x04 answers the K map's columns and rows. By default that is 12 and 13; with
    // mapcols=8;maprows=10 it is 8 and 11, since the map gets maprows + 1 rows.
    const Case cases[] = {
        {"", 0x04, 2, 1, true, {12, 13}},
        {"mapcols=8;maprows=10", 0x04, 2, 2, true, {8, 11}},
        {"", 0x11, 1, 5, true, {0}},
        {"", 0x12, 1, 5, true, {0}},
        {"", 0x55, 1, 5, false, {}}, // not a command of this ECU
    };
    for (const auto& c : cases) {
        Bench b(c.profile);
        // Bytes from buf[5] on stay 0xEE, showing that no reply writes past its length.
        std::uint8_t buf[8] = {0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE};
        std::int32_t len = c.length;
        EXPECT_EQ(b.sim.SendCommand(c.command, buf, &len, c.size), c.ok) << c.command;
        if (c.ok) {
            EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + len), c.reply) << c.command;
            EXPECT_EQ(buf[5], 0xEE);
        } else {
            EXPECT_EQ(b.sim.GetLastStatus(), 0x10);
            EXPECT_EQ(len, c.length);
        }
    }
}

TEST(Simulator, ReplyLargerThanTheBufferIsRefused)
{
    Bench b;
    // A six-byte reply into a five-byte buffer is refused with 0x10, and neither len nor buf
    // changes.
    b.sim.SetCommandOverride(0x11, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}, true);
    std::uint8_t buf[5] = {};
    std::int32_t len = 1;
    EXPECT_FALSE(b.sim.SendCommand(0x11, buf, &len, 5));
    EXPECT_EQ(b.sim.GetLastStatus(), 0x10);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(buf[0], 0);
}

TEST(Simulator, LiveBlockHonoursTheCapacityAndTheFrameLength)
{
    struct Case {
        const char* profile;
        std::int32_t capacity, expected;
    };
    // len goes in as the capacity and comes back as the bytes written, the smaller of the capacity
    // and the frame length. framelen=19 caps it at 19.
    for (const Case& c : {Case{"", 50, 50}, Case{"", 20, 20}, Case{"framelen=19", 50, 19}}) {
        Bench b(c.profile);
        std::uint8_t buf[60];
        std::fill(std::begin(buf), std::end(buf), 0xEE);
        std::int32_t len = c.capacity;
        ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len)) << c.profile;
        EXPECT_EQ(len, c.expected);
        EXPECT_EQ(buf[c.expected], 0xEE) << "nothing past what was asked for";
    }
}

namespace {
struct Frame {
    int rpm, gasTime, petrolTime, status, reducer;
};
// rpm, gas time and petrol time are little-endian 16-bit values at bytes 0, 6 and 8. Status and
// reducer are single bytes at 11 and 12.
Frame decode(const std::uint8_t* f)
{
    return {f[0] | f[1] << 8, f[6] | f[7] << 8, f[8] | f[9] << 8, f[11], f[12]};
}
} // namespace

TEST(Simulator, AScriptedLiveFrameStandsInForTheEngineUntilCleared)
{
    // The scripted bytes give rpm 0x09B0 = 2480 and are copied as they are. The rest of the
    // 19-byte frame is zero-filled. An empty script returns to the engine model.
    Bench b("warmup=1");
    const std::uint8_t scripted[] = {0xB0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    b.sim.SetLiveFrame(scripted);
    b.sim.SetLiveFrameLength(19);
    std::uint8_t buf[50];
    std::fill(std::begin(buf), std::end(buf), 0xEE);
    std::int32_t len = 50;
    ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
    EXPECT_EQ(len, 19);
    EXPECT_TRUE(std::equal(std::begin(scripted), std::end(scripted), buf));
    EXPECT_TRUE(std::all_of(buf + sizeof scripted, buf + 19, [](std::uint8_t v) { return v == 0; }));

    b.sim.SetLiveFrame({});
    b.sim.SetLiveFrameLength(50);
    b.clock.advance(5000);
    len = 50;
    ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
    EXPECT_GT(decode(buf).rpm, 0);
    EXPECT_NE(decode(buf).rpm, 2480) << "the engine model again";
}

TEST(Simulator, EngineWarmsUpOnPetrolThenRunsOnGasFollowingTheKMap)
{
    // With warmup=60 the first frame runs on petrol: gas time 0, status bit 0x10 clear and 0x80
    // set. 70 s later bit 0x10 is set, gas time is positive and the reducer byte has fallen.
    Bench b("warmup=60");
    std::uint8_t buf[50];
    std::int32_t len = 50;
    ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
    const Frame cold = decode(buf);
    EXPECT_GT(cold.rpm, 700);
    EXPECT_EQ(cold.gasTime, 0);
    EXPECT_EQ(cold.status & 0x10, 0);
    EXPECT_NE(cold.status & 0x80, 0);

    b.clock.advance(70000);
    len = 50;
    ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
    const Frame warm = decode(buf);
    EXPECT_NE(warm.status & 0x10, 0);
    EXPECT_LT(warm.reducer, cold.reducer) << "the count falls as the reducer warms";
    EXPECT_GT(warm.gasTime, 0);

    // The gas time is the petrol time scaled by the K cell (128 neutral).
    std::vector<std::int32_t> k(13 * 12, 192);
    ASSERT_TRUE(b.sim.PokeItem(0x54, k));
    len = 50;
    ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
    const Frame rich = decode(buf);
    EXPECT_EQ(rich.gasTime, rich.petrolTime * 192 / 128);
}

TEST(Simulator, TwoBankProfileReportsTheSecondProbeAndItsBank)
{
    struct Case {
        const char* profile;
        bool secondProbe;   // item 3 element 0 bit 2 clear
        bool secondBank;    // frame bytes 21.. and the probe-2 signal bit
    };
    // banks=2 adds both the second probe and the second bank. Type 56 has two banks by default but
    // no second probe, and banks=1 removes its second bank.
    for (const Case& c : {Case{"warmup=1", false, false}, Case{"warmup=1;banks=2", true, true},
                          Case{"warmup=1;type=56", false, true}, Case{"warmup=1;type=56;banks=1", false, false}}) {
        SCOPED_TRACE(c.profile);
        Bench b(c.profile);
        std::vector<std::int32_t> flags;
        ASSERT_TRUE(b.sim.PeekItem(0x03, flags));
        EXPECT_EQ((flags[0] & 0x4) == 0, c.secondProbe);
        std::vector<std::int32_t> probes;
        ASSERT_TRUE(b.sim.PeekItem(0xab, probes));
        EXPECT_EQ(probes[0], c.secondProbe ? 0x11 : 0x01);
        b.clock.advance(5000); // on gas
        std::uint8_t buf[50];
        std::int32_t len = 50;
        ASSERT_TRUE(b.sim.ReadBlock(1, buf, &len));
        const Frame f = decode(buf);
        EXPECT_NE(f.status & 0x20, 0);
        EXPECT_EQ((f.status & 0x40) != 0, c.secondBank);
        // Second-bank times are little-endian at bytes 24 and 28, at 103/100 of the first bank's,
        // so petrol 2000 gives 2060.
        const int gas2 = buf[24] | buf[25] << 8, petrol2 = buf[28] | buf[29] << 8;
        if (c.secondBank) {
            EXPECT_GT(buf[21], 0);
            EXPECT_EQ(petrol2, f.petrolTime * 103 / 100);
            EXPECT_EQ(gas2, f.gasTime * 103 / 100);
        } else {
            EXPECT_EQ(buf[21] | gas2 | petrol2, 0);
        }
    }
    // Only 1 and 2 parse as banks, and the error output names the offending key.
    std::string error;
    Profile p;
    EXPECT_FALSE(Profile::Parse("banks=3", p, &error));
    EXPECT_EQ(error, "banks");
}

TEST(Simulator, FuelSweepRunsTheGasLevelFromFullToReserveAndBack)
{
    // Each call builds a fresh Bench, so ms is the time since key-on.
    auto levelAt = [](const char* profile, std::uint32_t ms) {
        Bench b(profile);
        b.clock.advance(ms);
        std::uint8_t buf[50];
        std::int32_t len = 50;
        EXPECT_TRUE(b.sim.ReadBlock(1, buf, &len));
        return int(buf[13]);
    };
    EXPECT_EQ(levelAt("", 0), 150);
    EXPECT_EQ(levelAt("", 33000), 150);
    // Without fuelsweep the level stays at 150. fuelsweep=60 runs linearly from 20 at 0 s to 220
    // at 30 s and back, so 20 + 200 * 15 / 30 = 120 at 15 s.
    EXPECT_EQ(levelAt("fuelsweep=60", 0), 20);        // full
    EXPECT_EQ(levelAt("fuelsweep=60", 15000), 120);   // halfway down
    EXPECT_EQ(levelAt("fuelsweep=60", 30000), 220);   // reserve
    EXPECT_EQ(levelAt("fuelsweep=60", 45000), 120);   // on its way back
    EXPECT_EQ(levelAt("fuelsweep=60", 60000), 20);
}

TEST(Simulator, ItemFormatFollowsTheProfile)
{
    struct Case {
        const char* profile;
        int format;
    };
    // Format 2 accepts the 16-bit code 0xf77c and refuses 0xf57c, and format 1 does the reverse.
    // The two codes differ only in 0x200, and 0xf is the 15-element count of the vector.
    for (const Case& c : {Case{"", 2}, Case{"fw=22.9", 1}, Case{"type=31;fw=32.0", 1}, Case{"type=50", 1},
                          Case{"type=55", 2}}) {
        Bench b(c.profile);
        EXPECT_EQ(b.sim.GetItemFormat(0x7c, 1), c.format) << c.profile;
        // The code of the other width is refused.
        std::vector<std::int32_t> v(15);
        EXPECT_TRUE(b.sim.ReadItem(c.format == 2 ? 0xf77c : 0xf57c, v.data())) << c.profile;
        EXPECT_FALSE(b.sim.ReadItem(c.format == 2 ? 0xf57c : 0xf77c, v.data())) << c.profile;
    }
}

// --- Profiles --------------------------------------------------------------------

TEST(Simulator, DefaultProfileAnswersTheStartUpSequence)
{
    // SetComPort(0) does not stop DetectEcu from finding the ECU on port 1. The checks below are
    // the values the default profile answers.
    Bench b({}, false);
    b.sim.SetComPort(0);
    TBootInfo boot{};
    ASSERT_TRUE(b.sim.DetectEcu(&boot));
    EXPECT_EQ(boot.BootId, 0x1E05u);
    EXPECT_TRUE(b.sim.IsApplicationRunning());
    std::int32_t v = 0;
    ASSERT_TRUE(b.sim.ReadItem(0x233, &v));
    EXPECT_EQ(v, 1);
    TEcuInfo info{};
    ASSERT_TRUE(b.sim.GetEcuInfo(&info));
    EXPECT_EQ(info.EcuStatus, 5);
    EXPECT_EQ(info.EcuType, 30);
    EXPECT_EQ(info.FirmwareMinor, 4);
    EXPECT_EQ(info.FirmwareMajor, 30);
    EXPECT_EQ(info.BootEcuType, 0);
    ASSERT_TRUE(b.sim.ReadItem(0x24C, &v));
    EXPECT_LE(v, 0x0100) << "at most the program's own 1.0";
    ASSERT_TRUE(b.sim.ReadItem(0x25B, &v));
    EXPECT_LE(v, 0x0100);
    ASSERT_TRUE(b.sim.ReadItem(1, &v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(b.sim.ReadItem(2, &v));
    EXPECT_EQ(v, 172);
    std::array<std::int32_t, 2> flags{};
    ASSERT_TRUE(b.sim.ReadItem(0x2303, flags.data()));
    EXPECT_EQ(flags, (std::array<std::int32_t, 2>{1044, 1}));
    ASSERT_TRUE(b.sim.ReadItem(0x15, &v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(b.sim.ReadItem(0x279, &v));
    EXPECT_EQ(v, 2560);
    EXPECT_EQ(b.sim.GetComPort(), 1);
    EXPECT_TRUE(b.sim.Violations().empty());
}

TEST(Simulator, ItemsAbsentByTypeAndFirmware)
{
    struct Case {
        const char* profile;
        std::vector<int> present, absent;
    };
    // Presence depends on the profile's type and firmware. absent= takes item numbers or codes, so
    // 0x2332 names item 0x32. Peeking an absent item puts nothing on record.
    const Case cases[] = {
        {"", {0x27, 0x32, 0xc0, 0xbc, 0x64, 0xab, 0x1b, 0x33, 0xac, 0x0e}, {0xba, 0x2d, 0x2f, 0xb5, 0x22}},
        {"fw=21.9", {0x64, 0xac}, {0x27, 0x32, 0xc0, 0xbc, 0xab, 0x1b, 0x33}},
        {"type=50", {0x1b, 0x33}, {0x27, 0x32, 0xc0, 0xbc, 0x64, 0xab, 0x82, 0x84}},
        {"type=53", {0x22, 0x23, 0xb5, 0xab}, {0x0e, 0xbc, 0xba}},
        {"type=55", {0xba, 0x2d, 0x27, 0xbc}, {0xb5, 0x2f}},
        {"type=79", {0x2e, 0x2f, 0xbc}, {0xac, 0x55, 0x27, 0xab}},
        {"absent=0xab,0x2332;customer=absent", {0x27}, {0xab, 0x32, 0x33}},
    };
    for (const auto& c : cases) {
        // A bare Simulator is enough here, because PeekItem needs no link.
        Simulator sim(c.profile);
        std::vector<std::int32_t> v;
        for (int item : c.present)
            EXPECT_TRUE(sim.PeekItem(item, v)) << c.profile << " item " << item;
        for (int item : c.absent)
            EXPECT_FALSE(sim.PeekItem(item, v)) << c.profile << " item " << item;
        EXPECT_TRUE(sim.Violations().empty()) << c.profile;
    }
}

TEST(Simulator, CatalogueSizesTheKMapItemsFromTheProfile)
{
    // With maprows=10 the K map 0x54 has 11 rows and 8 columns. Other map items take their size
    // from one of the two dimensions.
    Profile p;
    ASSERT_TRUE(Profile::Parse("mapcols=8;maprows=10", p));
    std::map<int, ItemInfo> byNumber;
    for (const auto& i : Catalogue(p))
        byNumber.emplace(i.number, i);
    EXPECT_EQ(byNumber.at(0x54).rows, 11);
    EXPECT_EQ(byNumber.at(0x54).cols, 8);
    EXPECT_EQ(byNumber.at(0x37).cols, 10);
    EXPECT_EQ(byNumber.at(0x3d).cols, 8);
    EXPECT_EQ(byNumber.at(0x7f).cols, 8);
    EXPECT_EQ(byNumber.at(0x71).rows, 10);
    EXPECT_EQ(byNumber.at(0x73).cols, 8);

    Bench b("mapcols=8;maprows=10");
    std::vector<std::int32_t> row(8);
    // Row 10 is the last of 11. A row code with length 12 no longer matches 8 columns.
    EXPECT_TRUE(b.sim.ReadRow(0x8154, row.data(), 10));
    EXPECT_FALSE(b.sim.ReadRow(0xc154, row.data(), 0));
}

TEST(Simulator, CatalogueHoldsEveryItemNumberOnce)
{
    Profile p;
    ASSERT_TRUE(Profile::Parse("type=56", p));
    // Type 56 has 158 items, each number once, and exactly five of them are marked not present.
    auto items = Catalogue(p);
    std::vector<int> numbers, absent;
    for (const auto& i : items) {
        numbers.push_back(i.number);
        if (!i.present)
            absent.push_back(i.number);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(items.size(), 158u);
    std::sort(absent.begin(), absent.end());
    EXPECT_EQ(absent, (std::vector<int>{0x22, 0x23, 0x2e, 0x2f, 0xb5}));
}

TEST(Simulator, ProfileTextParses)
{
    Profile p;
    // Spaces after ';' are allowed. Type 55 brings hardware variant 3 with no key for it.
    // customer=absent clears the customer, and pcmin 1.2 packs as 0x0102. The fail key carries op,
    // code, row, skip, times, status and lose.
    ASSERT_TRUE(Profile::Parse("type=55; fw=7.2;customer=absent;pcmin=1.2;tb=3200;"
                               "fail=ReadRow:0xc154:row3:skip1:times2:status5:lose", p));
    EXPECT_EQ(p.type, 55);
    EXPECT_EQ(p.hwVariant, 3);
    EXPECT_FALSE(p.customer.has_value());
    EXPECT_EQ(p.pcMin, 0x0102);
    EXPECT_EQ(p.timeBase, 3200);
    ASSERT_EQ(p.faults.size(), 1u);
    EXPECT_EQ(p.faults[0].op, Op::ReadRow);
    EXPECT_EQ(p.faults[0].code, 0xc154);
    EXPECT_EQ(p.faults[0].row, 3);
    EXPECT_EQ(p.faults[0].skip, 1);
    EXPECT_EQ(p.faults[0].times, 2);
    EXPECT_EQ(p.faults[0].status, 5);
    EXPECT_TRUE(p.faults[0].thenLoseLink);
    std::string bad;
    EXPECT_FALSE(Profile::Parse("type=x", p, &bad));
    EXPECT_EQ(bad, "type");
    // A profile that does not parse is on record, and the default is used.
    Simulator sim("tb=zero");
    EXPECT_EQ(sim.CurrentProfile().timeBase, 2560);
    EXPECT_EQ(sim.Violations().size(), 1u);
}

TEST(Simulator, ProfileSetsItemValuesAtKeyOn)
{
    // Only as many elements as the item has (four thresholds).
    Simulator sim("set=0x24:131;set=0x25:32,82,113,139,200");
    EXPECT_EQ(peek(sim, 0x24), std::vector<std::int32_t>{131});
    EXPECT_EQ(peek(sim, 0x25), (std::vector<std::int32_t>{32, 82, 113, 139}));
    EXPECT_TRUE(sim.Violations().empty());
    Profile p;
    std::string bad;
    // A missing value, a non-number, item 300 and an empty item are all refused, and the error
    // names the key set.
    for (const char* text : {"set=0x24", "set=0x24:x", "set=300:1", "set=:1"}) {
        EXPECT_FALSE(Profile::Parse(text, p, &bad)) << text;
        EXPECT_EQ(bad, "set") << text;
    }
}

// --- Fault injection and observation -------------------------------------------------

TEST(Simulator, FaultFailsTheNthMatchingCall)
{
    Bench b;
    // With skip 2 and times 2, of six matching calls the first two pass, the next two fail with
    // status 5, and the last two pass. matchItem lets code 0x54 match the row code 0xc154 by its
    // item.
    b.sim.AddFault({.op = Op::ReadRow, .code = 0x54, .matchItem = true, .skip = 2, .times = 2, .status = 5});
    std::vector<std::int32_t> row(12);
    std::vector<bool> results;
    for (int r = 0; r < 6; ++r)
        results.push_back(b.sim.ReadRow(0xc154, row.data(), r));
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false, true, true}));
    const auto calls = b.sim.Calls();
    auto failed = std::find_if(calls.begin(), calls.end(), [](const CallRecord& c) { return !c.result; });
    ASSERT_NE(failed, calls.end());
    EXPECT_EQ(failed->row, 2);
    EXPECT_EQ(failed->status, 5);
}

TEST(Simulator, FaultCanLoseTheLink)
{
    Bench b;
    // This fault fails the write with status 1, closes the link (posting 0) and leaves the stored
    // 129 unchanged.
    b.sim.AddFault({.op = Op::WriteValue, .code = 0x24, .thenLoseLink = true});
    EXPECT_FALSE(b.sim.WriteValue(0x24, 1));
    EXPECT_EQ(b.sim.GetLastStatus(), 1);
    EXPECT_FALSE(b.sim.IsConnected());
    EXPECT_EQ(b.target.connectionEvents(), (std::vector<std::intptr_t>{1, 0}));
    EXPECT_EQ(peek(b.sim, 0x24)[0], 129);
}

TEST(Simulator, CallLogRecordsArgumentsResultsAndTime)
{
    Bench b;
    // ClearCalls empties the log, so exactly the two calls made here are in it. Their times come
    // from the virtual clock, and seq orders them.
    b.sim.ClearCalls();
    b.clock.advance(500);
    ASSERT_TRUE(b.sim.WriteElement(0x1d, 2, 0));
    std::int32_t v = 0;
    EXPECT_FALSE(b.sim.ReadItem(0x61ba, &v));
    const auto calls = b.sim.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "WriteElement");
    EXPECT_EQ(calls[0].code, 0x1d);
    EXPECT_EQ(calls[0].row, 2);
    EXPECT_EQ(calls[0].in, std::vector<std::int32_t>{0});
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].timeMs, b.clock.tickCount());
    EXPECT_EQ(calls[1].op, Op::ReadItem);
    EXPECT_FALSE(calls[1].result);
    EXPECT_EQ(calls[1].status, 4);
    EXPECT_LT(calls[0].seq, calls[1].seq);
}

TEST(Simulator, IdentityIsConstantUntilSwapped)
{
    // The identity stays the same across command 0x12 and 5 s of time. Only SwapIdentity changes
    // it, and its bytes read back as elements.
    Bench b;
    std::array<std::int32_t, 20> a{}, c{};
    ASSERT_TRUE(b.sim.ReadItem(0x14100, a.data()));
    std::uint8_t buf[5] = {};
    std::int32_t len = 1;
    ASSERT_TRUE(b.sim.SendCommand(0x12, buf, &len, 5));
    b.clock.advance(5000);
    ASSERT_TRUE(b.sim.ReadItem(0x14100, c.data()));
    EXPECT_EQ(a, c);
    std::array<std::uint8_t, 20> other{};
    other.fill(0x42);
    b.sim.SwapIdentity(other);
    ASSERT_TRUE(b.sim.ReadItem(0x14100, c.data()));
    EXPECT_EQ(c[7], 0x42);
}

TEST(Simulator, ClearTriggerClearsTheDiagnosticMemory)
{
    Bench b;
    const std::int32_t states[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(b.sim.PokeItem(0x1d, states));
    const std::int32_t zero[2] = {0, 0};
    // Writing to the write-only trigger 0x2361 zeroes all five elements of item 0x1d.
    ASSERT_TRUE(b.sim.WriteItem(0x2361, zero));
    EXPECT_EQ(peek(b.sim, 0x1d), std::vector<std::int32_t>(5, 0));
}

TEST(Simulator, MessageTextsAreKept)
{
    // The caption and the texts are stored by index, and an index never set reads as empty.
    Simulator sim;
    sim.SetMessageCaption("Quorin Zelkon");
    sim.SetMessageText("Errore di comunicazione", 4);
    EXPECT_EQ(sim.MessageCaption(), "Quorin Zelkon");
    EXPECT_EQ(sim.MessageText(4), "Errore di comunicazione");
    EXPECT_EQ(sim.MessageText(5), "");
}

TEST(Simulator, ProfileComesFromTheEnvironmentThenTheFileBesideTheLibrary)
{
    QTemporaryDir dir;
    // The file sits in the folder handed to ProfileTextFromEnvironment. Its '#' line and
    // one-key-per-line layout still parse.
    QFile ini(QDir(dir.path()).filePath("protovyx-sim.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("# demo ECU\ntype=56\nfw=7.2\n");
    ini.close();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // Both variables are cleared, so the first reads depend on the file alone. A folder without
    // the file gives empty text.
    qunsetenv("PROTOVYX_SIM");
    qunsetenv("PROTOVYX_SIM_FILE");
    Profile p;
    ASSERT_TRUE(Profile::Parse(ProfileTextFromEnvironment(folder), p));
    EXPECT_EQ(p.type, 56);
    EXPECT_EQ(ProfileTextFromEnvironment(folder + "/nothing-here"), "");
    // When PROTOVYX_SIM is set, it wins over the file.
    qputenv("PROTOVYX_SIM", "type=79");
    ASSERT_TRUE(Profile::Parse(ProfileTextFromEnvironment(folder), p));
    EXPECT_EQ(p.type, 79);
    // Unset again so later tests in the same process do not inherit it.
    qunsetenv("PROTOVYX_SIM");
}
