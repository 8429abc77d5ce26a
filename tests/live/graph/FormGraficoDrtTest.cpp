// The real-time graph against the data module on the simulated ECU, with
// scripted file dialogs and message boxes, a fake printer and virtual time.
// The 20 ms tick is driven by calling its handler.
#include "live/graph/FormGraficoDrt.h"
#include "live/graph/GraficoPrint.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/numbers/NumberText.h"
#include "complib/editors/NumericEdit.h"
#include "live/acquisition/AcquisitionReader.h"
#include "plat/Desktop.h"
#include "plat/PictureButton.h"
#include "plat/ProgramFolder.h"
#include "plat/Prompts.h"
#include "plat/testing/DesktopFakes.h"

#include "live/acquisition/AcquisitionFormat.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>

namespace {

// The fixtures folder comes from the compile-time macro QZ_GRAPH_FIXTURES, and fixture() appends a
// file name to it after a slash.
const QString kFixtures = QStringLiteral(QZ_GRAPH_FIXTURES);

QString fixture(const char* name) { return kFixtures + QLatin1Char('/') + QLatin1String(name); }

// Stands in for the printer. ChooseCopies counts each dialog and returns the scripted number of
// copies, and PrintOnce records each chart it is given. A test that sets copies to 3 therefore
// expects three entries in printed; copies of 0 plays a cancelled dialog.
class FakePrinter final : public grafico::ChartPrinter {
public:
    int ChooseCopies(QWidget*) override
    {
        ++dialogs;
        return copies;
    }
    void PrintOnce(QCustomPlot* chart) override { printed.push_back(chart); }
    int copies = 1;
    int dialogs = 0;
    std::vector<QCustomPlot*> printed;
};

// The rig options default to the type=30 profile. The derived own-texts fixture passes its own
// options through this constructor to turn the language library off.
class FormGraficoDrtTest : public ::testing::Test {
protected:
    explicit FormGraficoDrtTest(const rig::Options& options = {.profile = "type=30"}) : r(options) {}

    void SetUp() override
    {
        // The program folder is pointed at the temporary directory so that recordings land in its
        // Acquisition subfolder. That subfolder must exist before any RUN, because the temporary
        // recording is created there, as __acqtmp0.tmp.
        ASSERT_TRUE(folder.isValid());
        plat::SetProgramFolder(folder.path());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Acquisition")));
        r.dm().EcuInfo.EcuType = 30;
        setProbes(1);
        // As the live view leaves them: poll item 1, poll timer stopped.
        r.dm().SetPollItem(1);
        // TimerIO may be null, so it is stopped only when present. The closing case checks that
        // the window leaves it in this stopped state.
        if (r.dm().TimerIO)
            r.dm().TimerIO->stop();
        r.connectEcu();
    }

    // Clears the program folder again, since the QTemporaryDir and its path are gone once the
    // fixture is destroyed.
    void TearDown() override { plat::SetProgramFolder(QString()); }

    // Works on the data module's item in place through a reference. n == 2 clears bit 0x4 and any
    // other n sets it; the assertion checks that HasSecondaSonda agrees. A failed ASSERT here
    // returns only from this helper, not from the calling case.
    void setProbes(int n)
    {
        std::int32_t& flags = r.dm().Item(0x2303)[0];
        flags = n == 2 ? (flags & ~0x4) : (flags | 0x4);
        ASSERT_EQ(r.dm().HasSecondaSonda(), n == 2);
    }

    // A null parent leaves the unique_ptr as the sole owner. An empty name opens the window with
    // nothing loaded, while a name loads that recording during construction.
    std::unique_ptr<TFormGraficoDrt> open(const QString& fileName = {})
    {
        return std::make_unique<TFormGraficoDrt>(nullptr, fileName);
    }

    // One tick dt ms after the previous one.
    void tick(TFormGraficoDrt& w, std::uint32_t dt = 20)
    {
        // The virtual clock moves first, so the handler sees the new time. The handler is then
        // called directly, so the widget's own Timer never has to fire.
        r.clock.advance(dt);
        w.TimerTimer();
    }

    // A tick at t ms after RUN.
    void tickAt(TFormGraficoDrt& w, std::uint32_t startTick, std::uint32_t ms)
    {
        // Sets an absolute time rather than a step. For example, startTick + 30020 puts the tick
        // exactly 30.02 s after RUN, whatever the earlier ticks were.
        r.clock.setNow(startTick + ms);
        w.TimerTimer();
    }

    // Gives one character per series in Series order: 'x' when visible, '.' when hidden.
    // "xxxxxxxx..." therefore means the first eight series are shown and the last three hidden.
    static std::string shown(const TFormGraficoDrt& w)
    {
        std::string s;
        for (QCPGraph* series : w.Series)
            s += series->visible() ? 'x' : '.';
        return s;
    }

    // Counts come from the store, not from the chart. The chart can hold fewer points after Redraw
    // thins them, or none at all for a hidden curve.
    static std::vector<qsizetype> counts(const TFormGraficoDrt& w)
    {
        std::vector<qsizetype> c;
        for (int i = 0; i < grafico::kSeriesCount; ++i)
            c.push_back(static_cast<qsizetype>(w.Store().Count(i)));
        return c;
    }

    QStringList acquisitionFiles() const
    {
        // Only files, sorted by name, so a comparison with a one-entry list checks that no other
        // recording is left behind.
        return QDir(folder.path() + QStringLiteral("/Acquisition")).entryList(QDir::Files, QDir::Name);
    }

    // Members are built in declaration order and destroyed in reverse. The scoped printer and
    // desktop are therefore released before the fakes they point to, and the folder outlives the
    // rig.
    QTemporaryDir folder;
    rig::DataModuleRig r;
    plat::testing::FakeFileDialogs dialogs;
    plat::ScopedDesktop desktop{{&dialogs, nullptr, nullptr}};
    FakePrinter printer;
    grafico::ScopedChartPrinter scopedPrinter{printer};
};

// ---- Creation -----------------------------------------------------------------

TEST_F(FormGraficoDrtTest, CreationSetsTitlesAxesAndShownCurves)
{
    auto w = open();
    // Series i takes text 479 + i, so the eleven names are consecutive texts.
    for (int i = 0; i < grafico::kSeriesCount; ++i)
        EXPECT_EQ(w->Series[i]->name(), rig::text(479 + i)) << i;
    EXPECT_EQ(w->LabelZoom->text(), rig::text(470));
    EXPECT_EQ(w->LabelPrint->text(), rig::text(471));
    EXPECT_EQ(w->LabelRunStop->text(), QStringLiteral("RUN"));
    EXPECT_EQ(w->ValueAxis(), (grafico::AxisRange{0, 15}));
    EXPECT_EQ(w->TimeAxis(), (grafico::AxisRange{0, 30}));
    EXPECT_FALSE(w->CheckAutoRange->isChecked());
    EXPECT_TRUE(w->CheckLegend->isChecked());
    EXPECT_EQ(w->EditResolution->GetAsFloat(), 30.0);
    // With one probe the three last series start hidden.
    EXPECT_EQ(shown(*w), "xxxxxxxx...");
    // Nothing polls until RUN: opening the window leaves its timer stopped.
    EXPECT_FALSE(w->Timer->isActive());
    EXPECT_EQ(w->ImageRunStop->currentId(), 10085);
    EXPECT_EQ(r.prompts.shown().size(), 0u);
}

TEST_F(FormGraficoDrtTest, MonoplugWithTwoProbesHidesLambdaMapAndReducer)
{
    // ECU type 79 with two probes hides series 1, 5 and 6 and shows the three last ones.
    r.dm().EcuInfo.EcuType = 79;
    setProbes(2);
    auto w = open();
    EXPECT_EQ(shown(*w), "x.xxx..xxxx");
    w->ImageRunStopClick();
    tick(*w);
    EXPECT_EQ(shown(*w), "x.xxx..xxxx");
    // Every one of the eleven series, hidden ones included, receives the tick's point; only
    // visibility differs.
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, 1));
    w->ImageRunStopClick();
}

// ---- RUN, ticks, STOP and SAVE ------------------------------------------------

TEST_F(FormGraficoDrtTest, RunTicksPlotTheLiveFrameAndRecordIt)
{
    auto w = open();
    w->ImageRunStopClick();
    ASSERT_TRUE(w->Running());
    EXPECT_TRUE(w->Timer->isActive());
    EXPECT_EQ(w->LabelRunStop->text(), QStringLiteral("STOP"));
    EXPECT_EQ(w->ImageRunStop->currentId(), 10087);
    // While running, only the RUN/STOP picture stays usable; save, load, zoom, print and exit are
    // all disabled.
    for (QWidget* p : {static_cast<QWidget*>(w->ImageSaveFile), static_cast<QWidget*>(w->ImageLoadFile),
                       static_cast<QWidget*>(w->ImageZoom), static_cast<QWidget*>(w->ImagePrint),
                       static_cast<QWidget*>(w->ImageExit)})
        EXPECT_FALSE(p->isEnabled()) << p->objectName().toStdString();
    // RUN opens the temporary recording at once, before any tick, which is why it is already
    // unsaved here.
    ASSERT_TRUE(w->Recorder().HasUnsaved());
    const QString temp = w->Recorder().TempFileName();
    EXPECT_TRUE(temp.endsWith(QStringLiteral("/Acquisition/__acqtmp0.tmp"))) << temp.toStdString();

    // Clearing the calls makes the ReadBlock count cover only the five ticks below, one read per
    // tick.
    r.sim().ClearCalls();
    std::vector<int> rpms;
    for (int i = 0; i < 5; ++i) {
        tick(*w);
        rpms.push_back(r.dm().DecodedLiveBlock().Rpm);
        // Each tick ran the poll step and left the timer running again.
        EXPECT_TRUE(w->Timer->isActive());
    }
    EXPECT_EQ(r.callsOf("ReadBlock").size(), 5u);
    // With one probe the three second-bank series get no points, while the first eight get one per
    // tick.
    EXPECT_EQ(counts(*w), (std::vector<qsizetype>{5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0}));
    for (int i = 0; i < 5; ++i) {
        // x is the time since RUN in seconds: the first tick comes 20 ms after RUN, giving 0.02,
        // and the fifth gives 0.10. y is rpm scaled by 0.001, so 850 rpm would plot as 0.85.
        EXPECT_DOUBLE_EQ(w->Store().Point(0, i).x(), 0.02 * (i + 1));
        EXPECT_FLOAT_EQ(w->Store().Point(0, i).y(), rpms[i] * 0.001);
    }
    // Five ticks of 20 ms give 100 ms.
    EXPECT_EQ(w->Elapsed(), 100u);

    w->ImageRunStopClick();
    EXPECT_FALSE(w->Running());
    EXPECT_FALSE(w->Timer->isActive());
    EXPECT_EQ(w->LabelRunStop->text(), QStringLiteral("RUN"));
    EXPECT_EQ(w->ImageRunStop->currentId(), 10085);
    EXPECT_TRUE(w->ImageExit->isEnabled());
    // STOP does not save: the recording stays unsaved until SAVE, a new RUN, a load or closing.
    EXPECT_TRUE(w->Recorder().HasUnsaved());

    const auto read = qz::live::ReadAcquisitionFile(temp);
    ASSERT_TRUE(read.Ok()) << read.Line;
    EXPECT_EQ(read.BankCount, 1);
    ASSERT_EQ(read.Rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // The file keeps the times in ms, 20, 40, … 100, and the same rpm values the chart scaled.
        EXPECT_EQ(read.Rows[i].TimeMs, 20 * (i + 1));
        EXPECT_EQ(read.Rows[i].Rpm, rpms[i]);
    }
}

TEST_F(FormGraficoDrtTest, TicksWithoutAFrameAddNoPointsAndRecordNoLines)
{
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    tick(*w);
    EXPECT_TRUE(w->ReadingsCurrent());
    EXPECT_FALSE(w->LabelNotCurrent->isVisibleTo(w.get()));

    // Every frame read fails while the reconnect works: three ticks bring
    // nothing, yet the time runs on.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    for (int i = 0; i < 3; ++i)
        tick(*w);
    // The two points from before the fault stay; the three failed ticks add none.
    EXPECT_EQ(counts(*w), (std::vector<qsizetype>{2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}));
    EXPECT_FALSE(w->ReadingsCurrent());
    EXPECT_TRUE(w->LabelNotCurrent->isVisibleTo(w.get()));
    EXPECT_EQ(w->LabelNotCurrent->text(), rig::text(720));
    EXPECT_TRUE(w->Timer->isActive());
    // Elapsed counts time, not points: 5 ticks × 20 ms = 100 ms, although only two points exist.
    EXPECT_EQ(w->Elapsed(), 100u);

    r.sim().ClearFaults();
    tick(*w);
    EXPECT_TRUE(w->ReadingsCurrent());
    EXPECT_FALSE(w->LabelNotCurrent->isVisibleTo(w.get()));
    // The recovered tick lands at 120 ms and makes the third row.
    EXPECT_EQ(w->Store().Rows(), 3u);
    // No line joins the points on either side of the gap.
    std::vector<QPointF> drawn;
    // The result holds the three samples with a NaN point between the second and third. The NaN
    // keeps the chart from joining 0.04 s to 0.12 s.
    w->Store().Decimate(0, 0, 30, 1000, drawn);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(std::isnan(drawn[2].y()));
    EXPECT_DOUBLE_EQ(drawn[3].x(), 0.12);

    w->ImageRunStopClick();
    EXPECT_FALSE(w->LabelNotCurrent->isVisibleTo(w.get()));
    const auto read = qz::live::ReadAcquisitionFile(w->Recorder().TempFileName());
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.Rows.size(), 3u);
    EXPECT_EQ(read.Rows[1].TimeMs, 40);
    // The rows jump from 40 to 120 ms, so the file shows the gap through its times alone.
    EXPECT_EQ(read.Rows[2].TimeMs, 120) << "the time shows the gap";
}

TEST_F(FormGraficoDrtTest, ARunThatStartsWithoutFramesSaysSoAtOnce)
{
    auto w = open();
    // The last run ended without frames; the next starts on a closed link.
    w->ImageRunStopClick();
    // This run ends after a failed read, leaving the not-current state set. The second run below
    // then starts on a disconnected link.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    tick(*w);
    w->ImageRunStopClick();
    EXPECT_FALSE(w->LabelNotCurrent->isVisibleTo(w.get())) << "stopped";
    r.sim().Disconnect();
    w->ImageRunStopClick();
    tick(*w);
    // On the first tick of the new run the label already shows, with no row recorded. A good frame
    // is not needed first.
    EXPECT_TRUE(w->LabelNotCurrent->isVisibleTo(w.get()));
    EXPECT_EQ(w->Store().Rows(), 0u);
    w->ImageRunStopClick();
}

TEST_F(FormGraficoDrtTest, TwoProbesPlotAndRecordTheSecondBank)
{
    setProbes(2);
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    tick(*w);
    w->ImageRunStopClick();
    // With two probes all eleven series, second bank included, get a point per tick.
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, 2));
    const auto read = qz::live::ReadAcquisitionFile(w->Recorder().TempFileName());
    ASSERT_TRUE(read.Ok());
    // The recording header declares two banks when the second probe is present.
    EXPECT_EQ(read.BankCount, 2);
    EXPECT_EQ(read.Rows.size(), 2u);
}

TEST_F(FormGraficoDrtTest, SaveAfterStopMovesTheRecordingToTheChosenName)
{
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    tick(*w);
    w->ImageRunStopClick();
    const QString temp = w->Recorder().TempFileName();

    // Cancelled: the recording stays to be saved later.
    w->ImageSaveFileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const plat::FileDialogRequest& request = dialogs.shown[0].request;
    EXPECT_TRUE(dialogs.shown[0].save);
    EXPECT_EQ(request.title, rig::text(475));
    // The filter joins the description text and the pattern with a '|'.
    EXPECT_EQ(request.filter, rig::text(477) + QStringLiteral("|*.txt"));
    EXPECT_EQ(request.defaultExt, QStringLiteral("txt"));
    // Canonical paths are compared so that two spellings of the same folder match.
    EXPECT_EQ(QDir(request.initialDir).canonicalPath(), QDir(folder.path() + "/Acquisition").canonicalPath());
    EXPECT_TRUE(QFile::exists(temp));

    const QString chosen = folder.path() + QStringLiteral("/run.txt");
    // Queues the name that the next file dialog returns; without a queued name the fake dialog
    // acts as cancelled.
    dialogs.script(chosen);
    w->ImageSaveFileClick();
    // Saving moves the temporary file rather than copying it, so the temporary name no longer
    // exists.
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(w->Recorder().HasUnsaved());
    const auto read = qz::live::ReadAcquisitionFile(chosen);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Rows.size(), 2u);

    // Nothing left to save: no dialog.
    w->ImageSaveFileClick();
    // The count stays at two: this third click opened no dialog.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(r.prompts.shown().size(), 0u);
}

TEST_F(FormGraficoDrtTest, SaveOverAFolderSaysSoAndAsksAgain)
{
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    w->ImageRunStopClick();
    const QString blocked = folder.path() + QStringLiteral("/blocked.txt");
    // A directory under the chosen name makes the first save fail.
    ASSERT_TRUE(QDir().mkdir(blocked));
    const QString chosen = folder.path() + QStringLiteral("/second.txt");
    // Both names are queued before the click. The failed save shows one error box and asks again,
    // and the second answer then succeeds within the same click.
    dialogs.script(blocked);
    dialogs.script(chosen);
    w->ImageSaveFileClick();

    ASSERT_EQ(r.prompts.shown().size(), 1u);
    const plat::PromptRequest& box = r.prompts.shown()[0];
    // The save's own text (a folder is no file that cannot be overwritten),
    // then the reason on a line of its own.
    EXPECT_EQ(box.text, rig::text(qz::live::kAcqStringCannotSave) + QLatin1Char('\n') +
                            rig::text(qz::files::kReasonFolderInTheWay));
    // The window's title, in the language shown: the name of the live
    // view's control that opens it.
    EXPECT_EQ(box.caption, w->windowTitle());
    EXPECT_EQ(box.caption, rig::text(qz::live::kAcqStringRecordings));
    EXPECT_EQ(box.icon, plat::PromptIcon::Error);
    // One click, two dialogs: the failed name and then the working one.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(QFile::exists(chosen));
}

TEST_F(FormGraficoDrtTest, NewRunDiscardsTheUnsavedRecordingAndClearsTheCurves)
{
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    tick(*w);
    w->ImageRunStopClick();
    // STOP followed by RUN starts a new recording. The unsaved one is deleted first, so the
    // numbering starts again at 0.
    w->ImageRunStopClick();
    // The first recording is gone, so the new one takes its number again.
    EXPECT_EQ(acquisitionFiles(), QStringList{QStringLiteral("__acqtmp0.tmp")});
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, 0));
    // The time axis returns to 0 … window width, here the default 30 s.
    EXPECT_EQ(w->TimeAxis(), (grafico::AxisRange{0, 30}));
    w->ImageRunStopClick();
}

// ---- The time window ------------------------------------------------------------

TEST_F(FormGraficoDrtTest, TimeWindowScrollsWithTheDataAndFollowsTheResolution)
{
    auto w = open();
    // The clock is read before RUN so that tickAt offsets count from RUN's own start.
    const std::uint32_t start = r.clock.tickCount();
    w->ImageRunStopClick();
    // At exactly 30 s the data still fits the 30 s window, so the axis has not moved.
    tickAt(*w, start, 30000);
    EXPECT_EQ(w->TimeAxis(), (grafico::AxisRange{0, 30}));
    tickAt(*w, start, 30020);
    // 20 ms past the window, both ends shift by 0.02 s and keep the 30 s width.
    EXPECT_NEAR(w->TimeAxis().Min, 0.02, 1e-9);
    EXPECT_NEAR(w->TimeAxis().Max, 30.02, 1e-9);
    tickAt(*w, start, 45000);
    // At 45 s the minimum is 45 − 30 = 15.
    EXPECT_NEAR(w->TimeAxis().Min, 15, 1e-9);

    // 10 s entered while running at 45 s: 10 s from the current minimum...
    w->EditResolution->setFocus();
    w->EditResolution->selectAll();
    // The existing text is selected, so typing replaces it; Return then applies the value.
    QTest::keyClicks(w->EditResolution, QStringLiteral("10"));
    QTest::keyClick(w->EditResolution, Qt::Key_Return);
    EXPECT_EQ(w->TimeWindow(), 10.0);
    EXPECT_NEAR(w->TimeAxis().Min, 15, 1e-9);
    // The minimum stays at 15 and the maximum becomes 15 + 10 = 25.
    EXPECT_NEAR(w->TimeAxis().Max, 25, 1e-9);
    // ... until the next tick moves it to the data.
    tickAt(*w, start, 45020);
    // The tick puts the window's end on the data: 45.02 − 10 = 35.02.
    EXPECT_NEAR(w->TimeAxis().Min, 35.02, 1e-9);
    EXPECT_NEAR(w->TimeAxis().Max, 45.02, 1e-9);
    w->ImageRunStopClick();

    // The next RUN shows the window entered.
    w->ImageRunStopClick();
    // The width entered while running is kept: the next RUN starts at 0 … 10 and the edit still
    // shows 10.
    EXPECT_EQ(w->TimeAxis(), (grafico::AxisRange{0, 10}));
    EXPECT_EQ(w->EditResolution->GetAsFloat(), 10.0);
    w->ImageRunStopClick();
}

TEST_F(FormGraficoDrtTest, ValueRangeFromTheEditsOrAutomatic)
{
    // A loaded recording gives the automatic range data to measure.
    auto w = open(fixture("one-bank.txt"));
    w->EditMaxRange->setFocus();
    w->EditMaxRange->selectAll();
    QTest::keyClicks(w->EditMaxRange, QStringLiteral("8"));
    QTest::keyClick(w->EditMaxRange, Qt::Key_Return);
    // Only the maximum changes; the minimum stays at the default 0.
    EXPECT_EQ(w->ValueAxis(), (grafico::AxisRange{0, 8}));

    w->CheckAutoRange->click();
    // Clicking rather than setChecked goes through the same path as a user click.
    ASSERT_TRUE(w->ValueAxisAutomatic());
    // The shown curves of one-bank.txt span 0.1 (lambda) to 4.25 (petrol).
    EXPECT_NEAR(w->ValueAxis().Min, 0.1, 1e-6);
    EXPECT_NEAR(w->ValueAxis().Max, 6.0, 1e-6);  // T.RID 60 x 0.1
    // Enter in a range edit changes nothing while auto range is on.
    w->EditMinRange->setFocus();
    QTest::keyClick(w->EditMinRange, Qt::Key_Return);
    EXPECT_TRUE(w->ValueAxisAutomatic());

    w->CheckAutoRange->click();
    // Unticking returns to the values in the edits, the 0 … 8 set above.
    EXPECT_EQ(w->ValueAxis(), (grafico::AxisRange{0, 8}));
}

// ---- LOAD -------------------------------------------------------------------------

TEST_F(FormGraficoDrtTest, FileNamedAtCreationIsPlottedWhole)
{
    auto w = open(fixture("one-bank.txt"));
    EXPECT_EQ(r.prompts.shown().size(), 0u);
    // The file's three rows reach the eight first-bank series only.
    EXPECT_EQ(counts(*w), (std::vector<qsizetype>{3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(w->Store().Point(0, 0).x(), 1.52);
    EXPECT_FLOAT_EQ(w->Store().Point(0, 0).y(), 2.48);
    EXPECT_NEAR(w->Store().Point(6, 0).y(), 4.5, 1e-6);
    EXPECT_NEAR(w->Store().Point(4, 0).y(), 1.12, 1e-6);
    EXPECT_EQ(shown(*w), "xxxxxxxx...");
    // A loaded file puts the time axis on automatic, spanning the file's first to last time in
    // seconds.
    EXPECT_TRUE(w->TimeAxisAutomatic());
    EXPECT_NEAR(w->TimeAxis().Min, 1.52, 1e-9);
    EXPECT_NEAR(w->TimeAxis().Max, 61.0, 1e-9);
}

TEST_F(FormGraficoDrtTest, TwoBankFileWithOneProbeStaysHiddenUntilTicked)
{
    auto w = open(fixture("two-bank.txt"));
    // The window is shown and exposed so the legend has real geometry for the clicks below.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // A two-bank file fills all eleven series, even with one probe, yet visibility still follows
    // the probe count.
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, 2));
    EXPECT_EQ(shown(*w), "xxxxxxxx...");

    // A hidden curve keeps its legend entry: a click on it ticks it.
    w->ChartDrt->replot(QCustomPlot::rpImmediateRefresh);
    QCPAbstractLegendItem* item = w->ChartDrt->LegendItem(8);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(w->ChartDrt->legend->itemCount(), grafico::kSeriesCount);
    const QPoint at = item->rect().center();
    // Each click on series 8's entry toggles it, first to shown and then back to hidden.
    QTest::mouseClick(w->ChartDrt, Qt::LeftButton, {}, at);
    EXPECT_EQ(shown(*w), "xxxxxxxxx..");
    QTest::mouseClick(w->ChartDrt, Qt::LeftButton, {}, at);
    EXPECT_EQ(shown(*w), "xxxxxxxx...");
    // Toggling keeps the same legend item object rather than rebuilding the legend.
    EXPECT_EQ(w->ChartDrt->LegendItem(8), item);
}

TEST_F(FormGraficoDrtTest, MonoplugHidesLambdaMapAndReducerAfterLoading)
{
    r.dm().EcuInfo.EcuType = 79;
    setProbes(2);
    auto w = open(fixture("one-bank.txt"));
    // After a one-bank file under this ECU, the three last series are hidden too, unlike in the
    // live run of the same setup.
    EXPECT_EQ(shown(*w), "x.xxx..x...");
}

TEST_F(FormGraficoDrtTest, ReaderFailuresShowTheirBoxAndKeepWhatWasRead)
{
    struct Case {
        const char* file;
        int string;
        std::vector<qsizetype> counts;
    };
    // What one-bank.txt alone gives, which the missing-file case must leave untouched.
    const std::vector<qsizetype> before{3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0};
    const Case cases[] = {
        {"bad-line.txt", 474, {2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}},  // the two lines before the bad one
        {"bad-header.txt", 474, std::vector<qsizetype>(11, 0)},
        {"missing.txt", 473, before},                               // the chart keeps its content
    };
    for (const Case& c : cases) {
        // The trace names the failing file, and the prompts are cleared so each case sees only its
        // own box.
        SCOPED_TRACE(c.file);
        r.prompts.clear();
        // Each case gets a new window already holding one-bank.txt, so what a failed load keeps or
        // clears can be seen.
        auto w = open(fixture("one-bank.txt"));
        w->LoadAcquisitionFile(fixture(c.file));
        ASSERT_EQ(r.prompts.shown().size(), 1u);
        const plat::PromptRequest& box = r.prompts.shown()[0];
        EXPECT_EQ(box.text, rig::text(c.string));
        EXPECT_EQ(box.icon, plat::PromptIcon::Error);
        EXPECT_EQ(box.buttons, plat::PromptButtons::Ok);
        // bad-line keeps the two rows read before the bad one, bad-header leaves all series empty,
        // and missing.txt leaves the earlier content in place.
        EXPECT_EQ(counts(*w), c.counts);
    }
}

TEST_F(FormGraficoDrtTest, LoadAfterAnUnsavedRecordingDeletesIt)
{
    auto w = open();
    w->ImageRunStopClick();
    tick(*w);
    w->ImageRunStopClick();
    const QString temp = w->Recorder().TempFileName();

    // Cancelled: nothing changes.
    w->ImageLoadFileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The load dialog opens a file, unlike SAVE's dialog.
    EXPECT_FALSE(dialogs.shown[0].save);
    EXPECT_EQ(dialogs.shown[0].request.title, rig::text(476));
    EXPECT_TRUE(QFile::exists(temp));
    EXPECT_EQ(counts(*w)[0], 1);

    dialogs.script(fixture("two-bank.txt"));
    w->ImageLoadFileClick();
    // A successful load deletes the unsaved temporary recording; the cancelled load above kept it.
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(counts(*w)[0], 2);
    w->ImageSaveFileClick();
    // A loaded file is not an unsaved recording, so SAVE opens no dialog.
    EXPECT_EQ(dialogs.shown.size(), 2u);  // SAVE did nothing
}

// ---- Drawing, loading at length, zoom ---------------------------------------------

// A two-bank recording of `rows` lines, 20 ms apart, with one rpm spike.
QString writeRecording(const QString& folder, int rows, int spikeRow)
{
    // Always writes to long.txt in the given folder, overwriting any earlier one; an empty name is
    // returned if it cannot be opened.
    const QString name = folder + QStringLiteral("/long.txt");
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = qz::live::AcquisitionHeader(2, "stamp");
    for (int i = 0; i < rows; ++i) {
        qz::live::TAcquisitionSample s;
        // rpm cycles through 800, 810, … 860 by i % 7, except 9000 at the spike row. Row 8, for
        // example, gives 810.
        s.Rpm = i == spikeRow ? 9000 : 800 + (i % 7) * 10;
        s.Lambda1Volts = 0.45;
        s.GasMs1 = 3.2;
        s.PetrolMs1 = 3.0;
        s.GasPressureHundredths = 120;
        s.ReducerTempC = 60;
        s.GasTempC = 30;
        s.Lambda2Volts = 0.5;
        // Times are 20 × i ms, so the first row is at 0 and row 500 at 10 000 ms.
        text += qz::live::AcquisitionDataLine(static_cast<std::uint32_t>(20 * i), s, 2);
        // The text is written out each time it passes 1 MiB, which bounds memory for recordings of
        // hundreds of thousands of rows.
        if (text.size() > (1 << 20)) {
            f.write(text);
            text.clear();
        }
    }
    f.write(text);
    return name;
}

// The times in ms at which a curve, as the chart holds it, starts anew after
// a gap.
std::vector<long> breaksOf(const QCPGraph* g)
{
    // Collects the key of each NaN point, in ms rounded to the nearest unit; a key of 2.76 s gives
    // 2760.
    std::vector<long> at;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        if (std::isnan(it->value))
            at.push_back(std::lround(it->key * 1000));
    return at;
}

TEST_F(FormGraficoDrtTest, ALoadedRecordingBreaksEveryCurveAtItsGapsAsTheRunDid)
{
    // A run with 1.76 s of failed frame reads in the middle, its file
    // loaded: the file marks no gap, its times show it.
    auto run = open();
    run->resize(1000, 700);
    run->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.get()));
    run->ImageRunStopClick();
    // The 50 good ticks fall at 20 … 1000 ms. The 87 failing ticks cover 1020 … 2740 ms, and the
    // next good frame lands at 2760 ms, where the single break is expected.
    for (int i = 0; i < 50; ++i)
        tick(*run);
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    for (int i = 0; i < 87; ++i)
        tick(*run);
    r.sim().ClearFaults();
    for (int i = 0; i < 50; ++i)
        tick(*run);
    run->ImageRunStopClick();
    // Redraw fills the chart's series from the store for the visible span.
    run->Redraw();
    const std::vector<long> gap{2760};

    // The temporary recording of the run is opened as a file, holding only the times 1000 and 2760
    // on either side of the gap.
    auto loaded = open(run->Recorder().TempFileName());
    loaded->resize(1000, 700);
    loaded->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loaded.get()));
    EXPECT_EQ(r.prompts.shown().size(), 0u);
    // The whole recording, and the span the run showed.
    loaded->Redraw();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(loaded->Series[i]->visible());
        EXPECT_EQ(breaksOf(loaded->Series[i]), gap) << i;
    }
    // With the loaded window showing the run's span, both charts must hold the same break and the
    // same number of points.
    loaded->ChartDrt->xAxis->setRange(run->TimeAxis().Min, run->TimeAxis().Max);
    loaded->Redraw();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(breaksOf(run->Series[i]), gap);
        EXPECT_EQ(breaksOf(loaded->Series[i]), gap);
        EXPECT_EQ(loaded->Series[i]->data()->size(), run->Series[i]->data()->size());
    }

    // A recording without gaps draws as it always did.
    loaded->LoadAcquisitionFile(writeRecording(folder.path(), 2000, 500));
    loaded->Redraw();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(breaksOf(loaded->Series[i]).empty()) << i;
}

TEST_F(FormGraficoDrtTest, RedrawDrawsTheVisibleSpanWithAtMostTwoPointsAColumn)
{
    // 20000 rows 20 ms apart span 0 to 399.98 s.
    auto w = open(writeRecording(folder.path(), 20000, 12345));
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, 20000));
    w->Redraw();
    // One column per pixel of the plot area; at least 100 are required so the bounds below mean
    // something.
    const int columns = w->ChartDrt->axisRect()->width();
    ASSERT_GT(columns, 100);
    const auto data = w->Series[0]->data();
    EXPECT_LE(data->size(), 2 * columns + 2);
    EXPECT_GE(data->size(), columns);
    // The whole recording is shown, its one spike included.
    bool spike = false;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        spike = spike || it->value == 9.0f;
    EXPECT_TRUE(spike);
    // A hidden curve holds no points in the chart.
    EXPECT_EQ(w->Series[8]->data()->size(), 0);

    // Zoomed into one second, the chart draws the samples themselves.
    w->ChartDrt->xAxis->setRange(9.99, 11.01);
    w->Redraw();
    // 51 sample times lie in the span, 10.00 through 11.00 s in 20 ms steps; the expected count
    // adds two more points to these.
    EXPECT_EQ(w->Series[0]->data()->size(), 51 + 2);
    EXPECT_EQ(counts(*w)[0], 20000);  // the store keeps them all
}

TEST_F(FormGraficoDrtTest, ALongRecordingLoadsWithProgressAndTheWindowStillPainting)
{
    const int rows = 300000;
    const QString name = writeRecording(folder.path(), rows, 7);
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Watch the window while it loads: timers still run.
    std::vector<int> progress;
    // Starts true and is only ever ANDed. A single observation with a control enabled or closing
    // allowed makes it false.
    bool locked = true;
    QTimer watch;
    watch.setInterval(0);
    // A zero-interval timer runs only when the event loop does, so any value collected shows that
    // the load handed control back to events while it ran.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w->Loading() && w->ProgressLoad->isVisible()) {
            progress.push_back(w->ProgressLoad->value());
            locked = locked && !w->ImageLoadFile->isEnabled() && !w->ImageExit->isEnabled() &&
                     !w->ImageRunStop->isEnabled() && !w->FormCloseQuery();
        }
    });
    watch.start();
    w->LoadAcquisitionFile(name);
    watch.stop();

    EXPECT_EQ(r.prompts.shown().size(), 0u);
    ASSERT_FALSE(progress.empty());
    // The progress values observed must never go backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(locked);
    EXPECT_FALSE(w->Loading());
    EXPECT_FALSE(w->ProgressLoad->isVisible());
    EXPECT_TRUE(w->ImageLoadFile->isEnabled());
    EXPECT_TRUE(w->ImageRunStop->isEnabled());
    EXPECT_EQ(counts(*w), std::vector<qsizetype>(11, rows));
    // A few bytes a value: a time and eleven floats a row, and no more than
    // the room the load reserved from the file size.
    EXPECT_LT(w->Store().MemoryBytes(), static_cast<std::size_t>(QFileInfo(name).size()) * 2);
    // The last row is at (300000 − 1) × 20 ms = 5999.98 s.
    EXPECT_NEAR(w->TimeAxis().Max, (rows - 1) * 0.02, 1e-9);
}

// The window with the program's own texts, as long as the user reads them.
class FormGraficoDrtOwnTextsTest : public FormGraficoDrtTest {
protected:
    // With the language library off, the window shows its own texts, as the ANNULLA ZOOM check
    // below confirms.
    FormGraficoDrtOwnTextsTest() : FormGraficoDrtTest({.profile = "type=30", .languageLibrary = false}) {}

    // Where a control lies in the window.
    static QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
};

TEST_F(FormGraficoDrtOwnTextsTest, LoadKeepsTheWindowOnTheScreen)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QRect screen = w->screen()->geometry();
    // The window fits from the design size up; ctest gives this binary a
    // screen of that size.
    if (screen.width() < 1024 || screen.height() < 768)
        GTEST_SKIP() << "a screen of 1024x768 at least is needed, this one is " << screen.width() << "x"
                     << screen.height();
    SCOPED_TRACE(QStringLiteral("screen %1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    ASSERT_EQ(w->LabelZoom->text(), QStringLiteral("ANNULLA ZOOM"));
    const QSize before = w->size();
    EXPECT_LE(before.width(), screen.width());

    // A recording long enough for the progress to show while it loads.
    dialogs.script(writeRecording(folder.path(), 200000, 7));
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { progressShown = progressShown || w->ProgressLoad->isVisible(); });
    watch.start();
    w->ImageLoadFileClick();
    watch.stop();
    // Events left pending after the load are processed before the layout is measured.
    QCoreApplication::processEvents();
    ASSERT_TRUE(progressShown);
    ASSERT_EQ(counts(*w)[0], 200000);

    // Loading must not resize the window.
    EXPECT_EQ(w->size(), before);
    EXPECT_LE(w->minimumSizeHint().width(), screen.width());
    // Every control of the bottom row and the whole legend lie inside it.
    for (const QWidget* c :
         std::initializer_list<const QWidget*>{w->GroupAcquisition, w->GroupSettings, w->ImageZoom, w->LabelZoom,
                                               w->ImagePrint, w->ImageExit, w->ChartDrt})
        EXPECT_TRUE(w->rect().contains(inWindow(c))) << c->objectName().toStdString();
    // The legend's right edge must stay within the chart widget.
    EXPECT_LE(w->ChartDrt->legend->outerRect().right(), w->ChartDrt->width());
}

TEST_F(FormGraficoDrtOwnTextsTest, HidingTheLegendWidensThePlot)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const int chart = w->ChartDrt->width();
    const int withLegend = w->ChartDrt->axisRect()->outerRect().width();
    // The legend takes more than 100 px, so the widening below is measurable.
    ASSERT_LT(withLegend, chart - 100);

    w->CheckLegend->click();
    QCoreApplication::processEvents();
    w->ChartDrt->replot();
    EXPECT_FALSE(w->ChartDrt->legend->visible());
    // The plot takes the legend's room: only the margins are left.
    EXPECT_GE(w->ChartDrt->axisRect()->outerRect().width(), chart - 8);
    // A click where a legend entry stood toggles no curve.
    const std::string before = shown(*w);
    // The point sits near the top right, where a legend entry stood.
    QTest::mouseClick(w->ChartDrt, Qt::LeftButton, {}, QPoint(chart - 20, 20));
    EXPECT_EQ(shown(*w), before);

    // Shown again, the legend is back with every entry, where a click reaches it.
    w->CheckLegend->click();
    QCoreApplication::processEvents();
    w->ChartDrt->replot();
    EXPECT_TRUE(w->ChartDrt->legend->visible());
    // Shown again, the plot returns to exactly its earlier width.
    EXPECT_EQ(w->ChartDrt->axisRect()->outerRect().width(), withLegend);
    ASSERT_EQ(w->ChartDrt->legend->itemCount(), grafico::kSeriesCount);
    const QRect entry = w->ChartDrt->LegendItem(0)->rect();
    QTest::mouseClick(w->ChartDrt, Qt::LeftButton, {}, entry.center());
    // Series 0 starts visible, so a click on its entry hides it, proving the entry receives clicks
    // again.
    EXPECT_FALSE(w->Series[0]->visible());
}

TEST_F(FormGraficoDrtTest, TimeLabelsReadLikeThreeDigitsAndOneDecimalAtLeastEightyPixelsApart)
{
    auto w = open();
    w->resize(1024, 708);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->ChartDrt->replot(QCustomPlot::rpImmediateRefresh);
    const QVector<double> ticks = w->BottomAxis->tickVector();
    const QVector<QString> labels = w->BottomAxis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 3);
    ASSERT_EQ(labels.size(), ticks.size());
    const QChar point = complib::DecimalSeparator();
    // The first label pads to three integer digits and one decimal, for example "000.0" when the
    // separator is a point.
    EXPECT_EQ(labels[0], QStringLiteral("000") + point + QLatin1Char('0'));
    for (int i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(labels[i], complib::FormatGroupedFixed(ticks[i], 3, 1, point, complib::ThousandSeparator()));
    const double apart = w->BottomAxis->coordToPixel(ticks[1]) - w->BottomAxis->coordToPixel(ticks[0]);
    // Adjacent time labels stand at least 80 px apart.
    EXPECT_GE(apart, 80);
    // No minor ticks on the time axis, four between labels on the value axis.
    QVector<double> major, minor;
    // The tickers are asked directly with the C locale, so the counts depend only on the axis
    // ranges.
    w->BottomAxis->ticker()->generate(w->BottomAxis->range(), QLocale::c(), 'g', 6, major, &minor, nullptr);
    EXPECT_TRUE(minor.isEmpty());
    w->LeftAxis->ticker()->generate(w->LeftAxis->range(), QLocale::c(), 'g', 6, major, &minor, nullptr);
    ASSERT_GE(major.size(), 2);
    // Four minor ticks per gap: with 4 major ticks, for example, 3 gaps × 4 = 12 minor ticks.
    EXPECT_EQ(minor.size(), (major.size() - 1) * 4);
}

TEST_F(FormGraficoDrtTest, ZoomAndPanAreUndoneByTheZoomPicture)
{
    auto w = open(fixture("one-bank.txt"));
    w->resize(1024, 708);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->ChartDrt->replot(QCustomPlot::rpImmediateRefresh);
    const grafico::AxisRange time = w->TimeAxis(), value = w->ValueAxis();
    // All mouse points below are offsets from the plot area, so they land inside it.
    const QRect area = w->ChartDrt->axisRect()->rect();

    // A rectangle dragged with the left button zooms both axes into it.
    QTest::mousePress(w->ChartDrt, Qt::LeftButton, {}, area.topLeft() + QPoint(100, 50));
    QTest::mouseMove(w->ChartDrt, area.topLeft() + QPoint(200, 150));
    // The drag runs from (100, 50) to (300, 250) past the area's corner, a 200 px square inside
    // the plot.
    QTest::mouseRelease(w->ChartDrt, Qt::LeftButton, {}, area.topLeft() + QPoint(300, 250));
    EXPECT_GT(w->TimeAxis().Min, time.Min);
    EXPECT_LT(w->TimeAxis().Max - w->TimeAxis().Min, time.Max - time.Min);
    // The rectangle lies below the top of the plot, so the value maximum drops.
    EXPECT_LT(w->ValueAxis().Max, value.Max);
    // The right button pans the time axis only.
    const grafico::AxisRange zoomed = w->TimeAxis();
    QTest::mousePress(w->ChartDrt, Qt::RightButton, {}, area.center());
    QTest::mouseMove(w->ChartDrt, area.center() + QPoint(-100, 40));
    QTest::mouseRelease(w->ChartDrt, Qt::RightButton, {}, area.center() + QPoint(-100, 40));
    // Dragging left by 100 px moves the view to later times; the vertical 40 px leaves the time
    // span unchanged.
    EXPECT_GT(w->TimeAxis().Min, zoomed.Min);
    EXPECT_NEAR(w->TimeAxis().Max - w->TimeAxis().Min, zoomed.Max - zoomed.Min, 1e-9);

    w->ImageZoomClick();
    // The zoom picture restores both original ranges and puts the time axis back on automatic.
    EXPECT_EQ(w->TimeAxis(), time);
    EXPECT_EQ(w->ValueAxis(), value);
    EXPECT_TRUE(w->TimeAxisAutomatic());
    // Nothing left to undo.
    w->ImageZoomClick();
    // A second click with nothing to undo leaves the ranges as they are.
    EXPECT_EQ(w->TimeAxis(), time);
}

// ---- Print, keys and closing -----------------------------------------------------------

TEST_F(FormGraficoDrtTest, PrintRunsTheDialogAndPrintsEachCopy)
{
    auto w = open();
    printer.copies = 3;
    w->ImagePrintClick();
    EXPECT_EQ(printer.dialogs, 1);
    // One copies dialog, then one PrintOnce per copy, each given the window's chart.
    EXPECT_EQ(printer.printed, (std::vector<QCustomPlot*>(3, w->ChartDrt)));
    printer.copies = 0;  // cancelled
    w->ImagePrintClick();
    // A dialog returning 0 copies prints nothing more.
    EXPECT_EQ(printer.printed.size(), 3u);
}

TEST_F(FormGraficoDrtTest, EscClosesOnlyWhileStoppedAndClosingDeletesTheRecording)
{
    auto w = open();
    w->show();
    w->ImageRunStopClick();
    tick(*w);
    const QString temp = w->Recorder().TempFileName();
    // Escape is sent to a range edit, so the key has to reach the window through a focused child.
    QTest::keyClick(w->EditMinRange, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // While running, close() is refused through FormCloseQuery and the recording stays on disk.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_TRUE(QFile::exists(temp));

    w->ImageRunStopClick();
    QTest::keyClick(w->EditMinRange, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // Once stopped, Escape closes the window with mrCancel.
    EXPECT_EQ(w->result(), TFormGraficoDrt::mrCancel);
    EXPECT_FALSE(QFile::exists(temp));
    // Closing deletes the unsaved recording, leaving the Acquisition folder empty.
    EXPECT_TRUE(acquisitionFiles().isEmpty());
    // The poll item and the poll timer are left as the live view set them.
    EXPECT_EQ(r.dm().PollItem, 1);
    // Closing leaves the poll item and TimerIO as SetUp set them: item 1, timer not running.
    EXPECT_FALSE(r.dm().TimerIO && r.dm().TimerIO->isActive());
}

TEST_F(FormGraficoDrtTest, ExitPictureClosesWithCancel)
{
    auto w = open();
    w->show();
    w->ImageExitClick();
    // The exit picture hides the window and sets its result to mrCancel, as Escape does when
    // stopped.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), TFormGraficoDrt::mrCancel);
}

} // namespace
