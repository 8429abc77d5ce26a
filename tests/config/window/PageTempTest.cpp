// The Temperatura page against the simulated ECU: the sensor parameters as
// the ECU holds them, their editing, the characteristic learnt from the live
// count or typed in, the check boxes and the gas sensor list.
#include "PageRig.h"

#include "config/mapk/FormModificaMappa.h"
#include "config/tables/CorrectionGrid.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"

#include "config/window/pages/PageTemp.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>

namespace {

// The sensor parameter item: pull-up as a high and a low byte, the temperature step, the first
// temperature and the point count, in that order.
constexpr int kParametri = 0x8a;
// The item holding the learnt characteristic; point n sits in element n, shown on grid row n + 1.
constexpr int kPoints = 0x8b;

class PageTemp : public pagetest::PageRig {
protected:
    void SetUp() override
    {
        // The lambda runs before the page opens, so the page's first load already sees these
        // values. The pull-up is split as 8 × 256 + 152 = 2200, and the low byte is held signed.
        // The last temperature shown is derived as -20 + 10 × 15 = 130.
        open(cfgwin::PageTemp, [this] {
            // The vehicle's sensor in use: pull-up 2200 ohm (8 and 152, held
            // as -104), steps of 10 from -20, 15 points.
            const std::int32_t parameters[] = {8, -104, 10, -20, 15};
            ASSERT_TRUE(r.sim().PokeItem(kParametri, parameters));
            // Read first and changed in place, so every other bit of item 0x03 stays as the
            // simulated ECU holds it.
            std::vector<std::int32_t> flags;
            r.sim().PeekItem(0x03, flags);
            // This bit is what the tests then find as the engine sensor box ticked and as flag 10
            // set.
            flags[1] |= 0x4;
            ASSERT_TRUE(r.sim().PokeItem(0x03, flags));
        });
    }

    // A frame with the engine sensor's count, read by the window's tick.
    void live(std::uint8_t count)
    {
        // The other bytes stay zero; only byte 12 carries the count the page reads.
        std::array<std::uint8_t, 50> frame{};
        frame[12] = count;
        r.sim().SetLiveFrame(frame);
        // The tick is run by hand so the frame is read now. Stopping the timer afterwards keeps a
        // later tick from reading a frame the test did not set.
        w->TimerDatiTimer();
        w->TimerDati->stop();
    }
    static void type(TNumericEdit* e, const QString& text)
    {
        // Focus comes first, so the exit handler called next sees the editor as the one being
        // left.
        e->setFocus();
        e->setText(text);
    }
    // The dialog's answer: value and mode, or Annulla; what it showed first.
    void answer(const QString& value, int mode, bool ok = true)
    {
        // Replaces the dialog's modal run: no window waits for a user. `opened` counts each
        // opening, and `prefill` keeps the text the dialog showed before the answer overwrote it.
        w->FormModificaMappa->SetModalRunner([this, value, mode, ok](TFormModificaMappa& d) {
            ++opened;
            prefill = d.EditData->text();
            d.EditData->setText(value);
            d.SetItemIndex(mode);
            (ok ? d.ButtonOK : d.ButtonAnnulla)->click();
            // The dialog's own result is returned, so the page sees OK or Annulla exactly as a
            // real run reports it.
            return d.result();
        });
    }
    // The key goes straight to the grid's handler and not through Qt's event queue.
    void key(int k) { w->Page<TPageTemp>().DrawGridTemp->OnKeyPress(k); }
    void doubleClick(int col, int row)
    {
        const QRect cell = w->Page<TPageTemp>().DrawGridTemp->CellRect(col, row);
        // The double click is aimed at the centre of the cell, so it lands on that column and row
        // whatever the grid's sizes.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(cell.center()), QPointF(cell.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->Page<TPageTemp>().DrawGridTemp, &e);
    }

    int opened = 0;
    QString prefill;
};

TEST_F(PageTemp, ShowsTheSensorAsTheEcuHoldsIt)
{
    // The low byte of the pull-up is read as unsigned: 2200, not 1944.
    EXPECT_EQ(w->Page<TPageTemp>().EditRPullUp->text(), QStringLiteral("2200"));
    EXPECT_EQ(w->Page<TPageTemp>().EditDeltaT->text(), QStringLiteral("10"));
    EXPECT_EQ(w->Page<TPageTemp>().EditTMin->text(), QStringLiteral("-20"));
    EXPECT_EQ(w->Page<TPageTemp>().EditTMax->text(), QStringLiteral("130"));
    // 15 points plus the header row.
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->RowCount(), 16);
    EXPECT_TRUE(w->Page<TPageTemp>().CheckTempMotore->isChecked());
    for (QWidget* c : {static_cast<QWidget*>(w->Page<TPageTemp>().DrawGridTemp),
                       static_cast<QWidget*>(w->Page<TPageTemp>().ButtonNuoviParametri),
                       static_cast<QWidget*>(w->Page<TPageTemp>().EditTMax),
                       static_cast<QWidget*>(w->Page<TPageTemp>().LabelParametriTemp)})
        EXPECT_TRUE(c->isVisibleTo(w->Page(cfgwin::PageTemp))) << c->objectName().toStdString();
    for (TNumericEdit* e : {w->Page<TPageTemp>().EditRPullUp, w->Page<TPageTemp>().EditDeltaT,
                            w->Page<TPageTemp>().EditTMin, w->Page<TPageTemp>().EditTMax})
        EXPECT_TRUE(e->isReadOnly());
    // Unticked, the whole sensor block goes.
    w->Page<TPageTemp>().CheckTempMotore->click();
    EXPECT_FALSE(w->Page<TPageTemp>().DrawGridTemp->isVisibleTo(w->Page(cfgwin::PageTemp)));
    EXPECT_FALSE(w->Page<TPageTemp>().EditRPullUp->isVisibleTo(w->Page(cfgwin::PageTemp)));
    EXPECT_EQ(r.dm().GetFlag(10), 0);
}

TEST_F(PageTemp, LeavingAnUntouchedParameterWritesNothing)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    // A first click starts the editing, and a second click ends it, as a later test shows.
    ASSERT_TRUE(w->Page<TPageTemp>().SensorEditing);
    EXPECT_EQ(w->Page<TPageTemp>().ButtonNuoviParametri->text(), rig::text(239));
    EXPECT_FALSE(w->Page<TPageTemp>().EditRPullUp->isReadOnly());
    for (TNumericEdit* e : {w->Page<TPageTemp>().EditRPullUp, w->Page<TPageTemp>().EditDeltaT,
                            w->Page<TPageTemp>().EditTMin, w->Page<TPageTemp>().EditTMax})
        w->Page<TPageTemp>().EditRPullUpExit(e);
    EXPECT_TRUE(writes(kParametri).empty());
    EXPECT_EQ(ecu(kParametri), (std::vector<std::int32_t>{8, -104, 10, -20, 15}));
}

TEST_F(PageTemp, TypedParametersAreStored)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    type(w->Page<TPageTemp>().EditRPullUp, QStringLiteral("4700"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditRPullUp);
    // 4700 = 18 × 256 + 92, with 92 below 128, so no sign flip; 2200 below goes back to 8 and
    // -104.
    EXPECT_EQ(ecu(kParametri), (std::vector<std::int32_t>{18, 92, 10, -20, 15}));
    type(w->Page<TPageTemp>().EditRPullUp, QStringLiteral("2200"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditRPullUp);
    EXPECT_EQ(ecu(kParametri)[0], 8);
    EXPECT_EQ(ecu(kParametri)[1], -104);
    EXPECT_EQ(w->Page<TPageTemp>().EditRPullUp->text(), QStringLiteral("2200"));

    // Step 5 up to 180: 40 points would not fit, 30 do.
    type(w->Page<TPageTemp>().EditDeltaT, QStringLiteral("5"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditDeltaT);
    type(w->Page<TPageTemp>().EditTMax, QStringLiteral("180"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditTMax);
    // From -20 in steps of 5, reaching 180 takes 40 points. The ECU keeps 30, so the maximum is
    // recomputed as -20 + 5 × 30 = 130 and the grid has 31 rows.
    EXPECT_EQ(ecu(kParametri)[4], 30);
    EXPECT_EQ(w->Page<TPageTemp>().EditTMax->text(), QStringLiteral("130"));
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->RowCount(), 31);
    // A highest temperature not above the first: one point.
    type(w->Page<TPageTemp>().EditTMin, QStringLiteral("50"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditTMin);
    type(w->Page<TPageTemp>().EditTMax, QStringLiteral("40"));
    w->Page<TPageTemp>().EditRPullUpExit(w->Page<TPageTemp>().EditTMax);
    // A maximum at or below the minimum leaves one point, with the maximum shown as 50 + 5 = 55.
    // The learning row and the grid cursor go back to the first point.
    EXPECT_EQ(ecu(kParametri)[4], 1);
    EXPECT_EQ(w->Page<TPageTemp>().EditTMax->text(), QStringLiteral("55"));
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->RowCount(), 2);
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 1);
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->Row(), 1);
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->Col(), 2);
}

TEST_F(PageTemp, LeavingTheEditingTakesWhatWasTypedAndUsesTheVehicleSensor)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    type(w->Page<TPageTemp>().EditTMin, QStringLiteral("-10"));
    // The second click ends the editing and still stores the -10 typed and not yet left.
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    EXPECT_FALSE(w->Page<TPageTemp>().SensorEditing);
    EXPECT_EQ(w->Page<TPageTemp>().ButtonNuoviParametri->text(), rig::text(238));
    EXPECT_TRUE(w->Page<TPageTemp>().EditTMin->isReadOnly());
    EXPECT_EQ(ecu(kParametri)[3], -10);

    // Unticked while editing, then another page: the editing ends with the
    // vehicle's sensor in use, and the box shows it.
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    w->Page<TPageTemp>().CheckTempMotore->click();
    ASSERT_EQ(r.dm().GetFlag(10), 0);
    // Changing page ends the editing. The unticked box is put back to the vehicle's sensor, flag
    // 10 set again.
    w->PageControl->setCurrentIndex(w->TabIndex(cfgwin::PageMappa));
    EXPECT_FALSE(w->Page<TPageTemp>().SensorEditing);
    EXPECT_EQ(r.dm().GetFlag(10), 1);
    EXPECT_TRUE(w->Page<TPageTemp>().CheckTempMotore->isChecked());
    EXPECT_TRUE(w->Page<TPageTemp>().DrawGridTemp->isVisibleTo(w->Page(cfgwin::PageTemp)));
}

TEST_F(PageTemp, SpaceLearnsTheLiveCountPointByPoint)
{
    // Outside the editing the table changes nothing.
    live(120);
    // Space, Enter and a double click are each tried here, and none of them opens the dialog or
    // writes.
    key(' ');
    key(13);
    answer(QStringLiteral("1"), 0);
    doubleClick(2, 3);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(writes(kPoints).empty());

    // This leaves two points to learn, as the two Space presses below fill them.
    ASSERT_TRUE(r.dm().SetParametriTempMotore(4, 2));
    // The page is reloaded so it takes in the parameters just set.
    w->Page<TPageTemp>().TabTempShow();
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    w->Page<TPageTemp>().DrawGridTemp->setFocus();
    EXPECT_TRUE(w->Page<TPageTemp>().LabelInstr->isVisibleTo(w->Page(cfgwin::PageTemp)));
    key(' ');
    EXPECT_EQ(ecu(kPoints)[0], 120);
    // Each learnt point moves both the learning row and the grid cursor one row on.
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 2);
    EXPECT_EQ(w->Page<TPageTemp>().DrawGridTemp->Row(), 2);
    live(90);
    key(' ');
    EXPECT_EQ(ecu(kPoints)[1], 90);
    // After the last point the button is next, and Space learns no more.
    EXPECT_TRUE(w->Page<TPageTemp>().ButtonNuoviParametri->hasFocus());
    EXPECT_FALSE(w->Page<TPageTemp>().LabelInstr->isVisibleTo(w->Page(cfgwin::PageTemp)));
    r.sim().ClearCalls();
    key(' ');
    EXPECT_TRUE(writes(kPoints).empty());
}

TEST_F(PageTemp, WhileNoFrameComesSpaceLearnsNothing)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    w->Page<TPageTemp>().DrawGridTemp->setFocus();
    live(120);
    // The frame reads fail from here on: the count of the last frame is no
    // reading of now.
    r.sim().AddFault({.op = protovyx::Op::ReadBlock, .times = -1});
    w->TimerDatiTimer();
    w->TimerDati->stop();
    r.sim().ClearCalls();
    key(' ');
    EXPECT_TRUE(writes(kPoints).empty());
    // The learning row has not moved: the failed read blocks the point, not just its write.
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 1);
    r.sim().ClearFaults();
    live(90);
    key(' ');
    EXPECT_EQ(ecu(kPoints)[0], 90);
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 2);
}

TEST_F(PageTemp, EnterTypesThePointInVoltsOrOhm)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    w->Page<TPageTemp>().DrawGridTemp->setFocus();
    // A live count of 255 is 0 ohm.
    live(255);
    w->Page<TPageTemp>().DrawGridTemp->SetCurrent(3, 1);
    answer(QStringLiteral("2200"), 0);
    key(13);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prefill.toDouble(), 0);
    // A count of 255 is shown as 0 in the dialog. Typed as 2200 Ω against the 2200 Ω pull-up it is
    // 2200 × 255 / 4400 = 127 (integer division of 127.5).
    EXPECT_EQ(ecu(kPoints)[0], 2200 * 255 / (2200 + 2200));
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 2);
    // In volts, a percentage of the stored point: 1 V (51) + 100 % = 102.
    ASSERT_TRUE(r.dm().SetEcuTempMotore(1, 51));
    w->Page<TPageTemp>().DrawGridTemp->SetCurrent(2, 2);
    // Mode 2 takes the value as a percentage of the stored point.
    answer(QStringLiteral("100"), 2);
    key(13);
    EXPECT_EQ(ecu(kPoints)[1], 102);
    // Annulla writes nothing; Enter away from the learning row opens nothing.
    r.sim().ClearCalls();
    answer(QStringLiteral("1"), 0, false);
    key(13);
    w->Page<TPageTemp>().DrawGridTemp->SetCurrent(2, 7);
    key(13);
    // Three openings in all: Enter at row 1, Enter at row 2, and the Annulla. Enter at row 7 did
    // not open the dialog.
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(writes(kPoints).empty());
}

TEST_F(PageTemp, DoubleClickChoosesThePoint)
{
    w->Page<TPageTemp>().ButtonNuoviParametriClick();
    answer(QStringLiteral("2.5"), 0);
    // The header holds no point.
    doubleClick(2, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 1);
    // The index and temperature columns only choose the row to learn.
    doubleClick(1, 5);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 5);
    w->Page<TPageTemp>().DrawGridTemp->SetCurrent(2, 6);
    doubleClick(2, 6);
    EXPECT_EQ(opened, 1);
    // Grid row 6 is point 5, and the learning row then moves on to 7.
    EXPECT_EQ(ecu(kPoints)[5], 127);
    EXPECT_EQ(w->Page<TPageTemp>().LearningRow, 7);
}

TEST_F(PageTemp, CheckBoxesWriteTheirFlagsAndLoadingWritesNothing)
{
    w->Page<TPageTemp>().TabTempShow();
    // Loading the page must not write the flags back.
    EXPECT_TRUE(writes(0x03).empty());
    struct Case {
        QCheckBox* box;
        int flag;
    };
    // The reducer box holds flag 8 and the gas box flag 9.
    for (const Case c : {Case{w->Page<TPageTemp>().CheckTempRiduttore, 8}, {w->Page<TPageTemp>().CheckTempGas, 9}}) {
        const bool was = r.dm().GetFlag(c.flag) != 0;
        c.box->click();
        EXPECT_EQ(r.dm().GetFlag(c.flag) != 0, !was) << c.flag;
        c.box->setFocus();
        // Return on a focused box toggles it again, so the flag is back where it started.
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_EQ(r.dm().GetFlag(c.flag) != 0, was) << c.flag;
    }
}

TEST_F(PageTemp, TheGasSensorListWritesOnlyAChosenOtherType)
{
    ASSERT_EQ(r.dm().GetTipoSensoreTemperaturaGas(), 0);
    ASSERT_EQ(w->Page<TPageTemp>().ComboTempRiduttore->currentIndex(), 0);
    // Enter on the entry already stored (index 0, type 0) writes nothing, and neither does Enter
    // with no entry chosen (-1).
    w->Page<TPageTemp>().ComboTempRiduttoreKeyPress(QChar(13));
    w->Page<TPageTemp>().ComboTempRiduttore->setCurrentIndex(-1);
    w->Page<TPageTemp>().ComboTempRiduttoreKeyPress(QChar(13));
    EXPECT_TRUE(writes(0x86).empty());
    w->Page<TPageTemp>().ComboTempRiduttore->setCurrentIndex(1);
    w->Page<TPageTemp>().ComboTempRiduttoreKeyPress(QChar(13));
    // List entry 1 is stored as type 2.
    EXPECT_EQ(ecu(0x86), (std::vector<std::int32_t>{2}));
    // A stored type the list does not hold shows no choice.
    ASSERT_TRUE(r.dm().SetTipoSensoreTemperaturaGas(1));
    w->Page<TPageTemp>().TabTempShow();
    // The stored type 1 is held by no entry, so no entry is chosen.
    EXPECT_EQ(w->Page<TPageTemp>().ComboTempRiduttore->currentIndex(), -1);
}

} // namespace
