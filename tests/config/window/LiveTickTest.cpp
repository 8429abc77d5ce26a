// The configuration window's live tick against the simulated ECU in virtual
// time: what one frame puts on the live bar, the second bank of a short
// frame, the OBD reads of their pages, the diagnosis lamp's rhythm and the
// operating point in the grids, gone from them while no frame comes.
#include "PanelBarraAccess.h"
#include "config/live/LiveBar.h"
#include "config/mapk/DrawGridK.h"
#include "config/tables/CorrectionGrids.h"
#include "config/window/FormConfig.h"
#include "config/window/PanelBarra.h"
#include "product/constants/BuildConstants.h"
#include "tests/support/rig/DataModuleRig.h"
#include "tests/support/rig/MapAxes.h"

#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageCorrezioni.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageMappa.h"
#include "config/window/pages/PageSensori.h"
#include "plat/Colors.h"
#include "plat/PictureButton.h"
#include "plat/Shape.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Fixture for every test below: a rig on the given simulated profile, map axes loaded, an optional
// `prepare` step, five seconds of virtual driving, then the configuration window opened with its
// data timer stopped, so that reads happen only through tick().
class LiveTickTest : public ::testing::Test {
protected:
    // prepare: what the image holds beyond the map axes, before the window opens.
    explicit LiveTickTest(const std::string& profile = "type=56;warmup=1",
                          const std::function<void(TStreamDati&)>& prepare = {})
        : r({.profile = profile})
    {
        // Copies the simulated profile's type into the data module before connecting, so the
        // window builds its pages for the ECU type the simulator answers as (56 here, 79 or 30 in
        // the subclasses below).
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type);
        r.connectEcu();
        rig::LoadMapAxes(r.dm());
        // Runs after the map axes load and before the window opens, so whatever it sets is already
        // in the image when the window builds its pages and cell bounds.
        if (prepare)
            prepare(r.dm());
        // The engine drives on gas from here on.
        r.clock.advance(5000);
        w = std::make_unique<TFormConfig>(nullptr);
        TConfigMainHooks hooks;
        // The hook holds the address of the member extraSeen; w is declared after it, so the
        // window is destroyed before the flag and the rig it refers to.
        hooks.extraInjectionSeen = &extraSeen;
        w->SetMainHooks(hooks);
        w->LoadTexts();
        w->show();
        // Stopped so that each read in these tests comes from an explicit tick().
        w->TimerDati->stop();
    }
    // Closes the dialog before unique_ptr deletes the window.
    ~LiveTickTest() override { w->done(0); }

    // Page constants go through TabIndex rather than being used as tab indices directly, since a
    // page's tab can be hidden for some ECU types.
    void showPage(int page) { w->PageControl->setCurrentIndex(w->TabIndex(page)); }

    // One tick, 20 ms after the one before.
    void tick()
    {
        // Virtual time moves before the handler runs, so each read sees 20 ms more; 45 ticks are
        // 900 ms.
        r.clock.advance(20);
        w->TimerDatiTimer();
    }

    // The frame the last tick read, decoded on its own.
    dm::TLiveValues lastFrame()
    {
        // Scans from the newest recorded call back to the last block-1 read, the live frame, and
        // takes its output bytes.
        const auto reads = r.callsOf("ReadBlock");
        std::vector<std::uint8_t> bytes;
        for (auto it = reads.rbegin(); it != reads.rend(); ++it)
            if (it->code == 1) {
                bytes.assign(it->out.begin(), it->out.end());
                break;
            }
        dm::TLiveValues v;
        // Decoded apart from the window, so tests can compare the window against the frame. The
        // second bank is decoded only for frames of at least 20 bytes: a 19-byte frame gives
        // false, a 50-byte frame true.
        dm::DecodeLiveValues(dm::DecodeLiveFrame(bytes.data(), static_cast<int>(bytes.size())), r.dm().GetTimeBase(),
                             r.dm().SensorTables, bytes.size() >= 20, v);
        return v;
    }

    // Counts ReadBlock calls for one block code since the simulator's calls were last cleared.
    int blockReads(int block)
    {
        int n = 0;
        for (const auto& c : r.callsOf("ReadBlock"))
            n += c.code == block;
        return n;
    }

    rig::DataModuleRig r;
    bool extraSeen = false;
    std::unique_ptr<TFormConfig> w;
};

TEST_F(LiveTickTest, OneFrameOnTheLiveBar)
{
    // Cleared so that only this tick's reads are counted.
    r.sim().ClearCalls();
    tick();
    // One live-frame read per tick.
    EXPECT_EQ(blockReads(1), 1);
    EXPECT_TRUE(w->TimerDati->isActive()); // started again after the read
    const dm::TLiveValues v = lastFrame();
    ASSERT_GT(v.Rpm, 0u);
    EXPECT_EQ(bartest::Bar(*w).LiveValues.Rpm, v.Rpm);
    EXPECT_EQ(bartest::Bar(*w).LiveValues.StatusFlags, v.StatusFlags);
    EXPECT_EQ(bartest::Bar(*w).LabGiri->text(), QString::number(v.Rpm));
    EXPECT_EQ(bartest::Bar(*w).LabApMotBenz->text(), cfglive::BarTimeText(v.PetrolTime1, QLatin1Char('.')));
    // The bar shows MapPressure times 0.01 to two decimals, so a raw 10130 reads "101.30".
    EXPECT_EQ(bartest::Bar(*w).LabPressioneColl->text(), QString::number(v.MapPressure * 0.01, 'f', 2));
    EXPECT_EQ(w->Page<TPageSensori>().LabLivello->text(), QString::number(v.Level)); // the Sensori page's level
    // On gas: the gas pictures and text.
    EXPECT_EQ(bartest::Bar(*w).ImageCommutatore->currentId(), cfglive::PicGas);
    EXPECT_EQ(bartest::Bar(*w).LabelBenzina->text(), rig::text(175));
    // The Mappa page's grid exists even though that page was never shown.
    EXPECT_NE(w->Page<TPageMappa>().DrawGridK, nullptr);
}

TEST_F(LiveTickTest, TheFuelStateOnTheMappaPage)
{
    showPage(cfgwin::PageMappa);
    const TPageMappa& page = w->Page<TPageMappa>();
    // Checked before any frame comes, so the change the first frame makes is visible.
    ASSERT_EQ(page.ImagePallino->currentId(), cfglive::PicDotPetrol); // as the window starts
    tick();
    // The first frame's changes, as the window's bar state took them.
    const dm::TLiveValues v = lastFrame();
    ASSERT_NE(v.StatusFlags & dm::LIVE_ON_GAS, 0);
    // A fresh BarState, stepped once with this frame's flags, repeats what the window's own state
    // did on its first frame, so its fuel picture is the one the page should show.
    cfglive::BarState fresh;
    bool seen = false;
    const cfglive::BarChanges c = cfglive::StepBar(fresh, v.StatusFlags, v.StatusLow, {}, seen);
    ASSERT_TRUE(c.fuel);
    EXPECT_EQ(page.ImagePallino->currentId(), c.fuel->pallino);
    EXPECT_NE(page.ImagePallino->currentId(), cfglive::PicDotPetrol);
    // The grid draws its dot at the size of ImagePallino's current picture.
    EXPECT_EQ(page.DrawGridK->DotSize(), page.ImagePallino->currentPicture().deviceIndependentSize().toSize());
    // The enrichment bar follows bit 0 of the low status.
    EXPECT_EQ(page.ImageBar2->currentId(),
              (v.StatusLow & 0x01) ? cfglive::PicEmissionsDot : cfglive::PicEmissionsDotGas);
}

TEST_F(LiveTickTest, AShortFrameKeepsTheSecondBank)
{
    // The profile has a second probe; otherwise the second bank label would be empty and prove
    // nothing.
    ASSERT_TRUE(r.dm().HasSecondaSonda());
    tick();
    const QString second = bartest::Bar(*w).LabApMot2Benz->text();
    ASSERT_FALSE(second.isEmpty());
    const QString first = bartest::Bar(*w).LabApMotBenz->text();
    // 19 bytes is one short of the 20 that hold the second bank, as lastFrame decodes it.
    r.sim().SetLiveFrameLength(19);
    // Later in the drive cycle, where the petrol time has moved.
    r.clock.advance(4000);
    tick();
    EXPECT_NE(bartest::Bar(*w).LabApMotBenz->text(), first);
    EXPECT_EQ(bartest::Bar(*w).LabApMot2Benz->text(), second);
    r.sim().SetLiveFrameLength(50);
    tick();
    // A full frame again carries the second bank, and by now its value has moved.
    EXPECT_NE(bartest::Bar(*w).LabApMot2Benz->text(), second);
}

TEST_F(LiveTickTest, ObdBlocksOnTheirPagesOnly)
{
    showPage(cfgwin::PageConfigurazione);
    r.sim().ClearCalls();
    // Calls are not cleared again before the Mappa tick, so the count of 1 there also proves the
    // Configurazione tick read no block 8.
    tick();
    EXPECT_EQ(blockReads(8), 0);
    showPage(cfgwin::PageMappa);
    tick();
    EXPECT_EQ(blockReads(8), 1);
    EXPECT_EQ(blockReads(9), 0);
    EXPECT_TRUE(w->Page<TPageMappa>().PanelCorrettori0->isVisibleTo(w->Page(cfgwin::PageMappa)));
    EXPECT_TRUE(w->Page<TPageMappa>().PanelCorrettori1->isVisibleTo(w->Page(cfgwin::PageMappa)));
    EXPECT_TRUE(w->Page<TPageMappa>().ImageObdOk->isVisibleTo(w->Page(cfgwin::PageMappa)));
    EXPECT_TRUE(w->Page<TPageMappa>().LabCorrFast0->text().endsWith(QLatin1Char('%')));
    // Adatta reads both OBD blocks, 8 and 9, on one tick.
    showPage(cfgwin::PageAdatta);
    r.sim().ClearCalls();
    tick();
    EXPECT_EQ(blockReads(8), 1);
    EXPECT_EQ(blockReads(9), 1);
    EXPECT_TRUE(w->Page<TPageAdatta>().LabCorrMinimo->text().endsWith(QLatin1Char('%')));
    EXPECT_TRUE(w->Page<TPageAdatta>().LabCorrFuoriMinimo->text().endsWith(QLatin1Char('%')));
    showPage(cfgwin::PageEmissioni);
    tick();
    // Calls are not cleared here; only what the Emissioni page shows is checked.
    EXPECT_TRUE(w->Page<TPageEmissioni>().PanelLambdaObd0->isVisibleTo(w->Page(cfgwin::PageEmissioni)));
    EXPECT_TRUE(w->Page<TPageEmissioni>().LabOxigen0->text().endsWith(QLatin1Char('V')));
}

TEST_F(LiveTickTest, AnEmptyObdReplyDoesNotShortenTheNextRead)
{
    showPage(cfgwin::PageMappa);
    // Block 8 now answers with no bytes.
    r.sim().SetBlockReplyLength(8, 0);
    r.sim().ClearCalls();
    tick();
    // The window stores the length of the empty reply as 0 and shows no correction panel from it.
    EXPECT_EQ(bartest::Bar(*w).ObdBlockLength, 0);
    // All zeros: nothing to show.
    EXPECT_FALSE(w->Page<TPageMappa>().PanelCorrettori0->isVisibleTo(w->Page(cfgwin::PageMappa)));
    // With -1 the next reply comes back 50 bytes long, as ObdBlockLength then shows.
    r.sim().SetBlockReplyLength(8, -1);
    tick();
    EXPECT_EQ(bartest::Bar(*w).ObdBlockLength, 50);
    EXPECT_TRUE(w->Page<TPageMappa>().PanelCorrettori0->isVisibleTo(w->Page(cfgwin::PageMappa)));
    // Every block-8 read, including the one right after the empty reply, offered 50 bytes of room
    // rather than the 0 the empty reply returned.
    for (const auto& c : r.callsOf("ReadBlock")) {
        if (c.code == 8) {
            EXPECT_EQ(c.row, 50); // the capacity offered
        }
    }
}

TEST_F(LiveTickTest, TheDiagnosisLampIsLookedAtEvery20Ticks)
{
    r.sim().ClearCalls();
    // Two reads of item 0x21 in 45 ticks fit one read per 20 ticks and rule out one on the first
    // tick as well.
    for (int i = 0; i < 45; ++i)
        tick();
    int lampReads = 0;
    for (const auto& c : r.callsOf("ReadItem"))
        lampReads += c.code == 0x21;
    EXPECT_EQ(lampReads, 2);
    // This profile sets no diagnostic errors, so the dark lamp is the one shown.
    EXPECT_TRUE(bartest::Bar(*w).ImageDiagnosiOff->isVisibleTo(w->PanelBarra));
    EXPECT_FALSE(bartest::Bar(*w).ImageDiagnosiOn->isVisibleTo(w->PanelBarra));
}

TEST_F(LiveTickTest, TheDotFollowsTheEngineThroughMapK)
{
    showPage(cfgwin::PageMappa);
    tick();
    // Kept to show that a later operating point moves to another column.
    const int firstColumn = bartest::Bar(*w).MapKTracking.column;
    const QPoint first(w->Page<TPageMappa>().DrawGridK->OperatingPointX,
                       w->Page<TPageMappa>().DrawGridK->OperatingPointY);
    ASSERT_FALSE(first.isNull());
    // The dot lies in the cell of the tracked column and row.
    const QRect cell = w->Page<TPageMappa>().DrawGridK->CellRect(bartest::Bar(*w).MapKTracking.column + 1,
                                                                 bartest::Bar(*w).MapKTracking.row + 1);
    EXPECT_GE(first.x(), cell.left());
    EXPECT_LE(first.x(), cell.left() + cell.width());
    EXPECT_GE(first.y(), cell.top());
    EXPECT_LE(first.y(), cell.top() + cell.height());
    // The correction grids take the same map K row that the bar tracks.
    EXPECT_EQ(w->CorrectionGrids->Tracked.MapKRow, bartest::Bar(*w).MapKTracking.row);
    // Half a drive cycle later the engine runs elsewhere.
    r.clock.advance(12000);
    tick();
    EXPECT_NE(bartest::Bar(*w).MapKTracking.column, firstColumn);
    EXPECT_NE(
        QPoint(w->Page<TPageMappa>().DrawGridK->OperatingPointX, w->Page<TPageMappa>().DrawGridK->OperatingPointY),
        first);
    // The dot is the picture of ImagePallino.
    EXPECT_EQ(w->Page<TPageMappa>().DrawGridK->DotSize(),
              w->Page<TPageMappa>().ImagePallino->currentPicture().deviceIndependentSize().toSize());
}

TEST_F(LiveTickTest, TheEmissionsDotAndTheCorrectionColumns)
{
    showPage(cfgwin::PageEmissioni);
    tick();
    // Non-zero shows that a frame placed the dot; 0 is what the grids hold while no point is
    // placed.
    EXPECT_NE(w->CorrectionGrids->Tracked.OperatingPointX, 0);
    EXPECT_EQ(w->CorrectionGrids->Tracked.OperatingPointX, bartest::Bar(*w).EmissionTracking.dot.x());
    showPage(cfgwin::PageCorrezioni);
    tick();
    EXPECT_EQ(w->CorrectionGrids->Tracked.PressDiffColumn, bartest::Bar(*w).PressDiffTracking.column);
    // Both correction columns land past the first on the warm engine of this profile.
    EXPECT_GT(bartest::Bar(*w).PressDiffTracking.column, 0);
    EXPECT_GT(bartest::Bar(*w).TempRidTracking.column, 0);
}

TEST_F(LiveTickTest, WhileNoFrameComesTheBarShowsNothingAsCurrent)
{
    showPage(cfgwin::PageMappa);
    tick();
    tick();
    // Held across the gap to check that the same grid clears its point and places it again.
    DrawGridK* grid = w->Page<TPageMappa>().DrawGridK;
    ASSERT_NE(grid->OperatingPointX, 0);
    ASSERT_TRUE(bartest::Bar(*w).LabelBenzina->isVisibleTo(w->PanelBarra));
    const std::uint32_t rpm = bartest::Bar(*w).LiveValues.Rpm;
    // Built fresh on each call from the bar's current labels, so each check reads the live
    // widgets.
    const auto readings = [this] {
        return std::vector<QLabel*>{
            bartest::Bar(*w).LabGiri,    bartest::Bar(*w).LabApMot,      bartest::Bar(*w).LabApMotBenz,
            bartest::Bar(*w).LabApMot2,  bartest::Bar(*w).LabApMot2Benz, bartest::Bar(*w).LabLambda,
            bartest::Bar(*w).LabLambda2, bartest::Bar(*w).LabPressione,  bartest::Bar(*w).LabPressioneColl,
            bartest::Bar(*w).LabTemp,    bartest::Bar(*w).LabTempMot,    bartest::Bar(*w).LabAdattaGas};
    };
    const QColor grey = plat::FromTColor(cfglive::kGrey);

    // Every frame read fails while the reconnect works.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .code = 1, .times = -1});
    // Three failed reads are enough for the bar to stop treating its readings as current.
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_FALSE(w->PanelBarra->ReadingsCurrent());
    for (QLabel* l : readings()) {
        // Each reading shows the same text, rig::text(91), on the grey fill.
        EXPECT_EQ(l->text(), rig::text(91)) << l->objectName().toStdString();
        EXPECT_EQ(l->palette().color(QPalette::Window), grey) << l->objectName().toStdString();
    }
    EXPECT_EQ(w->Page<TPageSensori>().LabLivello->text(), rig::text(91));
    EXPECT_FALSE(bartest::Bar(*w).LabelBenzina->isVisibleTo(w->PanelBarra));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(bartest::Bar(*w).StatusLamps.Level(i)->isVisibleTo(w->PanelBarra)) << i;
    EXPECT_EQ(grid->OperatingPointX, 0) << "the operating point left the map";
    EXPECT_EQ(bartest::Bar(*w).LiveValues.Rpm, rpm) << "the last frame's values stay for the switch";
    // A target taken while no frame comes shows text 91, not values from the old frame.
    w->Page<TPageMappa>().ImageTargetClick();
    EXPECT_EQ(w->Page<TPageMappa>().LabTarget1->text(), rig::text(91)) << "a target taken from an old frame";
    EXPECT_EQ(w->Page<TPageMappa>().LabTarget2->text(), rig::text(91));
    // The timer keeps running through the failures, so each tick tries the read again.
    EXPECT_TRUE(w->TimerDati->isActive());

    r.sim().ClearFaults();
    // One good frame is enough to make the readings current again.
    tick();
    EXPECT_TRUE(w->PanelBarra->ReadingsCurrent());
    EXPECT_EQ(bartest::Bar(*w).LabGiri->text(), QString::number(lastFrame().Rpm));
    EXPECT_EQ(bartest::Bar(*w).LabGiri->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(bartest::Bar(*w).LabAdattaGas->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(bartest::Bar(*w).LabelBenzina->isVisibleTo(w->PanelBarra));
    EXPECT_EQ(bartest::Bar(*w).LabelBenzina->text(), rig::text(175));
    EXPECT_NE(grid->OperatingPointX, 0) << "placed again by the first frame";
}

// The cut-off and extra-injection pictures go dark while no frame comes; the
// first frame after the gap shows them again from its own bits, although
// they are the bits of the frame before the gap.
TEST_F(LiveTickTest, AfterTheGapTheStatusPicturesShowTheFrameAgain)
{
    // An all-zero frame first, so the lit frame that follows changes its bits.
    std::array<std::uint8_t, 50> frame{};
    r.sim().SetLiveFrame(frame);
    tick(); // past the first tick's rule
    // Byte 11 carries the status flags: key on, on gas, cut-off and extra injection all set.
    frame[11] = dm::LIVE_KEY_ON | dm::LIVE_ON_GAS | dm::LIVE_CUTOFF | dm::LIVE_EXTRA_INJECTION;
    r.sim().SetLiveFrame(frame);
    tick();
    plat::PictureButton* cutoff = bartest::Bar(*w).ImageCutoff;
    plat::PictureButton* extra = bartest::Bar(*w).ImageExtraInj;
    ASSERT_EQ(cutoff->currentId(), cfglive::PicCutoffOn);
    ASSERT_EQ(extra->currentId(), cfglive::PicExtraInjOn);

    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .code = 1, .times = -1});
    tick();
    tick();
    EXPECT_EQ(cutoff->currentId(), cfglive::PicCutoffOff);
    // Extra injection goes to its "seen" picture, not off, because it was lit before the gap.
    EXPECT_EQ(extra->currentId(), cfglive::PicExtraInjSeen);

    r.sim().ClearFaults();
    tick();
    // The same bits as before the gap light the pictures again, although they did not change.
    EXPECT_EQ(cutoff->currentId(), cfglive::PicCutoffOn);
    EXPECT_EQ(extra->currentId(), cfglive::PicExtraInjOn);
}

TEST_F(LiveTickTest, BoundsFollowTheBreakpoints)
{
    // Built when the window shows.
    EXPECT_EQ(bartest::Bar(*w).MapKTracking.columnBounds.size(),
              static_cast<std::size_t>(r.dm().GetNumeroColonne() + 1));
    // Bound 1 lies halfway between breakpoints 0 and 1: breakpoints of 1000 and 1500 give 1250.
    EXPECT_EQ(bartest::Bar(*w).MapKTracking.columnBounds[1], (r.dm().GetRifGiriK(0) + r.dm().GetRifGiriK(1)) >> 1);
    EXPECT_EQ(bartest::Bar(*w).EmissionTracking.rowBounds.size(), 5u);
    EXPECT_EQ(bartest::Bar(*w).PressDiffTracking.bounds.size(), 14u);
    // The changed breakpoint reaches the bounds only when BuildAllCellBounds runs again.
    r.dm().SetRifGiriK(1, r.dm().GetRifGiriK(1) + 100);
    w->PanelBarra->BuildAllCellBounds();
    EXPECT_EQ(bartest::Bar(*w).MapKTracking.columnBounds[1], (r.dm().GetRifGiriK(0) + r.dm().GetRifGiriK(1)) >> 1);
}

class LiveTickMonoplug : public LiveTickTest {
protected:
    // Profile type 79, the monoplug ECU, as the tests on it assert.
    LiveTickMonoplug() : LiveTickTest("type=79;warmup=1") {}
};

// The marks of the operating point in the correction tables and on the
// variator: there while frames come, gone while every frame read fails (the
// grids draw what they drew before the first frame), back with the first
// frame after, although the warm engine's temperatures did not change.
class LiveTickMarks : public LiveTickTest {
protected:
    using LiveTickTest::LiveTickTest;

    using Marks = std::vector<int>; // -1: not marked
    // The grids as they draw now.
    static std::vector<QImage> pictures(const std::vector<TCorrectionGrid*>& grids)
    {
        // Each grid rendered to an image, so what it draws can be compared pixel for pixel.
        std::vector<QImage> out;
        for (TCorrectionGrid* g : grids)
            out.push_back(g->grab().toImage());
        return out;
    }
    // The names of the grids that draw as in `then` (same) or not.
    static std::vector<std::string> drawnAs(const std::vector<TCorrectionGrid*>& grids, const std::vector<QImage>& then,
                                            bool same)
    {
        // Returns the names of grids whose image matches `then` when same is true, or differs when
        // it is false; an empty result means every grid passed.
        const std::vector<QImage> now = pictures(grids);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < grids.size(); ++i)
            if ((now[i] == then[i]) == same)
                out.push_back(grids[i]->objectName().toStdString());
        return out;
    }

    // On `page`: the marks and their grids before the first frame, with
    // frames, while they fail and after; `whileFailing` checks more.
    void marksGoWhileFramesFail(int page, const std::vector<TCorrectionGrid*>& grids,
                                const std::function<Marks()>& marks, const std::function<void()>& whileFailing = {})
    {
        showPage(page);
        const Marks none = marks();
        // Before any frame every mark is -1.
        ASSERT_TRUE(std::ranges::all_of(none, [](int m) { return m == -1; }));
        const std::vector<QImage> blank = pictures(grids);

        tick();
        tick();
        for (int m : marks())
            EXPECT_GE(m, 0) << "marked while frames come";
        // An empty list means no grid still draws as it did before the first frame.
        EXPECT_EQ(drawnAs(grids, blank, true), std::vector<std::string>{}) << "every grid draws its mark";
        const dm::TLiveValues before = lastFrame();

        r.sim().AddFault({.op = protovyx::Op::ReadBlock, .code = 1, .times = -1});
        for (int i = 0; i < 3; ++i)
            tick();
        ASSERT_FALSE(w->PanelBarra->ReadingsCurrent());
        EXPECT_EQ(marks(), none) << "no mark while no frame comes";
        // Here an empty list means every grid draws exactly its picture from before the first
        // frame.
        EXPECT_EQ(drawnAs(grids, blank, false), std::vector<std::string>{})
            << "every grid draws as before the first frame";
        if (whileFailing)
            whileFailing();

        r.sim().ClearFaults();
        tick();
        ASSERT_TRUE(w->PanelBarra->ReadingsCurrent());
        // The same raw temperatures rule out a changed value as the reason the marks come back.
        ASSERT_EQ(lastFrame().GasTempRaw, before.GasTempRaw) << "the same temperatures after the gap";
        ASSERT_EQ(lastFrame().ReducerTempRaw, before.ReducerTempRaw);
        for (int m : marks())
            EXPECT_GE(m, 0) << "marked again by the first frame";
        EXPECT_EQ(drawnAs(grids, blank, true), std::vector<std::string>{}) << "every grid draws its mark again";
    }

    // The Correzioni page's columns: gas and reducer temperature, gas
    // pressure, and map K's row over DrawPressPassaggio.
    Marks correctionMarks() const
    {
        // The three correction columns plus map K's row, as drawn over DrawPressPassaggio.
        const tables::TrackedCells& t = w->CorrectionGrids->Tracked;
        return {t.TempGasColumn, t.TempRidColumn, t.PressDiffColumn, t.MapKRow};
    }
    // The Correzioni grids the ECU type shows.
    std::vector<TCorrectionGrid*> correctionGrids() const
    {
        std::vector<TCorrectionGrid*> out;
        const TCorrectionGrids& g = *w->CorrectionGrids;
        // Only grids visible on the Correzioni page count, so types 30 and 79 each give a
        // different set of three.
        for (TCorrectionGrid* grid : {g.DrawGridTempGas, g.DrawGridTempRid, g.DrawGridPressDiff, g.DrawPressPassaggio})
            if (grid->isVisibleTo(w->Page(cfgwin::PageCorrezioni)))
                out.push_back(grid);
        return out;
    }
};

class LiveTickMarks30 : public LiveTickMarks {
protected:
    LiveTickMarks30() : LiveTickMarks("type=30;warmup=1") {}
};

TEST_F(LiveTickMarks30, TheCorrectionColumnsGoWhileNoFrameComes)
{
    ASSERT_EQ(correctionGrids().size(), 3u); // the gas pressure's grid, not the petrol return's
    marksGoWhileFramesFail(cfgwin::PageCorrezioni, correctionGrids(), [this] { return correctionMarks(); });
}

class LiveTickMarksMonoplug : public LiveTickMarks {
protected:
    LiveTickMarksMonoplug() : LiveTickMarks("type=79;warmup=1") {}
};

TEST_F(LiveTickMarksMonoplug, TheCorrectionColumnsAndThePressureCorrectionGoWhileNoFrameComes)
{
    ASSERT_EQ(r.dm().EcuInfo.EcuType, qz::ECU_TYPE_MONOPLUG);
    ASSERT_EQ(correctionGrids().size(), 3u); // the petrol return's grid, not the gas pressure's
    QLabel* correction = w->Page<TPageCorrezioni>().LabCorrPressAbs;
    marksGoWhileFramesFail(
        cfgwin::PageCorrezioni, correctionGrids(), [this] { return correctionMarks(); },
        [&] { EXPECT_EQ(correction->text().toStdString(), rig::text(91).toStdString()); });
    EXPECT_TRUE(correction->text().endsWith(QLatin1Char('%')));
    // After the gap it shows a percentage again, and on gas it is not zero.
    EXPECT_NE(correction->text(), QStringLiteral("0%")); // on gas
}

class LiveTickMarksVariator : public LiveTickMarks {
protected:
    // A variator with its MAP axis.
    LiveTickMarksVariator()
        : LiveTickMarks("type=30;warmup=1", [](TStreamDati& d) {
              // A variator with 8 rpm breakpoints from 1000 to 4500 in steps of 500 and 5 MAP
              // breakpoints from 0.2 to 1.0.
              d.VariatorePresent = 1;
              d.RifMapVariatorePresent = 1;
              for (int i = 0; i < 8; ++i)
                  d.SetRifGiriVariatore(i, 1000 + 500 * i);
              for (int i = 0; i < 5; ++i)
                  d.SetRifMapVariatore(i, 0.2 + 0.2 * i);
          })
    {}
};

TEST_F(LiveTickMarksVariator, TheVariatorCellGoesWhileNoFrameComes)
{
    // The variator tab is shown only because `prepare` turned the variator on.
    ASSERT_TRUE(w->PageTabVisible(cfgwin::PageVariatore));
    marksGoWhileFramesFail(cfgwin::PageVariatore, {w->CorrectionGrids->DrawGridVariatore}, [this] {
        const tables::TrackedCells& t = w->CorrectionGrids->Tracked;
        return Marks{t.VariatorColumn, t.VariatorRow};
    });
}

TEST_F(LiveTickMonoplug, TheAbsolutePressureCorrectionOnCorrezioni)
{
    ASSERT_EQ(r.dm().EcuInfo.EcuType, qz::ECU_TYPE_MONOPLUG);
    showPage(cfgwin::PageCorrezioni);
    tick();
    const dm::TLiveValues v = lastFrame();
    ASSERT_NE(v.StatusFlags & dm::LIVE_ON_GAS, 0);
    // The expected text comes from the same helper, fed the value of breakpoint 10 and the frame's
    // gas pressure.
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabCorrPressAbs->text(),
              cfglive::AbsolutePressureCorrection(true, static_cast<double>(r.dm().GetRifPressDiff(10)), v.GasPressure,
                                                  QLatin1Char('.'), rig::text(91)));
    EXPECT_NE(w->Page<TPageCorrezioni>().LabCorrPressAbs->text(), QStringLiteral("0%"));
}

} // namespace

TEST_F(LiveTickTest, TheEmissionsMapDrawsTheDotOfTheFuelInUse)
{
    showPage(cfgwin::PageEmissioni);
    tick();
    const dm::TLiveValues v = lastFrame();
    ASSERT_NE(v.StatusFlags & dm::LIVE_ON_GAS, 0);
    // No changeover is pending, so the dot is the gas one, not a fuel about to switch.
    ASSERT_EQ(v.StatusFlags & dm::LIVE_CHANGEOVER_PENDING, 0);
    const plat::PictureButton* dot = w->Page<TPageEmissioni>().ImageEmissioni;
    EXPECT_EQ(dot->currentId(), cfglive::PicEmissionsDotGas);
    // The map draws the picture the page shows.
    EXPECT_EQ(w->CorrectionGrids->EmissioniDot().cacheKey(), dot->currentPicture().cacheKey());
}

// The digits of a probe's reading read on every fill the bar gives it,
// whether its signal bit is set or not (WCAG contrast of bold text, 3:1).
TEST_F(LiveTickTest, TheProbeReadingsReadOnTheirColours)
{
    // One frame first, so the probe labels carry the palettes the bar gives them.
    tick();
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel in 0..1 into linear light: at or below 0.03928 it is divided by
        // 12.92, otherwise raised to the power 2.4.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        // Lighter over darker, each plus 0.05: white on black gives 1.05 / 0.05 = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (QLabel* probe : {bartest::Bar(*w).LabLambda, bartest::Bar(*w).LabLambda2})
        for (const auto group : {QPalette::Active, QPalette::Disabled})
            for (const std::uint32_t fill : {cfglive::kGreen, cfglive::kRed, cfglive::kGrey}) {
                // Each ink is checked against each of the three fills the bar can give a probe.
                const QColor ink = probe->palette().color(group, QPalette::WindowText);
                EXPECT_GE(contrast(ink, plat::FromTColor(fill)), 3.0)
                    << probe->objectName().toStdString() << (group == QPalette::Disabled ? " without" : " with")
                    << " its signal: " << ink.name().toStdString() << " on "
                    << plat::FromTColor(fill).name().toStdString();
            }
}
