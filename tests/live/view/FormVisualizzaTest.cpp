// The live view against the data module on the simulated ECU, with fake
// dialogs, scripted message boxes and virtual time. Ticks are driven by
// calling the tick handler.
#include "live/view/FormVisualizza.h"
#include "datamodule/core/ItemCatalogue.h"
#include "live/diagnostics/FormDiagnosi.h"
#include "live/view/VisualizzaPlacements.h"
#include "tests/support/rig/DataModuleRig.h"
#include "tests/support/PlacementCheck.h"

#include "live/acquisition/AcquisitionReader.h"
#include "live/acquisition/AcquisitionRecorder.h"
#include "plat/PictureButton.h"
#include "plat/ProgramFolder.h"
#include "plat/Shape.h"
#include "plat/testing/DesktopFakes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <map>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture shared by every test: it owns the data module rig (simulated ECU, virtual clock,
// scripted prompts), the scripted file dialogs and a temporary program folder. Tests never rely on
// the real timers firing; they call the view's handlers such as TimerTimer directly.
class FormVisualizzaTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so desktop_ comes after r, dialogs and folder and is
    // destroyed first; it is handed the dialogs object for the whole test.
    FormVisualizzaTest() : desktop_({&dialogs, nullptr, nullptr})
    {
        // Points the program folder at the temporary directory so that the view's save dialog and
        // recordings land there and vanish with it.
        plat::SetProgramFolder(folder.path());
        // The view's save dialog starts in this subfolder, as the first test checks.
        QDir(folder.path()).mkdir(QStringLiteral("Acquisition"));
    }
    ~FormVisualizzaTest() override
    {
        // Clears the static graph opener so that a lambda set by a test, which captures that
        // test's locals, cannot be called after the test ends.
        TFormVisualizza::GraphWindowOpener() = nullptr;
        // Clears the program folder before the temporary directory is removed.
        plat::SetProgramFolder(QString());
    }

    // The optional flag is handed to the view as its owner's record of extra injection, so it can
    // outlive one window and be read by the next.
    std::unique_ptr<TFormVisualizza> open(bool* seen = nullptr)
    {
        // Built without a parent and with the temporary folder as its base.
        auto w = std::make_unique<TFormVisualizza>(nullptr, seen, folder.path());
        // FormShow is what takes over polling and starts the timers; tests that need the window on
        // screen also call show() themselves.
        w->FormShow();
        return w;
    }

    // The live frame the ECU sends from now on: the status at byte 11, the
    // other bytes given, the length that arrives.
    void frame(std::uint8_t status, int length = 50, std::initializer_list<std::pair<int, std::uint8_t>> bytes = {})
    {
        // Connects on first use, so the frame is what the next tick reads.
        if (!r.sim().IsConnected())
            r.connectEcu();
        // Every byte not given stays zero.
        std::array<std::uint8_t, 50> f{};
        f[11] = status;
        for (auto [at, value] : bytes)
            f[static_cast<std::size_t>(at)] = value;
        // The frame and its length are set separately; a length below 50 cuts off the later bytes,
        // as the second-bank test does with 19.
        r.sim().SetLiveFrame(f);
        r.sim().SetLiveFrameLength(length);
    }

    // Tests the widget's own hidden flag rather than isVisible(), so it works on child widgets of
    // a window that was never put on screen.
    static bool shown(const QWidget* w) { return !w->isHidden(); }

    // Collects, in call order, the first input word of each recorded call whose low 16 bits of
    // code are 0x2303 and whose name begins with Write; rfind with position 0 is the prefix test.
    std::vector<std::int32_t> optionWrites()
    {
        std::vector<std::int32_t> words;
        for (const auto& c : r.sim().Calls())
            if ((c.code & 0xFFFF) == 0x2303 && c.name.rfind("Write", 0) == 0 && !c.in.empty())
                words.push_back(c.in[0]);
        return words;
    }

    // Full path of a file directly in the temporary folder.
    QString acquisition(const char* name) const { return QDir(folder.path()).filePath(QLatin1String(name)); }

    // Rig with the data module, the simulated ECU and its call log, the virtual clock and the
    // scripted message boxes.
    rig::DataModuleRig r;
    // Answers file dialogs from names given by script() and records each dialog shown.
    plat::testing::FakeFileDialogs dialogs;
    QTemporaryDir folder;

private:
    plat::ScopedDesktop desktop_;
};

TEST_F(FormVisualizzaTest, OpeningTakesOverThePollingAndClosingGivesItBack)
{
    // Started first so that the test can see the view stop it.
    r.dm().TimerIO->start();
    auto w = open();
    EXPECT_EQ(r.dm().PollItem, dm::kLiveBlock);
    EXPECT_FALSE(r.dm().TimerIO->isActive());
    EXPECT_TRUE(w->Timer->isActive());
    EXPECT_EQ(w->Timer->interval(), 20);
    EXPECT_TRUE(w->TimerRedraw->isActive());
    EXPECT_EQ(w->TimerRedraw->interval(), 1000);
    // Minus one means no status has been seen yet, before the first tick.
    EXPECT_EQ(w->PreviousStatus(), -1);
    EXPECT_TRUE(w->RedrawPending());
    EXPECT_EQ(w->LabelExit->text(), rig::text(410));
    EXPECT_EQ(w->LabelExit->palette().color(QPalette::WindowText), QColor(Qt::white)); // on the red button
    EXPECT_EQ(w->SaveDialogDrt.Filter, rig::text(477) + QStringLiteral("|*.txt"));
    EXPECT_EQ(w->SaveDialogDrt.InitialDir, acquisition("Acquisition"));

    // 27 is the Escape key code; the handler reports it handled and closes the window with a
    // cancel result.
    EXPECT_TRUE(w->FormKeyPress(27));
    EXPECT_EQ(w->result(), TFormVisualizza::mrCancel);
    // Closing hands polling back: the data module returns to its identity item and its own timer
    // runs again.
    EXPECT_EQ(r.dm().PollItem, dm::kIdentityCode);
    EXPECT_TRUE(r.dm().TimerIO->isActive());
    EXPECT_FALSE(w->Timer->isActive());
}

TEST_F(FormVisualizzaTest, EveryControlStandsAtItsTableEntryScaledToTheScreen)
{
    const auto w = open();
    rig::ExpectPlacedFromTable(*w, visualizza::kPlacements);
}

TEST_F(FormVisualizzaTest, TheFuelLampsNameTheirFuelInTheWindowsTexts)
{
    auto w = open();
    // Each lamp is paired with the text number its caption should show.
    const std::pair<plat::PictureButton*, int> lamps[] = {
        {w->ImageGasOn, 175}, {w->ImageGasOff, 175}, {w->ImageBenzinaOn, 750}, {w->ImageBenzinaOff, 750}};
    for (const auto& [lamp, text] : lamps) {
        SCOPED_TRACE(lamp->objectName().toStdString());
        const auto* caption = lamp->findChild<QLabel*>();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), rig::text(text));
        // Whole on its lamp, in a readable size.
        EXPECT_EQ(caption->geometry(), lamp->pictureRect());
        EXPECT_LT(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
        EXPECT_GE(caption->font().pixelSize(), 8);
    }
}

TEST_F(FormVisualizzaTest, EveryBarStaysInsideItsPanelsOutline)
{
    // Cold (probes without signal) and warmed up on gas.
    r.connectEcu();
    auto w = open();
    const std::pair<plat::Shape*, QFrame*> bars[] = {
        {w->ShapeLambda, w->PanelLambda}, {w->ShapeLambda2, w->PanelLambda2}, {w->ShapePressione, w->PanelPressione},
        {w->ShapeMap, w->PanelMap},       {w->ShapeInjGas, w->PanelInjGas},   {w->ShapeInjBenzina, w->PanelInjBenzina},
    };
    // Two passes: zero ms gives the cold engine with probes without signal, 70000 ms of virtual
    // time gives the warmed engine on gas.
    for (int sleep : {0, 70000}) {
        r.clock.sleep(sleep);
        w->TimerTimer();
        int drawn = 0;
        for (const auto& [bar, panel] : bars) {
            SCOPED_TRACE(bar->objectName().toStdString());
            ASSERT_GE(panel->frameWidth(), 1);
            // A zero-width bar is allowed anywhere, since an empty rectangle need not count as
            // contained.
            EXPECT_TRUE(panel->contentsRect().contains(bar->geometry()) || bar->width() == 0)
                << "bar " << bar->geometry().x() << "," << bar->geometry().width() << " in "
                << panel->contentsRect().x() << "," << panel->contentsRect().width();
            // Bars grow from the inner left edge of their panel's frame.
            EXPECT_EQ(bar->geometry().left(), panel->contentsRect().left());
            drawn += bar->width() > 0;
        }
        // At least one of the six bars must be drawn in each pass, so the check is not met by all
        // bars being empty.
        EXPECT_GT(drawn, 0) << "after " << sleep << " ms";
    }
}

TEST_F(FormVisualizzaTest, OneTickShowsTheEngineModel)
{
    r.connectEcu();
    r.clock.sleep(70000); // warmed up: on gas
    // The temperature tables are built before opening so that the raw byte 12 converts the same
    // way here as in the view.
    r.dm().BuildTempMotoreTable(false);
    r.dm().BuildTemperaturaGasTable(*r.dm().Item(0x86));
    auto w = open();
    // Clears the log so that the one ReadBlock counted below is this tick's.
    r.sim().ClearCalls();
    w->TimerTimer();

    const auto reads = r.callsOf("ReadBlock");
    ASSERT_EQ(reads.size(), 1u);
    const auto& b = reads[0].out;
    ASSERT_GE(b.size(), 20u);
    // Little-endian speed from bytes 0 and 1: 0xB0 and 0x09 give 0x09B0, 2480 rpm.
    const int rpm = b[0] | (b[1] << 8);
    EXPECT_GT(rpm, 800);
    EXPECT_EQ(w->Values().Rpm, rpm);
    // The label rounds down to tens: 2487 shows as 2480.
    EXPECT_EQ(w->LabelGiri->text(), QString::number(rpm / 10 * 10));
    EXPECT_EQ(w->Values().StatusFlags, b[11]);
    EXPECT_DOUBLE_EQ(w->Values().ReducerTemp, static_cast<double>(r.dm().TempMotoreFromRaw(b[12])));
    // Text 91 is what a missing reading shows, so these readouts must hold values.
    EXPECT_NE(w->LabTempRid->text(), rig::text(91));
    EXPECT_NE(w->LabPressione->text(), rig::text(91));
    EXPECT_GT(w->ShapePressione->width(), 0);
    EXPECT_GT(w->ShapeInjBenzina->width(), 0);
    EXPECT_TRUE(shown(w->ImageGasOn));
    EXPECT_TRUE(shown(w->ImageBenzinaOff));
    EXPECT_FALSE(shown(w->ImageBenzinaOn));
    EXPECT_TRUE(shown(w->ImageKeyOn));
    EXPECT_FALSE(shown(w->ImageKeyOff));
    EXPECT_FALSE(shown(w->ImageRidGray));
    EXPECT_FALSE(w->RedrawPending());
    EXPECT_TRUE(w->Timer->isActive());
    EXPECT_EQ(w->TickCount(), 1);
    // The needles stand at this tick's values.
    EXPECT_EQ(w->NeedleAt(qz::live::TGaugeDial::EngineSpeed), rpm);
    EXPECT_EQ(w->NeedleAt(qz::live::TGaugeDial::ReducerTemp), dm::TruncToInt(w->Values().ReducerTemp));
    // The injector dial's needle follows the percentage the view computes, not a raw frame byte.
    EXPECT_EQ(w->NeedleAt(qz::live::TGaugeDial::InjectorSize), w->InjectorPercent());
    EXPECT_TRUE(r.sim().Violations().empty());
}

// What the screen shows of the window: its backing store, with every
// partial repaint in it (a fresh render would hide a needle left behind).
QImage onScreen(QWidget* w)
{
    // Lets pending paint events run first so that the grab holds every partial repaint so far.
    QCoreApplication::processEvents();
    // RGB32 makes pixel comparisons independent of the format the grab returns.
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(FormVisualizzaTest, AMinuteOfSweepingNeedlesLeavesTheDialsIntact)
{
    // Half a minute of warming up (the temperatures climb), then the drive
    // cycle (the engine speed sweeps).
    r.sim().SetProfile("warmup=30");
    // The simulated ECU is put on the port that the chosen profile names before connecting.
    r.sim().SetComPort(r.sim().CurrentProfile().port);
    r.connectEcu();
    r.dm().BuildTempMotoreTable(false);
    r.dm().BuildTemperaturaGasTable(*r.dm().Item(0x86));
    auto w = open();
    // The window must be on screen for its backing store to be grabbed.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QImage before = onScreen(w.get());

    using qz::live::TGaugeDial;
    const TGaugeDial dials[] = {TGaugeDial::EngineSpeed, TGaugeDial::ReducerTemp, TGaugeDial::GasTemp};
    std::map<TGaugeDial, std::pair<int, int>> swept;
    // 3000 ticks of 20 ms make a minute of virtual time.
    for (int i = 0; i < 3000; ++i) {
        r.clock.advance(20);
        // Every 50 ticks, one second of virtual time, the once-a-second full redraw is called by
        // hand.
        if (i % 50 == 0)
            w->TimerRedrawTimer();
        w->TimerTimer();
        // Each tick restarts the real timer; stopping it keeps it from firing during
        // processEvents, so only this loop drives ticks.
        w->Timer->stop();
        QCoreApplication::processEvents();
        for (TGaugeDial d : dials) {
            // A dial without a needle counts as zero in the sweep.
            const int v = w->NeedleAt(d).value_or(0);
            // The first value seeds both the minimum and the maximum of each dial.
            auto [it, fresh] = swept.try_emplace(d, v, v);
            it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
        }
    }
    // Proves the needles really moved: more than 1500 rpm and 30 degrees of sweep, so an unchanged
    // picture is not a pass by standing still.
    EXPECT_GT(swept[TGaugeDial::EngineSpeed].second - swept[TGaugeDial::EngineSpeed].first, 1500);
    EXPECT_GT(swept[TGaugeDial::ReducerTemp].second - swept[TGaugeDial::ReducerTemp].first, 30);
    const QImage after = onScreen(w.get());
    ASSERT_EQ(after.size(), before.size());

    // Every pixel of each dial picture is as it was, but where the needle
    // and its hub stand now and under the readouts drawn over the dials.
    const qz::live::TGaugeLayout layout{w->ImageGiri->geometry(), w->ImageTempRid->geometry(),
                                        w->ImageTempGas->geometry(), w->ImageIniettori->geometry()};
    // Readouts drawn over the dials change every tick and are left out of the comparison.
    QRegion changing;
    for (QWidget* readout : std::initializer_list<QWidget*>{w->LabelGiri, w->LabTempRid, w->LabTempGas, w->ImageRidGray,
                                                          w->LabelTempRid, w->LabelTempGas})
        changing += readout->geometry();
    for (TGaugeDial d : dials) {
        SCOPED_TRACE(static_cast<int>(d));
        const QRect face = d == TGaugeDial::EngineSpeed ? layout.Giri : d == TGaugeDial::ReducerTemp ? layout.TempRid : layout.TempGas;
        // Pixels allowed to differ: the readouts plus where the needle stands at the last value.
        const QRegion now = changing + qz::live::GaugeNeedleArea(layout, d, *w->NeedleAt(d));
        int damaged = 0;
        // Counts pixels of the face that changed outside the allowed region; any such pixel is a
        // needle trace left behind.
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x)
                if (!now.contains(QPoint(x, y)) && after.pixel(x, y) != before.pixel(x, y))
                    ++damaged;
        EXPECT_EQ(damaged, 0);
    }
    w->done(TFormVisualizza::mrCancel);
}

TEST_F(FormVisualizzaTest, TemperatureCaptionsStandClearOfTheirScales)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The Italian and English captions: every pixel of their text lies on
    // the dial's blank face, none on a scale mark or the frame.
    const struct {
        QLabel* caption;
        QWidget* dial;
        const char* text;
    } cases[] = {
        {w->LabelTempRid, w->ImageTempRid, "T rid \u00b0C"},
        {w->LabelTempRid, w->ImageTempRid, "Red. T \u00b0C"},
        {w->LabelTempGas, w->ImageTempGas, "T gas \u00b0C"},
        {w->LabelTempGas, w->ImageTempGas, "Gas T \u00b0C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each caption is set to each language's text in turn and compared with the same window
        // with it hidden.
        c.caption->setText(QString::fromUtf8(c.text));
        const QImage with = onScreen(w.get());
        c.caption->hide();
        const QImage face = onScreen(w.get());
        c.caption->show();
        int inked = 0;
        int onMarks = 0;
        const QRect area = c.caption->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (with.pixel(x, y) != face.pixel(x, y)) {
                    ++inked;
                    // An inked pixel counts against the caption when the blank face under it is
                    // darker than grey 235 (a mark or the frame) or lies outside the dial.
                    onMarks += qGray(face.pixel(x, y)) < 235 || !c.dial->geometry().contains(x, y);
                }
        // More than 20 inked pixels proves the text was actually drawn and the zero count below
        // means something.
        EXPECT_GT(inked, 20);
        EXPECT_EQ(onMarks, 0);
    }
    w->done(TFormVisualizza::mrCancel);
}

// The area that the widgets of a window paint.
class PaintedArea : public QObject {
public:
    // Filters events for the whole application so that paint events of every child widget are
    // seen; the destructor removes it, so a scope bounds what is measured.
    explicit PaintedArea(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    QRegion region;  // in window coordinates
    QStringList widgets;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == window_ || window_->isAncestorOf(w)) {
                // Paint regions come in the widget's own coordinates and are moved into the
                // window's so that they add up.
                region += static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(window_, QPoint(0, 0)));
                widgets << w->objectName();
            }
        }
        // Returning false lets every event reach its widget unchanged.
        return false;
    }

private:
    QWidget* window_;
};

// Sums the areas of the region's rectangles, which do not overlap; 64-bit so a large window cannot
// overflow.
qint64 pixels(const QRegion& region)
{
    qint64 n = 0;
    for (const QRect& r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

TEST_F(FormVisualizzaTest, ATickRepaintsOnlyWhatChanged)
{
    r.sim().SetProfile("warmup=5");
    r.sim().SetComPort(r.sim().CurrentProfile().port);
    r.connectEcu();
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Advances virtual time, runs one tick and stops the restarted real timer so that no tick runs
    // unasked.
    auto tick = [&](int ms) {
        r.clock.advance(ms);
        w->TimerTimer();
        w->Timer->stop();
    };
    // The once-a-second full redraw runs on the wall clock: kept out of the
    // ticks measured here (a slow run would let it in).
    w->TimerRedraw->stop();
    // 400 ticks of 20 ms are 8 s, past the 5 s warm-up of the profile.
    for (int i = 0; i < 400; ++i)  // warm, on gas, driving
        tick(20);
    QCoreApplication::processEvents();

    {
        // The same frame again: nothing to repaint.
        PaintedArea painted(w.get());
        // No time passes, so the frame is the same as the last one.
        tick(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(painted.region.isEmpty()) << painted.widgets.join(QLatin1Char(' ')).toStdString();
    }
    {
        // A tick of driving: the needles' old and new places and the
        // readouts that changed, a small part of the window.
        PaintedArea painted(w.get());
        tick(20);
        QCoreApplication::processEvents();
        EXPECT_FALSE(painted.region.isEmpty());
        // The whole tick repaints under a fifth of the window's area.
        EXPECT_LT(pixels(painted.region), qint64(w->width()) * w->height() / 5);
        const QRegion dial(w->ImageGiri->geometry());
        // The speed dial is repainted only in part, and under half of it.
        EXPECT_NE(painted.region.intersected(dial), dial) << "not the whole dial";
        EXPECT_LT(pixels(painted.region.intersected(dial)), pixels(dial) / 2);
    }
    w->done(TFormVisualizza::mrCancel);
}

TEST_F(FormVisualizzaTest, IndicatorsFollowChangesFromTheAllSetStart)
{
    auto w = open();
    struct Step {
        std::uint8_t status;
        bool cutoff, extra;
        QColor extraColour;
    };
    const QColor green(0, 255, 0), yellow(255, 255, 0);
    // Cut-off already on at opening shows nothing until it begins again;
    // extra injection likewise, and then stays yellow once seen.
    const Step steps[] = {
        {0x05, false, false, {}}, {0x00, false, false, {}}, {0x05, true, true, green},
        {0x00, false, true, yellow}, {0x01, false, true, green},
    };
    int n = 0;
    for (const Step& s : steps) {
        frame(s.status);
        w->TimerTimer();
        EXPECT_EQ(shown(w->ShapeCutoff), s.cutoff) << "step " << n;
        EXPECT_EQ(shown(w->ShapeExtraInj), s.extra) << "step " << n;
        if (s.extra) {
            EXPECT_EQ(w->ShapeExtraInj->brush().color(), s.extraColour) << "step " << n;
        }
        ++n;
    }
}

TEST_F(FormVisualizzaTest, ExtraInjectionSeenIsTheOwnersFlag)
{
    // The flag outlives the first window.
    bool seen = false;
    {
        auto w = open(&seen);
        EXPECT_FALSE(shown(w->ShapeExtraInj));
        // A change from 0x00 to 0x01 is needed, since a status already set at opening is not
        // counted.
        frame(0x00);
        w->TimerTimer();
        frame(0x01);
        w->TimerTimer();
        EXPECT_TRUE(seen);
    }
    // A new window given the set flag shows extra injection yellow from the start, before any
    // tick.
    auto later = open(&seen);
    EXPECT_TRUE(shown(later->ShapeExtraInj));
    EXPECT_EQ(later->ShapeExtraInj->brush().color(), QColor(255, 255, 0));
}

TEST_F(FormVisualizzaTest, PendingChangeOverBlinksTheGasLamp)
{
    auto w = open();
    // Design state until the first update.
    EXPECT_TRUE(shown(w->ImageGasOff));
    EXPECT_TRUE(shown(w->ImageBenzinaOn));
    EXPECT_FALSE(shown(w->ImageGasOn));
    // While this status lasts the gas lamp alternates on each tick, and the petrol lamp stays on.
    frame(0x88);
    bool previous = false;
    for (int i = 0; i < 4; ++i) {
        w->TimerTimer();
        const bool on = shown(w->ImageGasOn);
        EXPECT_NE(on, shown(w->ImageGasOff));
        if (i > 0) {
            EXPECT_NE(on, previous) << "tick " << i;
        }
        previous = on;
        EXPECT_TRUE(shown(w->ImageBenzinaOn));
    }
    // This status stops the blinking: gas on, petrol off.
    frame(0x90);
    w->TimerTimer();
    EXPECT_TRUE(shown(w->ImageGasOn));
    EXPECT_FALSE(shown(w->ImageGasOff));
    EXPECT_TRUE(shown(w->ImageBenzinaOff));
}

TEST_F(FormVisualizzaTest, ShortFrameKeepsTheSecondBank)
{
    auto w = open();
    // Byte 21 of 102 gives a second-bank lambda of 2.0.
    frame(0x80, 50, {{21, 102}});
    w->TimerTimer();
    EXPECT_DOUBLE_EQ(w->Values().Lambda2, 2.0);
    // A 19-byte frame ends before byte 21, so its 51 is never read and the previous 2.0 stays.
    frame(0x80, 19, {{21, 51}});
    w->TimerTimer();
    EXPECT_DOUBLE_EQ(w->Values().Lambda2, 2.0);
}

TEST_F(FormVisualizzaTest, InjectorRatingFromMapK)
{
    // Each case fills every cell of item 0x54 with one value and expects one rating text: 102
    // gives 408, 101 gives 407, 200 gives 409.
    for (auto [cell, string] : {std::pair{102, 408}, std::pair{101, 407}, std::pair{200, 409}}) {
        for (int row = 0; row < r.dm().GetNumeroRighe(); ++row)
            for (int col = 0; col < r.dm().GetNumeroColonne(); ++col)
                r.dm().Item(0x54)[row * r.dm().GetNumeroColonne() + col] = cell;
        // A fresh window each time, since the rating is read when the window opens.
        auto w = open();
        EXPECT_EQ(w->PanelIniettori->text(), rig::text(string)) << cell;
    }
}

TEST_F(FormVisualizzaTest, DiagnosticIndicatorOnceEveryTwentyTicks)
{
    r.connectEcu();
    // Sets item 0x21 in the simulated ECU before opening.
    ASSERT_TRUE(r.sim().PokeItem(0x21, std::vector<std::int32_t>{0x01}));
    auto w = open();
    // Nineteen ticks leave the indicator hidden; the twentieth shows it.
    for (int i = 1; i < 20; ++i)
        w->TimerTimer();
    EXPECT_FALSE(shown(w->ShapeDiagnosi));
    w->TimerTimer();
    EXPECT_TRUE(shown(w->ShapeDiagnosi));
}

TEST_F(FormVisualizzaTest, SwitchPressWritesTheFlagSequenceOverNineHundredMs)
{
    r.connectEcu();
    auto w = open();
    w->TimerTimer(); // cold engine: on petrol
    ASSERT_EQ(w->Values().StatusFlags & 0x18, 0);
    r.sim().ClearCalls();
    const auto start = r.clock.tickCount();
    // The click runs the whole sequence before returning, advancing the virtual clock by exactly
    // 900 ms.
    w->ImageCommutatoreClick();
    EXPECT_EQ(r.clock.tickCount() - start, 900u);
    EXPECT_TRUE(w->ImageCommutatore->isEnabled());
    const auto words = optionWrites();
    ASSERT_EQ(words.size(), 4u);
    // Bit 11 is the press flag and bit 12 the state flag; the four writes are read back in order.
    constexpr std::int32_t press = 0x800, state = 0x1000;
    EXPECT_EQ(words[0] & state, 0);      // flag 5 off: on petrol
    EXPECT_EQ(words[1] & press, press);  // flag 4 pressed
    EXPECT_EQ(words[2] & state, state);  // flag 5 inverted
    EXPECT_EQ(words[3] & press, 0);      // flag 4 released
    std::vector<std::int32_t> stored;
    ASSERT_TRUE(r.sim().PeekItem(0x03, stored));
    // Afterwards the ECU holds the state flag set and the press flag clear.
    EXPECT_EQ(stored[0] & (press | state), state);
}

TEST_F(FormVisualizzaTest, WhileNoFrameComesEveryReadingShowsAsMissingAndNothingIsRecorded)
{
    using qz::live::TGaugeDial;
    r.clock.sleep(70000); // warmed up: on gas
    r.dm().BuildTempMotoreTable(false);
    r.dm().BuildTemperaturaGasTable(*r.dm().Item(0x86));
    auto w = open();
    // Every numeric readout; each must show text 91 while no frame comes.
    const auto labels = [&w] {
        return std::vector<QLabel*>{w->LabelGiri, w->LabTempRid, w->LabTempGas,   w->LabPressione,
                                    w->LabMap,    w->LabTIniez,  w->LabTIniezBenz};
    };
    const auto expectMissing = [&](const char* when) {
        EXPECT_FALSE(w->ReadingsCurrent()) << when;
        for (QLabel* l : labels())
            EXPECT_EQ(l->text(), rig::text(91)) << when << ": " << l->objectName().toStdString();
        for (TGaugeDial d : {TGaugeDial::EngineSpeed, TGaugeDial::ReducerTemp, TGaugeDial::GasTemp})
            EXPECT_FALSE(w->NeedleAt(d).has_value()) << when;
        for (plat::Shape* bar : {w->ShapePressione, w->ShapeMap, w->ShapeInjGas, w->ShapeInjBenzina, w->ShapeLambda})
            EXPECT_EQ(bar->width(), 0) << when << ": " << bar->objectName().toStdString();
        EXPECT_TRUE(shown(w->ImageRidGray) && shown(w->ImageMapGray)) << when;
        EXPECT_TRUE(shown(w->ImageGasOff) && shown(w->ImageBenzinaOff) && shown(w->ImageKeyOff)) << when;
        EXPECT_FALSE(shown(w->ImageGasOn) || shown(w->ImageBenzinaOn) || shown(w->ImageKeyOn)) << when;
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_FALSE(shown(w->StatusLamps.Level(i))) << when << ": level lamp " << i;
    };
    const auto expectCurrent = [&](const char* when) {
        EXPECT_TRUE(w->ReadingsCurrent()) << when;
        EXPECT_EQ(w->LabelGiri->text(), QString::number(w->Values().Rpm / 10 * 10)) << when;
        EXPECT_NE(w->LabTIniez->text(), rig::text(91)) << when;
        EXPECT_EQ(w->NeedleAt(TGaugeDial::EngineSpeed), static_cast<int>(w->Values().Rpm)) << when;
        EXPECT_GT(w->ShapeInjGas->width(), 0) << when;
        EXPECT_FALSE(shown(w->ImageRidGray)) << when;
        EXPECT_TRUE(shown(w->ImageGasOn) && shown(w->ImageKeyOn) && shown(w->ImageBenzinaOff)) << when;
    };
    const auto tick = [&] {
        r.clock.advance(20);
        w->TimerTimer();
    };

    // Opened on a closed link: missing from the first tick on.
    tick();
    expectMissing("opened on a closed link");
    r.connectEcu();
    tick();
    expectCurrent("the first frame");

    // Recording starts only after a frame came, and the log is cleared so that only recorded
    // ticks' reads are counted.
    w->ImageRecClick();
    r.sim().ClearCalls();
    for (int i = 0; i < 3; ++i)
        tick();
    // The link is lost: the step finds it closed on every tick.
    r.sim().LoseLink();
    const std::uint32_t rpm = w->Values().Rpm;
    for (int i = 0; i < 5; ++i)
        tick();
    expectMissing("the link lost");
    EXPECT_EQ(w->Values().Rpm, rpm);
    EXPECT_TRUE(w->Timer->isActive());
    r.sim().RestoreLink();
    // Two ticks after the link returns; with the three before, five frames came while recording.
    r.sim().Connect();
    for (int i = 0; i < 2; ++i)
        tick();
    expectCurrent("the link back");

    std::size_t frames = 0;
    for (const auto& c : r.callsOf("ReadBlock"))
        frames += c.result ? 1 : 0;
    ASSERT_EQ(frames, 5u);
    dialogs.script(acquisition("gap.txt"));
    w->ImageStopClick();
    const auto read = qz::live::ReadAcquisitionFile(acquisition("gap.txt"));
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.Rows.size(), frames) << "one line a frame that came";
    // Rows 2 and 3 are the last frame before the loss and the first after: the five lost ticks
    // plus the one that read it make 6 times 20 ms.
    EXPECT_EQ(read.Rows[3].TimeMs - read.Rows[2].TimeMs, 120) << "the time shows the gap";
}

TEST_F(FormVisualizzaTest, RecordingIsSavedByNameOrDiscarded)
{
    auto w = open();
    // The recording controls are hidden until this label is clicked.
    w->LabelAcquisizioniClick();
    EXPECT_TRUE(shown(w->ImageRec));
    w->ImageRecClick();
    EXPECT_TRUE(w->Recording());
    EXPECT_TRUE(shown(w->ShapeAcquisisciOn));
    EXPECT_FALSE(w->ImageRec->isEnabled());
    // Recording writes to a temporary file first; it is removed once saved or dropped.
    const QString temp = w->Recorder().TempFileName();
    ASSERT_TRUE(QFile::exists(temp));
    // 0xB0 and 0x09 in bytes 0 and 1 give 2480 rpm.
    frame(0x80, 50, {{0, 0xB0}, {1, 0x09}}); // 2480 rpm
    for (int i = 0; i < 3; ++i)
        w->TimerTimer();

    dialogs.script(acquisition("a.txt"));
    w->ImageStopClick();
    EXPECT_FALSE(w->Recording());
    EXPECT_TRUE(w->ImageRec->isEnabled());
    EXPECT_FALSE(QFile::exists(temp));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].request.title, rig::text(475));
    QFile f(acquisition("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The file splits into five pieces on newlines; the first recorded row starts at time 0 with
    // 2480 rpm.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("Ver. 1 "));
    EXPECT_TRUE(lines[2].startsWith("0\t2480\t"));

    // Cancelled: the temporary file goes.
    w->ImageRecClick();
    const QString second = w->Recorder().TempFileName();
    // No name is scripted for this dialog, so the save is cancelled.
    w->ImageStopClick();
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(r.prompts.shown().empty());

    // A folder where the file should be: the save's own text and the
    // reason, then the dialog again.
    const QString folderInTheWay = acquisition("taken.txt");
    // A folder with the chosen name blocks the save.
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    w->ImageRecClick();
    dialogs.script(folderInTheWay);
    w->ImageStopClick();
    ASSERT_EQ(r.prompts.shown().size(), 1u);
    EXPECT_EQ(r.prompts.shown()[0].text, rig::text(qz::live::kAcqStringCannotSave) + QLatin1Char('\n') +
                                             rig::text(qz::files::kReasonFolderInTheWay));
    EXPECT_EQ(r.prompts.shown()[0].caption, rig::text(5)); // the window's title, "Visualizza"
    // Four dialogs so far: the first save, the cancelled one, the blocked one and the one shown
    // again after the message.
    EXPECT_EQ(dialogs.shown.size(), 4u);
}

TEST_F(FormVisualizzaTest, ClosingWhileRecordingOffersTheSave)
{
    auto w = open();
    w->ImageRecClick();
    w->TimerTimer();
    dialogs.script(acquisition("c.txt"));
    // Closing runs the save dialog when recording, then hands polling back as usual.
    w->done(TFormVisualizza::mrCancel);
    EXPECT_TRUE(QFile::exists(acquisition("c.txt")));
    EXPECT_EQ(r.dm().PollItem, dm::kIdentityCode);
}

TEST_F(FormVisualizzaTest, ViewKeepsTheRecordingItWasFirstGiven)
{
    QStringList opened;
    // Replaces the graph window with a recorder of the names it is handed.
    TFormVisualizza::GraphWindowOpener() = [&](QWidget* owner, QString& name) {
        EXPECT_NE(owner, nullptr);
        opened << QFileInfo(name).fileName();
    };
    auto w = open();
    auto record = [&](const char* name) {
        w->ImageRecClick();
        dialogs.script(acquisition(name));
        w->ImageStopClick();
    };
    // The saved name is handed on only while the open dialog has none: a
    // second recording saved later does not replace the first.
    record("a.txt");
    w->ImageViewClick();
    // Viewing does not leave the tick stopped.
    EXPECT_TRUE(w->Timer->isActive());
    record("b.txt");
    w->ImageViewClick();
    // The graph changes the name it was handed (a file it loaded); the next
    // view opens that one.
    TFormVisualizza::GraphWindowOpener() = [&](QWidget*, QString& name) {
        opened << QFileInfo(name).fileName();
        name = QStringLiteral("other.txt");
    };
    w->ImageViewClick();
    w->ImageViewClick();
    // The first saved name is passed three times, even after b.txt is saved, and the renamed one
    // on the fourth view.
    EXPECT_EQ(opened, (QStringList{"a.txt", "a.txt", "a.txt", "other.txt"}));
}

TEST_F(FormVisualizzaTest, DiagnosticsWindowRunsWithTheTickStopped)
{
    // Set to 30 before opening so that the diagnostics label opens the diagnostics window.
    r.dm().EcuInfo.EcuType = 30;
    auto w = open();
    bool seen = false;
    // Runs inside the diagnostics window's modal loop: checks it is the active modal window and
    // that the tick is stopped, then closes it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFormDiagnosi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_FALSE(w->Timer->isActive());
        d->done(TFormDiagnosi::mrCancel);
    });
    w->LabelDiagnosiClick();
    // Proves the check ran and the window was shown.
    EXPECT_TRUE(seen);
    // After diagnostics the view keeps the polling and its tick runs again.
    EXPECT_EQ(r.dm().PollItem, dm::kLiveBlock);
    EXPECT_FALSE(r.dm().TimerIO->isActive());
    EXPECT_TRUE(w->Timer->isActive());
}

} // namespace
