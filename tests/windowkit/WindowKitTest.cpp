// What the windows take from the window kit: the text of a number, the
// live-polling switch, the live tick's read, the status lamps and the
// first-show guard, against the data module on the simulated ECU.
#include "tests/support/rig/DataModuleRig.h"

#include "windowkit/LivePolling.h"
#include "windowkit/LiveTick.h"
#include "windowkit/ShowOnce.h"
#include "windowkit/StatusLamps.h"
#include "windowkit/WindowText.h"

#include "datamodule/core/ItemCatalogue.h"
#include "datamodule/core/ItemCodes.h"
#include "datamodule/core/LiveFrame.h"
#include "datamodule/core/LiveLamps.h"
#include "plat/Shape.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace {

using dm::LIVE_CHANGEOVER_PENDING;
using dm::LIVE_KEY_ON;
using dm::LIVE_ON_GAS;

// ---------------------------------------------------------------------------
// Texts by number

TEST(WindowText, ANumberReadsTheLanguageLibrarysText)
{
    // The rig loads the language library by default, so Text must agree with the rig's own lookup
    // both for a number the library holds and for 800, one the program added.
    rig::DataModuleRig r;
    EXPECT_EQ(wkit::Text(452), rig::text(452));
    EXPECT_EQ(wkit::Text(800), rig::text(800)) << "a text the program added";
}

// With languageLibrary off, Text falls back to the program's built-in table, and a number in no
// table, such as 694 or -1, yields an empty QString rather than any default text.
TEST(WindowText, WithoutTheLibraryTheProgramsOwnTextsAndNothingForAMissingNumber)
{
    rig::Options options;
    options.languageLibrary = false;
    rig::DataModuleRig r(options);
    EXPECT_EQ(wkit::Text(452), QStringLiteral("ANNULLA"));
    EXPECT_EQ(wkit::Text(175), QStringLiteral("GAS"));
    // Between the table's own numbers and those the program added.
    EXPECT_EQ(wkit::Text(694), QString());
    EXPECT_EQ(wkit::Text(-1), QString());
}

TEST(WindowText, NothingWithoutADataModuleOrATranslator)
{
    rig::DataModuleRig r;
    TTranslator* translator = r.dm().Translator;
    r.dm().Translator = nullptr;
    EXPECT_EQ(wkit::Text(452), QString());
    r.dm().Translator = translator;

    // destroyModule leaves the global StreamDati null, and the ASSERT makes sure the last check
    // really runs with no data module at all.
    r.destroyModule();
    ASSERT_EQ(StreamDati, nullptr);
    EXPECT_EQ(wkit::Text(452), QString());
}

// ---------------------------------------------------------------------------
// The live-polling switch

TEST(LivePolling, EachSwitchSetsThePollItemAndWhoRunsTheStep)
{
    // Each case names a switch function, the poll item it must leave and whether TimerIO must run
    // afterwards.
    const struct {
        const char* name;
        void (*apply)(TStreamDati&);
        std::int32_t item;
        bool timerRuns;
    } cases[] = {
        {"on", wkit::LivePollingOn, dm::kLiveBlock, false},
        {"off", wkit::LivePollingOff, dm::kIdentityCode, true},
        {"idle by the window", wkit::IdlePollingByWindow, dm::kIdentityCode, false},
    };
    rig::DataModuleRig r;
    TStreamDati& d = r.dm();
    for (const auto& c : cases) {
        // From either state of the timer.
        for (bool running : {false, true}) {
            // An arbitrary poll item is set first, so each case proves its function writes the
            // item instead of keeping the previous case's value.
            d.SetPollItem(0x1234);
            // Both starting timer states are tried, so timerRuns shows what the function sets, not
            // what it inherited.
            running ? d.TimerIO->start() : d.TimerIO->stop();
            c.apply(d);
            EXPECT_EQ(d.PollItem, c.item) << c.name;
            EXPECT_EQ(d.TimerIO->isActive(), c.timerRuns) << c.name << " from running " << running;
        }
    }
}

TEST(LivePolling, OffGivesBackTheIdleWatchAfterALiveWindow)
{
    rig::DataModuleRig r;
    TStreamDati& d = r.dm();
    wkit::LivePollingOff(d);
    const int interval = d.TimerIO->interval();

    wkit::LivePollingOn(d);
    EXPECT_EQ(d.PollItem, dm::kLiveBlock);
    EXPECT_FALSE(d.TimerIO->isActive());
    // IdlePollingByWindow leaves the timer stopped, so Off must start it again itself rather than
    // find it running.
    wkit::IdlePollingByWindow(d); // the diagnostics window opened over it
    wkit::LivePollingOff(d);

    EXPECT_EQ(d.PollItem, dm::kIdentityCode);
    EXPECT_TRUE(d.TimerIO->isActive());
    EXPECT_EQ(d.TimerIO->interval(), interval);
}

TEST(LivePolling, WithoutTheTimerOnlyThePollItemChanges)
{
    rig::DataModuleRig r;
    TStreamDati& d = r.dm();
    QTimer* timer = d.TimerIO;
    d.TimerIO = nullptr;
    wkit::LivePollingOn(d);
    EXPECT_EQ(d.PollItem, dm::kLiveBlock);
    wkit::LivePollingOff(d);
    EXPECT_EQ(d.PollItem, dm::kIdentityCode);
    d.TimerIO = timer;
}

// ---------------------------------------------------------------------------
// The live tick's read

class LiveTickRead : public ::testing::Test {
protected:
    // The ECU is connected with live polling on, and a separate 20 ms timer is started; the tests
    // pass this timer to RunPollStep and LiveTick to watch when the step stops and restarts it.
    LiveTickRead()
    {
        r.dm().LoadMessageTexts();
        r.connectEcu();
        wkit::LivePollingOn(r.dm());
        timer.setInterval(20);
        timer.start();
    }

    // The frame the ECU sends from now on: rpm, the second bank's lambda
    // byte, the length that arrives.
    void ecuSends(std::uint16_t rpm, std::uint8_t lambda2, int length)
    {
        // The frame is zero apart from rpm, little-endian in bytes 0 and 1, and the second bank's
        // byte at 21; 2480 is 0x09B0, giving f[0] = 0xB0 and f[1] = 0x09.
        std::array<std::uint8_t, 50> f{};
        f[0] = static_cast<std::uint8_t>(rpm & 0xFF);
        f[1] = static_cast<std::uint8_t>(rpm >> 8);
        f[21] = lambda2;
        r.sim().SetLiveFrame(f);
        // A length below 50 makes the ECU send a short frame, as the second-bank cases do with 19.
        r.sim().SetLiveFrameLength(length);
    }

    rig::DataModuleRig r;
    QTimer timer;
    QObject window;
};

TEST_F(LiveTickRead, TheTimerIsStoppedForTheStepAndStartedAfterItOrByTheWindow)
{
    // The reconnect's waits see the timer stopped.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock});
    // One failed block read, then two failed connects: the test expects exactly two waits, each
    // seeing the timer stopped.
    r.sim().AddFault({.op = protovyx::Op::Connect, .times = 2});
    std::vector<bool> runningInWaits;
    r.clock.onSleep([&](std::uint32_t) { runningInWaits.push_back(timer.isActive()); });
    // AfterRead leaves the timer running again with its 20 ms interval unchanged.
    EXPECT_TRUE(wkit::RunPollStep(r.dm(), &window, &timer, wkit::TimerRestart::AfterRead));
    EXPECT_EQ(runningInWaits, std::vector<bool>(2, false));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 20);

    EXPECT_TRUE(wkit::RunPollStep(r.dm(), &window, &timer, wkit::TimerRestart::ByWindow));
    EXPECT_FALSE(timer.isActive()) << "the window starts it at the end of its tick";

    // The diagnostics window's idle poll: the step runs, no frame.
    wkit::IdlePollingByWindow(r.dm());
    r.sim().ClearCalls();
    // Under idle polling the step reads the identity item rather than the live block, so it
    // returns false: no frame came.
    EXPECT_FALSE(wkit::RunPollStep(r.dm(), &window, &timer, wkit::TimerRestart::AfterRead));
    EXPECT_EQ(r.callsOf("ReadItem").front().code, dm::kIdentityCode);
}

TEST_F(LiveTickRead, OnlyANewFrameIsDecodedAndTheTurnSaysSo)
{
    wkit::LiveTick tick(wkit::TimerRestart::AfterRead, wkit::SecondBank::WhenCarried);
    dm::TLiveValues values;
    ecuSends(2480, 102, 50);
    // A whole frame with byte 102 gives Lambda2 2.0 under WhenCarried, and the first frame is
    // reported as FirstFrame.
    EXPECT_EQ(tick.Read(r.dm(), &window, &timer, values), dm::TReadingsTurn::FirstFrame);
    EXPECT_TRUE(tick.Current());
    EXPECT_EQ(values.Rpm, 2480u);
    EXPECT_DOUBLE_EQ(values.Lambda2, 2.0);

    // Every frame read fails while the reconnect works: the block still
    // holds the last frame, and none of it is taken as new.
    ecuSends(3000, 51, 50);
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    // Rpm is set to 1 as a marker: a tick that brings no frame must leave it untouched.
    values.Rpm = 1;
    // The turn reports the loss once, as WentStale, and StillStale on every later failing tick.
    EXPECT_EQ(tick.Read(r.dm(), &window, &timer, values), dm::TReadingsTurn::WentStale);
    EXPECT_EQ(tick.Read(r.dm(), &window, &timer, values), dm::TReadingsTurn::StillStale);
    EXPECT_FALSE(tick.Current());
    EXPECT_EQ(values.Rpm, 1u) << "a tick without a frame leaves the values alone";
    EXPECT_EQ(r.dm().DecodedLiveBlock().Rpm, 2480) << "the older frame the block still holds";

    r.sim().ClearFaults();
    // Once reads work again the turn is FrameBack, the new frame's 3000 rpm is taken, and
    // AfterRead has restarted the timer.
    EXPECT_EQ(tick.Read(r.dm(), &window, &timer, values), dm::TReadingsTurn::FrameBack);
    EXPECT_EQ(values.Rpm, 3000u);
    EXPECT_TRUE(timer.isActive());
}

TEST_F(LiveTickRead, TheSecondBankComesAsEachWindowTakesIt)
{
    constexpr std::int32_t kOneProbeBit = 0x4; // of item 0x2303: no second probe
    // WhenCarried depends on the frame's length alone, even with a second probe present;
    // WhenSecondProbe depends on the flag alone. Lambda2 starts at 0.5, so 0.5 means the bank was
    // skipped and 2.0 means it was taken.
    const struct {
        const char* name;
        wkit::SecondBank bank;
        bool secondProbe;
        int length;
        double lambda2;
    } cases[] = {
        {"carried by a whole frame", wkit::SecondBank::WhenCarried, false, 50, 2.0},
        {"not carried by a short frame", wkit::SecondBank::WhenCarried, true, 19, 0.5},
        {"the ECU's second probe", wkit::SecondBank::WhenSecondProbe, true, 50, 2.0},
        {"no second probe", wkit::SecondBank::WhenSecondProbe, false, 50, 0.5},
    };
    for (const auto& c : cases) {
        std::int32_t& flags = r.dm().Item(dm::kFlag12Code)[0];
        // Only the one bit is cleared or set, so the item's other flags stay as the rig loaded
        // them; the ASSERT checks that HasSecondaSonda agrees before the read.
        flags = c.secondProbe ? (flags & ~kOneProbeBit) : (flags | kOneProbeBit);
        ASSERT_EQ(r.dm().HasSecondaSonda(), c.secondProbe);
        wkit::LiveTick tick(wkit::TimerRestart::ByWindow, c.bank);
        dm::TLiveValues values;
        values.Lambda2 = 0.5;
        ecuSends(900, 102, c.length);
        // Every case must bring a frame, so an outcome of 0.5 comes from the bank rule and not
        // from a failed read.
        ASSERT_TRUE(dm::BroughtFrame(tick.Read(r.dm(), &window, &timer, values))) << c.name;
        EXPECT_DOUBLE_EQ(values.Lambda2, c.lambda2) << c.name;
        EXPECT_EQ(values.Rpm, 900u) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Status lamps

class Lamps : public ::testing::Test {
protected:
    using Array = std::array<bool, 5>;

    // The factory makes each lamp a Shape child of the window and records the reserve one's name.
    // The window is shown because isVisible is true only while the parent is visible too.
    void SetUp() override
    {
        window.resize(200, 100);
        lamps.MakeLevelLamps([this](const char* name, bool reserve) {
            auto* s = new plat::Shape(&window);
            s->setObjectName(QLatin1String(name));
            if (reserve)
                reserves << QLatin1String(name);
            return s;
        });
        window.show();
    }

    // The level sender: its type byte (bit 7: descending thresholds) and the
    // four thresholds as the ECU stores them.
    void sender(std::int32_t type, const std::array<std::int32_t, 4>& stored)
    {
        *r.dm().Item(kSenderType) = type;
        for (std::size_t i = 0; i < stored.size(); ++i)
            r.dm().Item(kSenderThresholds)[i] = stored[i];
    }

    // shown lists the visibility of the five lamps in Level order, index 0 being the reserve lamp.
    Array shown() const
    {
        Array a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = lamps.Level(i)->isVisible();
        return a;
    }

    static constexpr std::int32_t kSenderType = 0x24;
    static constexpr std::int32_t kSenderThresholds = 0x4125;
    // Key on and on gas together is the state in which level lamps may light at all.
    static constexpr std::int32_t kKeyOnGas = LIVE_KEY_ON | LIVE_ON_GAS;

    rig::DataModuleRig r;
    QWidget window;
    wkit::StatusLamps lamps;
    QStringList reserves; // the lamps made as the reserve lamp
};

TEST_F(Lamps, TheFiveLevelLampsAreMadeHiddenInTheOrderOfTheLevelRule)
{
    EXPECT_EQ(reserves, QStringList{QStringLiteral("ShapeRiserva")});
    for (std::size_t i = 0; i < wkit::StatusLamps::kLevelNames.size(); ++i) {
        EXPECT_EQ(lamps.Level(i)->objectName(), QLatin1String(wkit::StatusLamps::kLevelNames[i]));
        EXPECT_FALSE(lamps.Level(i)->isVisible()) << i;
    }
    EXPECT_EQ(lamps.Level(0)->objectName(), QStringLiteral("ShapeRiserva"));
}

TEST_F(Lamps, LevelLampsFollowTheStoredThresholdsAndTheSendersDirection)
{
    // Type 129 has bit 7 (0x80) set and so is descending; its stored 56, 115, 162 and 216 compare
    // as 199, 140, 93 and 39.
    const struct {
        const char* sender;
        std::int32_t type;
        std::array<std::int32_t, 4> stored;
        // What the thresholds are as the windows compare (255 - stored for a
        // descending sender).
        std::array<std::int32_t, 4> thresholds;
    } senders[] = {
        {"rising", 2, {40, 90, 140, 190}, {40, 90, 140, 190}},
        {"descending", 129, {56, 115, 162, 216}, {199, 140, 93, 39}},
    };
    for (const auto& s : senders) {
        sender(s.type, s.stored);
        ASSERT_EQ(dm::StoredLevelThresholds(r.dm()), s.thresholds) << s.sender;
        // Below, on and above each threshold, and back down: lamps that were
        // lit go dark again.
        std::vector<std::int32_t> levels;
        // Each threshold is tried one below, on and one above, then 0, 255 and 0 again, so lit
        // lamps must go dark.
        for (std::int32_t t : s.thresholds)
            levels.insert(levels.end(), {t - 1, t, t + 1});
        levels.insert(levels.end(), {0, 255, 0});
        for (std::int32_t level : levels) {
            lamps.ShowLevel(r.dm(), kKeyOnGas, level);
            // The expected lamps come from dm::LevelLamps given the same flags, level, thresholds
            // and direction bit.
            EXPECT_EQ(shown(), dm::LevelLamps(kKeyOnGas, level, s.thresholds, (s.type & 0x80) != 0))
                << s.sender << " level " << level;
        }
    }

    // Two of them spelled out: the second quarter's threshold reached.
    sender(2, {40, 90, 140, 190});
    lamps.ShowLevel(r.dm(), kKeyOnGas, 90);
    // A rising sender at exactly 90 lights lamps 1 and 2.
    EXPECT_EQ(shown(), (Array{false, true, true, false, false}));
    sender(129, {56, 115, 162, 216});
    lamps.ShowLevel(r.dm(), kKeyOnGas, 199);
    // A descending sender at 199, its first compared threshold, lights only lamp 1.
    EXPECT_EQ(shown(), (Array{false, true, false, false, false}));
}

TEST_F(Lamps, AllDarkUnlessTheKeyIsOnAndTheEngineOnGas)
{
    sender(2, {40, 90, 140, 190});
    lamps.ShowLevel(r.dm(), kKeyOnGas, 200);
    // Above every rising threshold all four level lamps light, while the reserve lamp stays dark.
    ASSERT_EQ(shown(), (Array{false, true, true, true, true}));
    for (std::int32_t flags :
         std::initializer_list<std::int32_t>{0, LIVE_KEY_ON, LIVE_ON_GAS | LIVE_CHANGEOVER_PENDING}) {
        lamps.ShowLevel(r.dm(), flags, 200);
        EXPECT_EQ(shown(), Array{}) << flags;
    }
    // Key on with a changeover pending lights the lamps as on gas does, even without the on-gas
    // flag.
    lamps.ShowLevel(r.dm(), LIVE_KEY_ON | LIVE_CHANGEOVER_PENDING, 200);
    EXPECT_EQ(shown(), (Array{false, true, true, true, true})) << "going over to gas";
}

TEST_F(Lamps, TheDiagnosisLampShowsWhatTheWindowsRuleSays)
{
    auto* on = new QWidget(&window);
    auto* off = new QWidget(&window);
    bool lit = false;
    TStreamDati* asked = nullptr;
    // The rule records which module it was asked about and returns whatever lit holds at that
    // moment.
    lamps.SetDiagnosisLamp(on, off, [&](TStreamDati& d) {
        asked = &d;
        return lit;
    });
    // Alternating values make each check follow the opposite state, so a lamp that failed to
    // switch would show.
    for (bool value : {true, false, true}) {
        lit = value;
        EXPECT_EQ(lamps.ShowDiagnosis(r.dm()), value);
        EXPECT_EQ(asked, &r.dm());
        EXPECT_EQ(on->isVisible(), value);
        EXPECT_EQ(off->isVisible(), !value);
    }

    // Without a dark lamp, and without a rule: dark.
    lamps.SetDiagnosisLamp(on, nullptr, [](TStreamDati&) { return false; });
    EXPECT_FALSE(lamps.ShowDiagnosis(r.dm()));
    EXPECT_FALSE(on->isVisible());
    // An empty rule counts as dark: the lit lamp is hidden and the dark lamp shown.
    lamps.SetDiagnosisLamp(on, off, {});
    EXPECT_FALSE(lamps.ShowDiagnosis(r.dm()));
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(off->isVisible());
}

// ---------------------------------------------------------------------------
// The first-show guard

// A window that does its first show's work under the guard, as the main
// window and the diagnostics window do.
class OnceWindow : public QWidget {
public:
    wkit::ShowOnce once;
    int firstShows = 0;
    int shows = 0;

protected:
    // The base showEvent runs first; First is asked on every show, and only its first true result
    // counts.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        ++shows;
        if (once.First())
            ++firstShows;
    }
};

TEST(ShowOnce, TheFirstShowsWorkRunsOnceWhateverShowsFollow)
{
    OnceWindow w;
    EXPECT_FALSE(w.once.Done());
    w.show();
    EXPECT_TRUE(w.once.Done());
    w.hide();
    w.show();
    w.hide();
    // showMaximized is the third show, yet firstShows stays at 1.
    w.showMaximized();
    EXPECT_EQ(w.shows, 3);
    EXPECT_EQ(w.firstShows, 1);
    EXPECT_FALSE(w.once.First()) << "a later activation is no first";
}

TEST(ShowOnce, AFirstTakenBeforeTheShowLeavesNothingForIt)
{
    // The file-list dialogs activate from the test or the modal show, then
    // from the queued call of the show: the second finds the work done.
    OnceWindow w;
    // Taking First before the window is shown uses it up, so the show itself counts but finds no
    // first-show work left.
    ASSERT_TRUE(w.once.First());
    w.show();
    EXPECT_EQ(w.shows, 1);
    EXPECT_EQ(w.firstShows, 0);
}

} // namespace
