// The poll step in idle and live mode, its reconnect, and the transfer progress.
#include "tests/support/rig/DataModuleRig.h"

#include <QTimer>
#include <gmock/gmock.h>
#include <optional>

namespace {

using rig::DataModuleRig;
using ::testing::ElementsAre;

// Drives the data module's poll step, TimerIOTimer, against a rig that simulates the ECU link and
// records its calls, the prompts shown, the clock's sleeps and the events posted to windows. Every
// fixture test starts with message texts loaded and the ECU connected. An idle step (poll item
// 0x14100) reads the identity, five diagnostics and the status word. A live step (poll item 1
// here) reads the live block and the status word. The tests trace how an exchanged ECU, failed
// reads and reconnects change the calls made, the prompts, the ticks posted and PreviousPollItem,
// and finally check the byte counting and percentages of AddProgress.
class PollStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.dm().LoadMessageTexts();
        r.connectEcu();
    }
    // Runs after every fixture test, so a test that misuses the simulated link fails even when its
    // own expectations pass.
    void TearDown() override { EXPECT_THAT(r.sim().Violations(), ::testing::IsEmpty()); }

    // Keeps the recorded events whose lParam is 7, the tick each completed step posts; its wParam
    // carries the status word read as item 0x2ac, which the tests poke as item 0xac.
    std::vector<plat::testing::RecordedMessage> ticks()
    {
        std::vector<plat::testing::RecordedMessage> out;
        for (const auto& e : r.events())
            if (e.lParam == 7)
                out.push_back(e);
        return out;
    }
    // Message text 296 followed by " 2." is the text of both the information notice after an
    // exchange and the error box after a failed reconnect.
    QString disconnectedText() const { return rig::text(296) + QStringLiteral(" 2."); }
    // A 20-byte identity filled with 0x5a, so the next identity read differs from the one the ECU
    // connected with.
    void exchangeEcu()
    {
        std::array<std::uint8_t, 20> other{};
        other.fill(0x5a);
        r.sim().SwapIdentity(other);
    }

    DataModuleRig r;
};

TEST_F(PollStep, NotConnectedDoesNothing)
{
    // With the link closed, the step only asks IsConnected and stops: it posts no events and
    // leaves PreviousPollItem at 0.
    r.sim().Disconnect();
    r.sim().ClearCalls();
    r.dm().TimerIOTimer();
    EXPECT_THAT(r.callNames(), ElementsAre("IsConnected"));
    EXPECT_TRUE(r.events().empty());
    EXPECT_EQ(r.dm().PreviousPollItem, 0);
}

TEST_F(PollStep, IdleStepReadsIdentityDiagnosticsAndStatusWord)
{
    ASSERT_TRUE(r.sim().PokeItem(0xac, std::vector<std::int32_t>{0x1234}));
    r.dm().TimerIOTimer();
    const auto reads = r.callsOf("ReadItem");
    ASSERT_EQ(reads.size(), 7u); // identity, five diagnostic re-reads, status word
    EXPECT_EQ(reads.front().code, 0x14100);
    EXPECT_EQ(reads[1].code, 0x511d);
    EXPECT_EQ(reads.back().code, 0x2ac);
    std::vector<std::int32_t> identity;
    ASSERT_TRUE(r.sim().PeekItem(0, identity));
    EXPECT_TRUE(std::equal(identity.begin(), identity.end(), r.dm().Identity.begin()));
    // The first idle step after a connect: the identity changed, no notice.
    EXPECT_EQ(r.dm().IdentityChanged, 1);
    EXPECT_TRUE(r.prompts.shown().empty());
    const auto t = ticks();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].wParam, 0x1234u);
    EXPECT_FALSE(t[0].sent);
    EXPECT_EQ(r.dm().PreviousPollItem, 0x14100);

    r.dm().TimerIOTimer(); // same ECU again
    // Reading the same identity again clears IdentityChanged, and this step posts exactly one new
    // tick.
    EXPECT_EQ(r.dm().IdentityChanged, 0);
    EXPECT_EQ(ticks().size(), 1u);
    EXPECT_TRUE(r.sim().IsConnected());
}

TEST_F(PollStep, ExchangedEcuBetweenTwoIdleStepsDisconnectsWithOneNotice)
{
    r.dm().TimerIOTimer();
    // Drains the first step's events, so the checks below see only what the next step posted.
    ticks();
    exchangeEcu();
    r.sim().ClearCalls();
    r.dm().TimerIOTimer();

    // The exchange is caught at the identity read: the step disconnects before the diagnostics and
    // the status word, so it posts no tick and PreviousPollItem keeps 0x14100.
    EXPECT_THAT(r.callNames(), ElementsAre("IsConnected", "ReadItem", "Disconnect"));
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, disconnectedText());
    EXPECT_EQ(r.prompts.shown()[0].caption, QStringLiteral("Quorin Zelkon"));
    EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Information);
    EXPECT_TRUE(ticks().empty());
    EXPECT_EQ(r.dm().PreviousPollItem, 0x14100);
    EXPECT_FALSE(r.sim().IsConnected());
    // Later steps find the link closed.
    r.dm().TimerIOTimer();
    EXPECT_EQ(r.prompts.shown().size(), 1u);
}

TEST_F(PollStep, LiveStepBetweenIdleStepsSuppressesTheExchangeNotice)
{
    r.dm().TimerIOTimer();
    r.dm().SetPollItem(1);
    r.dm().TimerIOTimer();
    // The live step records its poll item, so the idle step that follows sees a live step before
    // it.
    EXPECT_EQ(r.dm().PreviousPollItem, 1);
    exchangeEcu();
    r.dm().SetPollItem(0x14100);
    r.dm().TimerIOTimer();
    // The changed identity is still noted, but after a live step it neither closes the link nor
    // shows a notice; each of the three steps posts its own tick.
    EXPECT_EQ(r.dm().IdentityChanged, 1);
    EXPECT_TRUE(r.prompts.shown().empty());
    EXPECT_TRUE(r.sim().IsConnected());
    EXPECT_EQ(ticks().size(), 3u);
}

TEST_F(PollStep, LiveModeAsksForTheWholeBlockEveryTime)
{
    r.dm().SetPollItem(1);
    r.sim().SetLiveFrameLength(20);
    r.dm().TimerIOTimer();
    // LiveLength follows the length each frame delivered, 20 then 50, while every request offers
    // the same capacity of 50.
    EXPECT_EQ(r.dm().LiveLength, 20);
    r.sim().SetLiveFrameLength(50);
    r.dm().TimerIOTimer();
    EXPECT_EQ(r.dm().LiveLength, 50);

    const auto blocks = r.callsOf("ReadBlock");
    ASSERT_EQ(blocks.size(), 2u);
    for (const auto& b : blocks) {
        EXPECT_EQ(b.code, 1);
        EXPECT_EQ(b.row, 50); // the capacity offered
    }
    EXPECT_TRUE(std::equal(blocks[1].out.begin(), blocks[1].out.end(), r.dm().LiveBlock.begin()));
    EXPECT_EQ(r.dm().DecodedLiveBlock().Length, 50);
    // No identity read and no diagnostics in live mode.
    const auto reads = r.callsOf("ReadItem");
    // In live mode the two item reads are the status words of the two steps.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].code, 0x2ac);
    EXPECT_EQ(ticks().size(), 2u);
}

TEST_F(PollStep, FailedReadReconnectsAndGoesOn)
{
    // A single fault on the identity read: the step reconnects once without sleeping, repeats the
    // read, goes on and posts its tick without any prompt.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x14100});
    r.dm().TimerIOTimer();
    EXPECT_THAT(r.callNames(), ::testing::IsSupersetOf({"BeginReconnect", "Connect", "EndReconnect"}));
    EXPECT_EQ(r.callsOf("Connect").size(), 1u);
    EXPECT_EQ(r.callsOf("ReadItem").front().code, 0x14100);
    EXPECT_EQ(r.callsOf("ReadItem")[1].code, 0x14100);
    EXPECT_TRUE(r.clock.sleeps().empty());
    EXPECT_TRUE(r.prompts.shown().empty());
    EXPECT_EQ(ticks().size(), 1u);
}

TEST_F(PollStep, ReconnectGivesUpAfterFourSecondsWithOneErrorBox)
{
    r.dm().TimerIOTimer();
    ticks();
    // Block reads and connects fail every time, so the live step's reconnect runs out of attempts.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    r.sim().AddFault({.op = protovyx::Op::Connect, .times = -1});
    r.dm().SetPollItem(1);
    // The timers keep firing while the box is shown: those ticks do nothing.
    std::size_t callsInBox = 0;
    r.prompts.onAsk([&](const plat::PromptRequest&) {
        const auto before = r.sim().Calls().size();
        r.dm().TimerIOTimer();
        r.dm().TimerIOTimer();
        callsInBox = r.sim().Calls().size() - before;
    });
    r.sim().ClearCalls();
    r.dm().TimerIOTimer();

    EXPECT_EQ(r.callsOf("Connect").size(), 9u); // at once, then every 500 ms up to 4000 ms
    EXPECT_EQ(r.clock.sleeps(), std::vector<std::uint32_t>(8, 500));
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, disconnectedText());
    EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Error);
    EXPECT_EQ(callsInBox, 0u);
    EXPECT_EQ(r.callNames().back(), "EndReconnect");
    EXPECT_TRUE(ticks().empty());
    // The step that gave up does not advance PreviousPollItem to 1; the completed step below does.
    EXPECT_EQ(r.dm().PreviousPollItem, 0x14100);

    // After the box the step runs again.
    r.prompts.onAsk({});
    r.sim().ClearFaults();
    r.dm().TimerIOTimer();
    EXPECT_EQ(ticks().size(), 1u);
    EXPECT_EQ(r.dm().PreviousPollItem, 1);
}

TEST(PollStepAnswer, WhetherTheStepBroughtANewLiveFrame)
{
    using protovyx::FaultSpec;
    using protovyx::Op;
    struct Case {
        const char* name;
        std::int32_t pollItem;
        std::vector<FaultSpec> faults;
        int frameLength;
        bool connected;
        bool newFrame;
        std::size_t boxes;
    };
    // Makes every block read and every connect fail, so the reconnect runs out and shows one box.
    const std::vector<FaultSpec> giveUp{{.op = Op::ReadBlock, .times = -1}, {.op = Op::Connect, .times = -1}};
    const Case cases[] = {
        {"a live read", 1, {}, 50, true, true, 0},
        {"a short frame still is one", 1, {}, 19, true, true, 0},
        {"an idle step", 0x14100, {}, 50, true, false, 0},
        {"the link closed", 1, {}, 50, false, false, 0},
        {"a read that delivered nothing", 1, {}, 0, true, false, 0},
        {"the read again after the reconnect", 1, {{.op = Op::ReadBlock}}, 50, true, true, 0},
        {"the read failing again after the reconnect", 1, {{.op = Op::ReadBlock, .times = 2}}, 50, true, false, 0},
        {"a reconnect that gave up", 1, giveUp, 50, true, false, 1},
        // The frame came; the link closes after it.
        {"a status word failing after the frame", 1, {{.op = Op::ReadItem, .code = 0x2ac}}, 50, true, true, 1},
    };
    for (const Case& c : cases) {
        DataModuleRig r;
        r.dm().LoadMessageTexts();
        r.connectEcu();
        r.dm().SetPollItem(1);
        // Each case takes a first live frame in a fresh rig, so the case's step is judged against
        // an existing block.
        ASSERT_TRUE(r.dm().TimerIOTimer()) << c.name << ": the first frame";
        const auto before = r.dm().LiveBlock;
        r.clock.advance(5000); // the engine has moved on
        r.dm().SetPollItem(c.pollItem);
        r.sim().SetLiveFrameLength(c.frameLength);
        for (const FaultSpec& f : c.faults)
            r.sim().AddFault(f);
        if (!c.connected)
            r.sim().Disconnect();
        EXPECT_EQ(r.dm().TimerIOTimer(), c.newFrame) << c.name;
        EXPECT_EQ(r.prompts.shown().size(), c.boxes) << c.name;
        // When no frame came, LiveBlock must keep the earlier frame; idle steps and zero-length
        // reads are left out of this check.
        if (!c.newFrame && c.pollItem == 1 && c.frameLength > 0) {
            EXPECT_EQ(r.dm().LiveBlock, before) << c.name << ": the block still holds the older frame";
        }
    }
}

TEST_F(PollStep, AStepInsideTheBoxOfAnotherBringsNoFrame)
{
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    r.sim().AddFault({.op = protovyx::Op::Connect, .times = -1});
    r.dm().SetPollItem(1);
    std::optional<bool> inBox;
    // The step run from inside the box comes after the faults are cleared, yet it must still
    // return false.
    r.prompts.onAsk([&](const plat::PromptRequest&) {
        r.sim().ClearFaults();
        inBox = r.dm().TimerIOTimer();
    });
    EXPECT_FALSE(r.dm().TimerIOTimer());
    ASSERT_TRUE(inBox.has_value());
    EXPECT_FALSE(*inBox);
    r.prompts.onAsk({});
    EXPECT_TRUE(r.dm().TimerIOTimer()) << "after the box the step reads again";
}

TEST_F(PollStep, StatusWordFailures)
{
    // Only "no such item": tolerated silently.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x2ac, .status = ECU_STATUS_NO_ITEM});
    ASSERT_TRUE(r.sim().PokeItem(0xac, std::vector<std::int32_t>{55}));
    r.dm().TimerIOTimer();
    auto t = ticks();
    ASSERT_EQ(t.size(), 1u);
    // A missing status word leaves the tick's wParam at 0 rather than the 55 poked into the item.
    EXPECT_EQ(t[0].wParam, 0u);
    EXPECT_TRUE(r.prompts.shown().empty());
    EXPECT_TRUE(r.sim().IsConnected());

    // A link failure closes the link and says so; the tick is still posted.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x2ac, .status = ECU_STATUS_LINK});
    // A link failure on the status word closes the link and shows an information notice, yet the
    // tick is still posted, again with 0.
    r.dm().TimerIOTimer();
    EXPECT_FALSE(r.sim().IsConnected());
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Information);
    t = ticks();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].wParam, 0u);
}

TEST_F(PollStep, IdleStepPostsDiagnosticChanges)
{
    // A nonzero fifth diagnostic element makes the idle step post an event with lParam 9 and
    // wParam 1, ahead of its tick.
    ASSERT_TRUE(r.sim().PokeItem(0x1d, std::vector<std::int32_t>{0, 0, 0, 0, 4}));
    r.dm().TimerIOTimer();
    const auto ev = r.events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].lParam, 9);
    EXPECT_EQ(ev[0].wParam, 1u);
    EXPECT_EQ(ev[1].lParam, 7);
}

TEST_F(PollStep, TheTimerRunsTheStep)
{
    // An interval of 0 and two passes of the event loop let the QTimer fire and run the step.
    r.dm().TimerIO->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ticks().empty());
}

TEST(Progress, CountsBytesAndSendsPercentagesToEveryWindow)
{
    DataModuleRig r;
    TStreamDati& d = r.dm();
    d.TransferCount = 0;
    // Each item code adds its own byte count: 0xc154 adds 12, 0x279 adds 2 and 0x24 adds 1; with
    // the last argument false nothing is broadcast.
    d.AddProgress(0xc154, d.TransferTotal, false);
    EXPECT_EQ(d.TransferCount, 12u);
    d.AddProgress(0x279, d.TransferTotal, false);
    EXPECT_EQ(d.TransferCount, 14u);
    d.AddProgress(0x24, d.TransferTotal, false);
    EXPECT_EQ(d.TransferCount, 15u);
    EXPECT_TRUE(r.windows.broadcast.empty());

    // From 1400, item 0x3011b brings the count to 1448; 1448 x 100 / 1406 is 102.98, sent as 102,
    // so the percentage is truncated and may exceed 100.
    d.TransferCount = 1400;
    d.AddProgress(0x3011b, d.TransferTotal, true); // 1448 bytes of 1406
    d.AddProgress(0x24, 0, true);                  // no total: 0 %
    ASSERT_EQ(r.windows.broadcast.size(), 2u);
    EXPECT_EQ(r.windows.broadcast[0].message, plat::WM_WAITPROGRESS);
    EXPECT_EQ(r.windows.broadcast[0].wParam, 102u);
    EXPECT_EQ(r.windows.broadcast[0].lParam, 0);
    EXPECT_EQ(r.windows.broadcast[1].wParam, 0u);
    // Delivered synchronously to the windows.
    ASSERT_FALSE(r.mainWindow.messages.empty());
    EXPECT_TRUE(r.mainWindow.messages[0].sent);
}

} // namespace
