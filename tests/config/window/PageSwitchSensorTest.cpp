// The Commutazione, Sensori and Pressione pages and the multi-element
// handlers of the sensor and injector pages, in the window against the
// simulated ECU's log.
#include "PanelBarraAccess.h"
#include "config/window/FormConfig.h"
#include "config/window/PanelBarra.h"
#include "datamodule/core/Scaling.h"
#include "tests/support/rig/DataModuleRig.h"

#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"
#include "plat/PictureButton.h"
#include "plat/Prompts.h"

#include "config/window/pages/PageCommutazione.h"
#include "config/window/pages/PageEmissioni.h"
#include "config/window/pages/PageIniezione.h"
#include "config/window/pages/PagePressione.h"
#include "config/window/pages/PageSensori.h"
#include "config/window/pages/PageTaratura.h"
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using protovyx::CallRecord;
using protovyx::Op;

// Item code of the option words. A flag changed through a page, such as SetFlag(19) or
// SetFlag(12), shows up as one WriteItem record with this code. The live bar's switch button also
// writes its 0x1800 bits through it, four times.
constexpr std::int32_t kOptionWords = 0x2303;
// Writes with this code are left out of writes(), so counts such as "exactly one write" ignore
// them.
constexpr std::int32_t kMarkerCode = 0x35;

// Each test gets a rig with the simulated ECU connected and a window that has its texts but is
// neither shown nor given an ECU read. Tests build the image themselves with held() and drive a
// page either through its Show handler or by showing the window and activating the page.
class PageSwitchSensorTest : public ::testing::Test {
protected:
    explicit PageSwitchSensorTest(const std::string& profile = "type=30") : r({.profile = profile})
    {
        // Taken from the simulated profile so the module's ECU type matches the simulated ECU
        // without a read. Item 0x15 is likewise set to the profile's variant.
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type);
        *r.dm().Item(0x15) = r.sim().CurrentProfile().hwVariant; // as the ECU's read gives it
        // Connected after the module is prepared. Tests that disconnect later (the old-hardware
        // test) see the page behave as with no ECU.
        r.connectEcu();
        // Parentless and not shown. Until a test calls show(), only the pages' Show and key
        // handlers run, and visible() must not depend on the window being on screen.
        w = std::make_unique<TFormConfig>(nullptr);
        w->LoadTexts();
    }

    // The image as a file or an earlier read left it: no write.
    template <class F>
    void held(F&& change)
    {
        // With write-through off, the change stays in the module image and reaches neither the ECU
        // nor its call log. It is switched back on so the handlers under test write through again.
        r.dm().WriteThrough = 0;
        change(r.dm());
        r.dm().WriteThrough = 1;
    }

    // The ECU's writes since the last ClearCalls, the marker's left out.
    std::vector<CallRecord> writes(Op op = Op::Any, std::int32_t code = -1)
    {
        // Only the five write operations count; reads and other calls in the log are skipped.
        std::vector<CallRecord> out;
        for (const auto& c : r.sim().Calls()) {
            const bool write = c.op == Op::WriteValue || c.op == Op::WriteElement || c.op == Op::WriteItem ||
                               c.op == Op::WriteCell || c.op == Op::WriteRow;
            // Op::Any matches every write operation and a negative code matches every code. For
            // example, writes(Op::WriteElement, 0x25) keeps only element writes of item 0x25, in
            // log order.
            if (write && c.code != kMarkerCode && (op == Op::Any || c.op == op) && (code < 0 || c.code == code))
                out.push_back(c);
        }
        return out;
    }
    // Empties both the ECU call log and the prompt log, so each step's expectations see only what
    // followed.
    void clear()
    {
        r.sim().ClearCalls();
        r.prompts.clear();
    }

    // Return is what commits a numeric editor. The text is set first so the commit sees the typed
    // value. An editor whose page never loaded writes nothing this way.
    static void enter(TNumericEdit* e, const QString& typed)
    {
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // A choice committed as the closed list's Enter does.
    void choose(TKeyComboBox* c, int item)
    {
        // The index is set first; the page's key handler then commits whatever is current.
        c->setCurrentIndex(item);
        // Character 13 is the carriage return that the handlers treat as Enter.
        const QChar enter(13);
        // ComboCambio and ComboSensore have their own handlers. Any other combo, including both
        // probe lists, goes to ComboSonda1KeyPress, which is told which combo it came from.
        if (c == w->Page<TPageCommutazione>().ComboCambio)
            w->Page<TPageCommutazione>().ComboCambioKeyPress(enter);
        else if (c == w->Page<TPageSensori>().ComboSensore)
            w->Page<TPageSensori>().ComboSensoreKeyPress(enter);
        else
            w->Page<TPageSensori>().ComboSonda1KeyPress(c, enter);
    }
    // Whether the control shows whenever its page does.
    bool visible(const char* name) const
    {
        // A name that no control has fails the test and counts as not visible.
        const QWidget* c = w->Control(QString::fromLatin1(name));
        if (!c) {
            ADD_FAILURE() << "no control " << name;
            return false;
        }
        // Walks up to the page sheet, and any explicitly hidden widget on the way makes the
        // control invisible. isHidden() is used rather than isVisible(), which is false for every
        // child of a window that is not shown. The walk stops at the sheet, so whether the page or
        // the window is shown does not count.
        for (; c && !isSheet(c); c = c->parentWidget())
            if (c->isHidden())
                return false;
        return true;
    }
    bool isSheet(const QWidget* c) const
    {
        // A widget is a sheet when it is one of the kPageCount pages the window holds.
        for (int p = 0; p < cfgwin::kPageCount; ++p)
            if (w->Page(p) == c)
                return true;
        return false;
    }

    rig::DataModuleRig r;
    std::unique_ptr<TFormConfig> w;
};

// ---------------------------------------------------------------------------
// Commutazione

TEST_F(PageSwitchSensorTest, SwitchPageLoadsTheChoicesTheEcuHoldsAndWritesNothing)
{
    // One loading case: the image's flags and elements, the radios expected checked, which editor
    // groups show, and the caption key of the rpm label.
    struct Case {
        const char* name;
        bool petrolAtIdle, contribution;
        int idleRpm, petrolRpm;
        double time3;
        QRadioButton* TPageCommutazione::*idle;
        QRadioButton* TPageCommutazione::*high;
        bool rpmEditor, stabilisation, spray, petrolBlock;
        QString rpmCaption;
    };
    // Flag 21 is set in the last two cases, yet they load different radios. "petrol" (idle rpm
    // 1100, time 15, contribution) checks RadioBenzina, while "petrol time short" (idle rpm 0,
    // time 29) checks RadioRientro. So the flag alone does not pick the idle choice.
    const Case cases[] = {
        {"gas", false, false, 0, 8500, 30, &TPageCommutazione::RadioGas, &TPageCommutazione::RadioGasAltiGiri, false,
         false, true, false, "T371"},
        {"return", false, false, 1100, 4500, 15, &TPageCommutazione::RadioRientro,
         &TPageCommutazione::RadioBenzinaAltiGiri, true, true, false, true, "T371"},
        {"petrol", true, true, 1100, 4500, 15, &TPageCommutazione::RadioBenzina,
         &TPageCommutazione::RadioContributoAltiGiri, true, false, false, true, "T502"},
        {"petrol time short", true, false, 0, 8500, 29, &TPageCommutazione::RadioRientro,
         &TPageCommutazione::RadioBenzinaAltiGiri, true, true, false, true, "T371"},
    };
    // The same window is loaded once per case; each case rewrites every value it depends on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        held([&](TStreamDati& d) {
            d.SetFlag(21, c.petrolAtIdle);
            d.SetFlag(20, c.contribution);
            d.SetElementByCode(673, 0, c.idleRpm);
            d.SetElementByCode(673, 1, c.petrolRpm);
            d.SetElementByCode(672, 3, c.time3);
        });
        // Cleared after held(), so any write seen below comes from loading the page alone.
        clear();
        w->Page<TPageCommutazione>().TabCommutazioneShow();
        EXPECT_TRUE(writes().empty());
        // Loading must leave the loading counter back at zero, or later clicks would only refresh.
        EXPECT_EQ(w->LoadingControls, 0);
        EXPECT_TRUE((w->Page<TPageCommutazione>().*c.idle)->isChecked());
        EXPECT_TRUE((w->Page<TPageCommutazione>().*c.high)->isChecked());
        EXPECT_EQ(visible("EditGiriMinimoPerBenzina"), c.rpmEditor);
        EXPECT_EQ(visible("EditIniettate"), c.stabilisation);
        EXPECT_EQ(visible("CheckSpruzzata"), c.spray);
        EXPECT_EQ(visible("EditGiriPerBenzina"), c.petrolBlock);
        EXPECT_EQ(visible("EditTempoBenzina1"), c.petrolBlock);
        EXPECT_EQ(w->Page<TPageCommutazione>().LabelGiriPerBenzina->text(), c.rpmCaption);
        // Every behaviour editor shows what the module holds.
        EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriMinimoPerBenzina->text(), QString::number(c.idleRpm));
        EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriPerBenzina->text(), QString::number(c.petrolRpm));
        EXPECT_NEAR(w->Page<TPageCommutazione>().EditTempoBenzina3->LastValue(), c.time3, 0.01);
        // Both editors show an element of code 163, truncated to an integer: element 0 in
        // EditIniettate and element 1 in EditUscita.
        for (auto [edit, element] : {std::pair{w->Page<TPageCommutazione>().EditIniettate, 0},
                                     std::pair{w->Page<TPageCommutazione>().EditUscita, 1}})
            EXPECT_EQ(edit->text(), QString::number(dm::TruncToInt(r.dm().GetElementByCode(163, element))))
                << edit->objectName().toStdString();
        // Enabled here, unlike the old-hardware case, where every choice is greyed.
        EXPECT_TRUE(w->Page<TPageCommutazione>().RadioGas->isEnabled());
    }
    // EditRitMin shows one value from two bytes; the mode list the mode.
    held([](TStreamDati& d) {
        // The two bytes 44 (code 17) and 1 (code 178) show together as 300 in EditRitMin. The
        // editor test later types 300 and finds these same two bytes in the ECU.
        d.SetValueByCode(17, 44);
        d.SetValueByCode(178, 1);
        // Switch mode 1 selects list entry 1, and in this mode the gas temperature editor stays
        // hidden.
        d.SetTipoCommutazione(1);
    });
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    EXPECT_EQ(w->Page<TPageCommutazione>().EditRitMin->text(), QStringLiteral("300"));
    EXPECT_EQ(w->Page<TPageCommutazione>().ComboCambio->currentIndex(), 1);
    EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriCambio->text(), QStringLiteral("1600")); // the mode bit is not rpm
    EXPECT_TRUE(w->Page<TPageCommutazione>().EditTempGas->isHidden());
}

// With hardware variant 1 and an ECU connected, loading forces the gas choices, writes them, and
// greys all six radios.
TEST_F(PageSwitchSensorTest, OldHardwareForcesTheGasChoicesOfTheConnectedEcu)
{
    *r.dm().Item(0x15) = 1;
    held([](TStreamDati& d) {
        d.SetFlag(21, true);
        d.SetElementByCode(673, 0, 1100);
        d.SetElementByCode(673, 1, 4500);
    });
    clear();
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    EXPECT_TRUE(w->Page<TPageCommutazione>().RadioGas->isChecked());
    EXPECT_TRUE(w->Page<TPageCommutazione>().RadioGasAltiGiri->isChecked());
    for (QRadioButton* b :
         {w->Page<TPageCommutazione>().RadioGas, w->Page<TPageCommutazione>().RadioRientro,
          w->Page<TPageCommutazione>().RadioBenzina, w->Page<TPageCommutazione>().RadioGasAltiGiri,
          w->Page<TPageCommutazione>().RadioBenzinaAltiGiri, w->Page<TPageCommutazione>().RadioContributoAltiGiri})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The gas choices are written: the ECU cannot run otherwise.
    EXPECT_EQ(r.dm().GetFlag(21), 0);
    // Element 673/0 goes to 0 and 673/1 to 8500, the same values as the "gas" loading case.
    EXPECT_EQ(static_cast<int>(r.dm().GetElementByCode(673, 0)), 0);
    EXPECT_EQ(static_cast<int>(r.dm().GetElementByCode(673, 1)), 8500);
    // Shown again, nothing more is written.
    clear();
    // The image now already holds the gas choices, so a second load has nothing to write.
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    EXPECT_TRUE(writes().empty());

    // Without an ECU the variant is not known: a configuration prepared
    // offline keeps its choices.
    r.sim().Disconnect();
    held([](TStreamDati& d) { d.SetFlag(21, true); });
    clear();
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(w->Page<TPageCommutazione>().RadioRientro->isChecked());
    EXPECT_EQ(r.dm().GetFlag(21), 1);
    EXPECT_FALSE(w->Page<TPageCommutazione>().RadioRientro->isEnabled());
}

// Outside loading, a radio click writes its preset values and refreshes the page; while loading,
// it only refreshes.
TEST_F(PageSwitchSensorTest, RadioClicksWriteTheirPresetsAndLoadingOnlyRefreshes)
{
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    ASSERT_TRUE(w->Page<TPageCommutazione>().RadioGas->isChecked());
    clear();
    w->Page<TPageCommutazione>().RadioRientro->click();
    // 0x2a1 is code 673 in hex. Choosing Rientro writes element 0, the idle rpm, as 1100.
    EXPECT_EQ(writes(Op::WriteElement, 0x2a1).size(), 1u);
    EXPECT_EQ(static_cast<int>(r.dm().GetElementByCode(673, 0)), 1100);
    EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriMinimoPerBenzina->text(), QStringLiteral("1100"));
    EXPECT_TRUE(visible("EditIniettate"));

    // The contribution ticks the spray box, writes its values and relabels.
    held([](TStreamDati& d) { d.SetFlag(24, true); });
    // The box is cleared on screen while flag 24 is set, matching the inverted option, so the
    // contribution click has to tick it.
    w->Page<TPageCommutazione>().CheckSpruzzata->setChecked(false);
    clear();
    w->Page<TPageCommutazione>().RadioContributoAltiGiri->click();
    EXPECT_TRUE(w->Page<TPageCommutazione>().CheckSpruzzata->isChecked());
    EXPECT_EQ(r.dm().GetFlag(20), 1);
    EXPECT_EQ(r.dm().GetFlag(24), 0);
    EXPECT_EQ(static_cast<int>(r.dm().GetElementByCode(673, 1)), 4500);
    // The contribution preset also sets elements 1 and 3 of code 672 to 2 and 15, and switches
    // both labels to the contribution keys.
    EXPECT_NEAR(static_cast<double>(r.dm().GetElementByCode(672, 1)), 2, 0.01);
    EXPECT_NEAR(static_cast<double>(r.dm().GetElementByCode(672, 3)), 15, 0.01);
    EXPECT_EQ(w->Page<TPageCommutazione>().LabelGiriPerBenzina->text(), QStringLiteral("T502"));
    EXPECT_EQ(w->Page<TPageCommutazione>().LabelTempiBenzina->text(), QStringLiteral("T503"));
    EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriPerBenzina->text(), QStringLiteral("4500"));

    // The spray box writes its option inverted.
    clear();
    // The box now goes from ticked to clear, so flag 24 returns to 1.
    w->Page<TPageCommutazione>().CheckSpruzzata->click();
    EXPECT_EQ(r.dm().GetFlag(24), 1);

    // While loading a click refreshes the page only.
    w->LoadingControls = 1;
    clear();
    w->Page<TPageCommutazione>().RadioGas->click();
    w->Page<TPageCommutazione>().RadioGasAltiGiri->click();
    w->Page<TPageCommutazione>().CheckSpruzzata->click();
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(visible("EditGiriMinimoPerBenzina"));
    EXPECT_FALSE(visible("EditGiriPerBenzina"));
    EXPECT_EQ(w->Page<TPageCommutazione>().LabelGiriPerBenzina->text(), QStringLiteral("T371"));
    w->LoadingControls = 0;
}

TEST_F(PageSwitchSensorTest, EditorsOfTheSwitchPageCommitTheirOwnWay)
{
    // Builds the gas temperature table for the module's sensor type before the pages load.
    r.dm().BuildTemperaturaGasTable(r.dm().GetTipoSensoreTemperaturaGas());
    w->Page<TPageCommutazione>().TabCommutazioneShow();
    w->Page<TPageEmissioni>().TabEmissioniShow();
    struct Case {
        TNumericEdit* edit;
        QString typed;
        // Written is the expected write sequence in log order. Value writes carry -1 as their
        // element, so EditRitMin expects code 17 and then code 178.
        std::vector<std::pair<std::int32_t, std::int32_t>> written; // (code, element or -1)
        QString shown;
    };
    // EditRitardoGiriEmulazione typed as 900 is clamped and shown as 500; its two codes, 135 and
    // 107, are written.
    const Case cases[] = {
        {w->Page<TPageCommutazione>().EditRitMin, "300", {{17, -1}, {178, -1}}, "300"},
        {w->Page<TPageEmissioni>().EditRitardoGiriEmulazione, "900", {{135, -1}, {107, -1}}, "500"}, // its limit
        {w->Page<TPageCommutazione>().EditTempGasBassa, "5", {{0x51, 2}}, "5"},
        {w->Page<TPageCommutazione>().EditGiriMinimoPerBenzina, "900", {{0x2a1, 0}}, "900"},
        {w->Page<TPageCommutazione>().EditGiriPerBenzina, "6000", {{0x2a1, 1}}, "6000"},
        {w->Page<TPageCommutazione>().EditTempoBenzina3, "12.5", {{0x2a0, 3}}, "12.5"},
        {w->Page<TPageCommutazione>().EditUscita, "4", {{0xa3, 1}}, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed.toStdString());
        clear();
        enter(c.edit, c.typed);
        std::vector<std::pair<std::int32_t, std::int32_t>> seen;
        // Pairs every write's code and row in log order, so both the set and the order of writes
        // are checked.
        for (const auto& x : writes())
            seen.emplace_back(x.code, x.row);
        EXPECT_EQ(seen, c.written);
        EXPECT_EQ(c.edit->text(), c.shown);
        // Enter again on what is shown writes nothing.
        clear();
        // After a commit the editor matches the module, so a second Enter finds no change to
        // write.
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_TRUE(writes().empty());
    }
    // Typing 300 left the two EditRitMin bytes at 44 and 1, the pair that loads as 300.
    std::vector<std::int32_t> v;
    r.sim().PeekItem(17, v);
    EXPECT_EQ(v.at(0), 44);
    r.sim().PeekItem(178, v);
    EXPECT_EQ(v.at(0), 1);
}

TEST_F(PageSwitchSensorTest, ModeCommitShowsTheGroupsOfTheMode)
{
    // Flag 0 set means Monofuel, entry 3 of the list. 2200 is held in code 0x210 for the threshold
    // editor to show once the mode changes.
    held([](TStreamDati& d) {
        d.SetFlag(0, true);
        d.SetValueByCode(0x210, 2200);
    });
    w->show();
    w->SetActivePage(cfgwin::PageCommutazione, true);
    ASSERT_EQ(w->Page<TPageCommutazione>().ComboCambio->currentIndex(), 3);
    EXPECT_EQ(w->Page<TPageCommutazione>().ComboCambio->currentText(), QStringLiteral("Monofuel"));
    EXPECT_FALSE(visible("EditGiriCambio"));
    EXPECT_FALSE(visible("EditRitMin"));

    // Monofuel again: the option stays and no mode is written.
    clear();
    // Choosing the mode already held writes no mode value and keeps flag 0. The Emissioni page's
    // EditCicchetto stays unhidden.
    choose(w->Page<TPageCommutazione>().ComboCambio, 3);
    EXPECT_TRUE(writes(Op::WriteValue, 0x210).empty());
    EXPECT_EQ(r.dm().GetFlag(0), 1);
    EXPECT_FALSE(visible("EditTempGas"));
    EXPECT_FALSE(w->Page<TPageEmissioni>().EditCicchetto->isHidden());

    // "in accelerazione": the mode is written, the option cleared and the
    // groups come back, the switch-over gas temperature with them.
    clear();
    // Entry 0 writes code 0x210 once and clears flag 0. It brings back the threshold, reducer
    // temperature, minimum delay and gas temperature groups, and relabels the Emissioni overlap
    // label.
    choose(w->Page<TPageCommutazione>().ComboCambio, 0);
    EXPECT_EQ(writes(Op::WriteValue, 0x210).size(), 1u);
    EXPECT_EQ(r.dm().GetFlag(0), 0);
    EXPECT_EQ(w->Page<TPageCommutazione>().ComboCambio->currentIndex(), 0);
    for (const char* name : {"EditGiriCambio", "EditTempRiduttore", "EditRitMin", "EditTempGas", "LabelTempGasCambio"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_EQ(w->Page<TPageCommutazione>().EditGiriCambio->text(), QStringLiteral("2200"));
    EXPECT_EQ(w->Page<TPageEmissioni>().LabelSovrapposizione->text(), QStringLiteral("T118"));
    // "partenza a gas" hides the threshold.
    choose(w->Page<TPageCommutazione>().ComboCambio, 2);
    EXPECT_FALSE(visible("EditGiriCambio"));
    w->done(0);
}

TEST_F(PageSwitchSensorTest, SwitchButtonOnTheLiveBarAsksForTheOtherFuel)
{
    ASSERT_EQ(bartest::Bar(*w).ImageCommutatore->parentWidget(), w->PanelBarra);
    // Status 0x90, per the test's own note, means key on and running on gas.
    bartest::Bar(*w).LiveValues.StatusFlags = 0x90; // key on, on gas
    clear();
    emit bartest::Bar(*w).ImageCommutatore->clicked();
    const auto options = writes(Op::WriteItem, kOptionWords);
    // The click writes the option words four times. Bits 0x1800 go through 0x1000, both bits,
    // 0x0800 and finally none. The last write comes 600 ms after the second, and the button ends
    // enabled.
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].in[0] & 0x1800, 0x1000);
    EXPECT_EQ(options[1].in[0] & 0x1800, 0x1800);
    EXPECT_EQ(options[2].in[0] & 0x1800, 0x0800);
    EXPECT_EQ(options[3].in[0] & 0x1800, 0);
    EXPECT_EQ(options[3].timeMs - options[1].timeMs, 600u);
    EXPECT_TRUE(bartest::Bar(*w).ImageCommutatore->isEnabled());
}

// ---------------------------------------------------------------------------
// Sensori

TEST_F(PageSwitchSensorTest, LevelSensorListAndThresholds)
{
    // The level list has five entries, and entry 1 is the Quorin sender.
    w->Page<TPageSensori>().TabSensoriShow();
    ASSERT_EQ(w->Page<TPageSensori>().ComboSensore->count(), 5);
    EXPECT_EQ(w->Page<TPageSensori>().ComboSensore->itemText(1), QStringLiteral("Quorin 318470"));

    // "Quorin 318470": the inverted type and its thresholds, no panel.
    w->Page<TPageSensori>().PanelRifSensore->show();
    clear();
    // Entry 1 writes the sender type (0x24) once and its four thresholds (0x25) as elements. It
    // hides the reference panel and fills the level editors, for example 223 and 116 at the ends.
    choose(w->Page<TPageSensori>().ComboSensore, 1);
    EXPECT_EQ(writes(Op::WriteValue, 0x24).size(), 1u);
    EXPECT_EQ(writes(Op::WriteElement, 0x25).size(), 4u);
    EXPECT_TRUE(w->Page<TPageSensori>().PanelRifSensore->isHidden());
    EXPECT_EQ(w->Page<TPageSensori>().EditLivello1->text(), QStringLiteral("223"));
    EXPECT_EQ(w->Page<TPageSensori>().EditLivello4->text(), QStringLiteral("116"));
    // Reloading maps the stored type and thresholds back to entry 1.
    w->Page<TPageSensori>().TabSensoriShow();
    EXPECT_EQ(w->Page<TPageSensori>().ComboSensore->currentIndex(), 1);

    // "non standard invertito": the panel; a wrong series is refused.
    choose(w->Page<TPageSensori>().ComboSensore, 4);
    EXPECT_FALSE(w->Page<TPageSensori>().PanelRifSensore->isHidden());
    const std::array levels{w->Page<TPageSensori>().EditLivello1, w->Page<TPageSensori>().EditLivello2,
                            w->Page<TPageSensori>().EditLivello3, w->Page<TPageSensori>().EditLivello4};
    // Sets the four level editors' text without committing; only ImageConferma commits them,
    // together.
    const auto type = [&](std::array<const char*, 4> l) {
        for (std::size_t i = 0; i < 4; ++i)
            levels[i]->setText(QString::fromLatin1(l[i]));
    };
    clear();
    // A rising series is refused for an inverted sender: prompt T177 is shown and nothing is
    // written.
    type({"10", "20", "300", "400"});
    emit w->Page<TPageSensori>().ImageConferma->clicked();
    EXPECT_EQ(r.prompts.texts(), QStringList{"T177"});
    EXPECT_TRUE(writes().empty());
    // A falling series of an inverted sender is written; the page then shows
    // the inverted non-standard item.
    clear();
    // A falling series such as 200, 150, 100, 50 is accepted with no prompt, as four element
    // writes. Reloading then shows entry 4 with those levels.
    type({"200", "150", "100", "50"});
    emit w->Page<TPageSensori>().ImageConferma->clicked();
    EXPECT_TRUE(r.prompts.shown().empty());
    EXPECT_EQ(writes(Op::WriteElement, 0x25).size(), 4u);
    w->Page<TPageSensori>().TabSensoriShow();
    EXPECT_EQ(w->Page<TPageSensori>().ComboSensore->currentIndex(), 4);
    EXPECT_EQ(w->Page<TPageSensori>().EditLivello2->text(), QStringLiteral("150"));
}

TEST_F(PageSwitchSensorTest, ReturnToPetrolRemembersItsTimeWhileTheWindowLives)
{
    // Code 62 holds the return time in seconds; 3 makes the box load ticked.
    held([](TStreamDati& d) { d.SetValueByCode(62, 3); });
    w->show();
    w->SetActivePage(cfgwin::PageSensori, true);
    ASSERT_TRUE(w->Page<TPageSensori>().CheckRitornoBenzina->isChecked());
    EXPECT_TRUE(visible("EditRitornoBenzina"));
    EXPECT_EQ(w->Page<TPageSensori>().EditRitornoBenzina->text(), QStringLiteral("3"));
    clear();
    w->Page<TPageSensori>().CheckRitornoBenzina->click();
    // Unticking writes 255 and hides the time editor. Ticking again writes the 3 that this window
    // remembered, not 0.
    EXPECT_EQ(writes(Op::WriteValue, 62).at(0).in, std::vector<std::int32_t>{255});
    EXPECT_FALSE(visible("EditRitornoBenzina"));
    clear();
    w->Page<TPageSensori>().CheckRitornoBenzina->click();
    EXPECT_EQ(writes(Op::WriteValue, 62).at(0).in, std::vector<std::int32_t>{3});
    EXPECT_EQ(w->Page<TPageSensori>().EditRitornoBenzina->text(), QStringLiteral("3"));
    w->Page<TPageSensori>().CheckRitornoBenzina->click();
    w->done(0);
    // A new run of the program: on again means 0 seconds.
    w = std::make_unique<TFormConfig>(nullptr);
    w->LoadTexts();
    w->Page<TPageSensori>().TabSensoriShow();
    ASSERT_FALSE(w->Page<TPageSensori>().CheckRitornoBenzina->isChecked());
    clear();
    w->Page<TPageSensori>().CheckRitornoBenzina->click();
    EXPECT_EQ(writes(Op::WriteValue, 62).at(0).in, std::vector<std::int32_t>{0});
}

// ---------------------------------------------------------------------------
// The handlers of several elements and with side effects

TEST_F(PageSwitchSensorTest, SecondBankCorrectionGoesToAllTwelveElements)
{
    // With two probes the second-bank corrector is shown.
    held([](TStreamDati& d) { d.SetNumeroSonde(2); });
    w->Page<TPageSensori>().TabSensoriShow();
    EXPECT_TRUE(visible("EditCorrBancata2"));
    clear();
    enter(w->Page<TPageSensori>().EditCorrBancata2, QStringLiteral("-5"));
    // One typed value goes to every element of code 0x49E. That means twelve element writes, rows
    // 0 to 11 in order, each holding -5.
    const auto elements = writes(Op::WriteElement, 0x49E);
    ASSERT_EQ(elements.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(elements[static_cast<std::size_t>(i)].row, i);
        EXPECT_EQ(static_cast<int>(r.dm().GetElementByCode(0x49E, i)), -5) << i;
    }
    EXPECT_EQ(w->Page<TPageSensori>().EditCorrBancata2->text(), QStringLiteral("-5"));
    // One bank: the corrector goes.
    held([](TStreamDati& d) { d.SetNumeroSonde(1); });
    // After the image drops to one probe, ApplyBankVisibility hides the corrector and its shape.
    w->ApplyBankVisibility();
    EXPECT_FALSE(visible("EditCorrBancata2"));
    EXPECT_FALSE(visible("ShapeCorrettore"));
}

TEST_F(PageSwitchSensorTest, ProbeRolesStoreAndReapplyTheBankRules)
{
    // The live bar's second-probe reading.
    QLabel* probe2 = bartest::Bar(*w).LabLambda2;
    ASSERT_TRUE(probe2);
    // Set on the module directly, outside held(), so the probe lists take their roles from the
    // image.
    r.dm().TipiLambdaPresent = 1;
    held([](TStreamDati& d) {
        d.SetNumeroSonde(1);
        d.SetTipiLambda(2, 2);
    });
    w->Page<TPageSensori>().TabSensoriShow();
    EXPECT_EQ(w->Page<TPageSensori>().ComboSonda2->currentIndex(), 2);
    // Hidden by hand so that seeing it shown again proves the bank rules ran after the choice.
    probe2->hide();
    clear();
    choose(w->Page<TPageSensori>().ComboSonda2, 0);
    const auto roles = writes(Op::WriteValue, 0xab);
    ASSERT_EQ(roles.size(), 1u);
    // Probe 2's role sits in bits 0x30 of code 0xab, and entry 0 clears them, both in the ECU and
    // in the module.
    EXPECT_EQ(roles[0].in.at(0) & 0x30, 0);
    EXPECT_EQ(r.dm().GetTipiLambda(2), 0);
    EXPECT_EQ(w->Page<TPageSensori>().ComboSonda2->currentIndex(), 0);
    EXPECT_FALSE(probe2->isHidden()); // the bank rules ran again
    // Probe 1 to "Posteriore".
    clear();
    choose(w->Page<TPageSensori>().ComboSonda1, 2);
    // Probe 1's role sits in bits 0x3. Entry 2 stores 3, so the list index is not the stored
    // value.
    EXPECT_EQ(writes(Op::WriteValue, 0xab).at(0).in.at(0) & 0x3, 0x3);
}

TEST_F(PageSwitchSensorTest, OptionBoxesOfTheSensoriPage)
{
    w->Page<TPageSensori>().TabSensoriShow();
    ASSERT_FALSE(w->Page<TPageSensori>().CheckElettrovalvole->isChecked());
    // Fuel-line filling: ticking warns, clearing does not.
    clear();
    // Ticking writes the option words once, sets flag 19 and shows information prompt T364.
    // Clearing only resets the flag.
    w->Page<TPageSensori>().CheckElettrovalvole->click();
    ASSERT_EQ(writes(Op::WriteItem, kOptionWords).size(), 1u);
    EXPECT_EQ(r.dm().GetFlag(19), 1);
    EXPECT_EQ(r.prompts.texts(), QStringList{"T364"});
    EXPECT_EQ(r.prompts.shown()[0].icon, plat::PromptIcon::Information);
    clear();
    w->Page<TPageSensori>().CheckElettrovalvole->click();
    EXPECT_EQ(r.dm().GetFlag(19), 0);
    EXPECT_TRUE(r.prompts.shown().empty());

    // The dedicated wire switches its diagnosis off; clearing leaves it.
    held([](TStreamDati& d) { d.SetDiagnosi(0, 2, 0x0F); });
    clear();
    w->Page<TPageSensori>().CheckAlimentazione->click();
    EXPECT_EQ(r.dm().GetFlag(26), 1);
    const auto enables = writes(Op::WriteElement, 0x1c);
    ASSERT_EQ(enables.size(), 1u);
    EXPECT_EQ(enables[0].row, 0);
    // Ticking clears bit 0x04: 0x0F becomes 0x0B, written as element 0 of code 0x1c.
    EXPECT_EQ(enables[0].in.at(0), 0x0B);
    clear();
    w->Page<TPageSensori>().CheckAlimentazione->click();
    EXPECT_EQ(r.dm().GetFlag(26), 0);
    EXPECT_TRUE(writes(Op::WriteElement, 0x1c).empty());
    // Clearing the box writes no diagnosis, and 0x0B stays in the module.
    EXPECT_EQ(r.dm().GetDiagnosi(0, 2), 0x0B);

    // Loading the page writes nothing and shows no box.
    clear();
    // Loading the page reflects the options without writing them or showing their prompts.
    w->Page<TPageSensori>().TabSensoriShow();
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(r.prompts.shown().empty());
}

TEST_F(PageSwitchSensorTest, MaximumInjectionTimeIsFilterElementSix)
{
    w->Page<TPageIniezione>().TabIniezioneShow();
    clear();
    enter(w->Page<TPageIniezione>().EditTInjSup22, QStringLiteral("12.5"));
    // The maximum injection time is written as one element, row 6, of filter code 0x298.
    const auto filter = writes(Op::WriteElement, 0x298);
    ASSERT_EQ(filter.size(), 1u);
    EXPECT_EQ(filter[0].row, 6);
    EXPECT_NEAR(static_cast<double>(r.dm().GetTInjFiltro(6)), 12.5, 0.01);
    EXPECT_EQ(w->Page<TPageIniezione>().EditTInjSup22->text(), QStringLiteral("12.5"));
}

TEST_F(PageSwitchSensorTest, InjectorTimesWriteTheirOwnItemOncePerTyping)
{
    // Each editor is paired with the code its commit writes and the kind that GetTempoIniettore
    // reads it back by.
    TPageIniezione& page = w->Page<TPageIniezione>();
    const struct {
        TNumericEdit* edit;
        std::int32_t code;
        int kind;
    } times[] = {{page.EditAperturaInj, 0x253, 1},
                 {page.EditChiusuraInj, 0x252, 2},
                 {page.EditTempoMortoBenz, 0x27d, 3},
                 {page.EditTempoMortoGas, 0x27e, 4}};
    const QString typed = QStringLiteral("1.37");
    // Editors the page never loaded write nothing.
    clear();
    // Before TabIniezioneShow the editors have nothing loaded, so Enter writes nothing.
    for (const auto& t : times)
        enter(t.edit, typed);
    EXPECT_TRUE(writes().empty());

    page.TabIniezioneShow();
    for (const auto& t : times) {
        SCOPED_TRACE(t.edit->objectName().toStdString());
        // The loaded text must differ from 1.37, or the commit would see no change.
        ASSERT_NE(t.edit->text(), typed);
        clear();
        enter(t.edit, typed);
        const auto written = writes();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].op, Op::WriteValue);
        EXPECT_EQ(written[0].code, t.code);
        // Checked to within 0.05, since the stored time is scaled.
        EXPECT_NEAR(static_cast<double>(r.dm().GetTempoIniettore(t.kind)), 1.37, 0.05);
        EXPECT_EQ(t.edit->text(), typed);
        // What was typed is now what the module holds: Enter again writes
        // nothing until the editor is typed in again.
        clear();
        QTest::keyClick(t.edit, Qt::Key_Return);
        EXPECT_TRUE(writes().empty());
    }
}

// The parameter picks the fuel through flag 1: true for CNG, false for LPG.
class DefaultInjectionTimeTest : public PageSwitchSensorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultInjectionTimeTest, GoesToEveryRowOfTheFuelsColumn)
{
    const bool cng = GetParam();
    held([cng](TStreamDati& d) { d.SetFlag(1, cng); });
    w->Page<TPageTaratura>().TabTaraturaShow();
    // A refused row 0 leaves it as it was; the other rows get the value typed.
    r.sim().AddFault({.op = Op::WriteCell, .code = 0x28f, .row = 0});
    const QString before = w->Page<TPageTaratura>().EditTInjDefault->text();
    clear();
    enter(w->Page<TPageTaratura>().EditTInjDefault, QStringLiteral("4.5"));
    const auto cells = writes(Op::WriteCell, 0x28f);
    // All eight rows are still tried, in the fuel's column: 1 for CNG, 0 for LPG. Only rows 1 to 7
    // take 4.5.
    ASSERT_EQ(cells.size(), 8u);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(cells[static_cast<std::size_t>(row)].row, row);
        EXPECT_EQ(cells[static_cast<std::size_t>(row)].column, cng ? 1 : 0);
        if (row > 0) {
            EXPECT_NEAR(static_cast<double>(r.dm().GetTInjDefault(row, cng ? 1 : 0)), 4.5, 0.01);
        }
    }
    // With a row refused, the editor returns to the text it showed before.
    EXPECT_EQ(w->Page<TPageTaratura>().EditTInjDefault->text(), before);
}

// Names the two instances LPG and CNG after the parameter.
INSTANTIATE_TEST_SUITE_P(Fuels, DefaultInjectionTimeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "CNG" : "LPG"; });

// ---------------------------------------------------------------------------
// Pressione

TEST_F(PageSwitchSensorTest, ShowingTheMapSelectorWritesNothingClickingItWrites)
{
    // Flag 12 selects the internal map sensor; flag 13 is set in both runs.
    for (const bool internal : {true, false}) {
        SCOPED_TRACE(internal ? "internal" : "external");
        held([internal](TStreamDati& d) {
            d.SetFlag(12, internal);
            d.SetFlag(13, true);
        });
        // Bit 0x80 of item 0x1e135's first element marks the configuration as official, and
        // Modified is reset so any change made by loading would show.
        r.dm().Item(0x1e135)[0] |= 0x80; // an official configuration
        r.dm().Modified = 0;
        // Coming from another page and from the Pressione page itself, showing the page must write
        // nothing, leave Modified at zero and keep the configuration official.
        for (const int page : {cfgwin::PageConfigurazione, cfgwin::PagePressione}) {
            w->SetActivePage(page, false);
            clear();
            w->show();
            w->SetActivePage(cfgwin::PagePressione, true);
            EXPECT_TRUE(writes().empty()) << page;
            EXPECT_EQ(r.dm().Modified, 0) << page;
            EXPECT_TRUE(r.dm().GetUfficiale()) << page;
            EXPECT_EQ(w->Page<TPagePressione>().RadioMapInterno->isChecked(), internal);
            // The parameter panel shows only for the external sensor, while the selectors stay
            // hidden in both cases.
            EXPECT_EQ(visible("PanelParametri"), !internal);
            EXPECT_TRUE(visible("PanelMisuratorePressione"));
            for (const char* hidden : {"RadioMapInterno", "RadioMapEsterno", "ComboMisuratorePressione",
                                       "ComboPressioneMisurata", "ComboSensoreMap"})
                EXPECT_FALSE(visible(hidden)) << hidden;
            w->done(0);
        }
    }
    // A click writes the option and applies the visibility.
    w->show();
    w->SetActivePage(cfgwin::PagePressione, true);
    clear();
    // The last run loaded the external sensor, so this click changes it. It writes the option
    // words once, sets flag 12 and hides the parameter panel.
    w->Page<TPagePressione>().RadioMapInterno->click();
    const auto options = writes(Op::WriteItem, kOptionWords);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(r.dm().GetFlag(12), 1);
    EXPECT_FALSE(visible("PanelParametri"));
    w->done(0);
}

TEST_F(PageSwitchSensorTest, PressurePageShowsTheCalibrationAndItsLimits)
{
    held([](TStreamDati& d) {
        // Offset and slope word 4 is the differential offset shown in EditOffsetDiff; word 5 is
        // the value 542.
        d.SetOffsetPendenza(4, -108);
        d.SetOffsetPendenza(5, 542);
    });
    w->Page<TPagePressione>().TabPressioneShow();
    EXPECT_EQ(w->Page<TPagePressione>().EditOffsetDiff->text(), QStringLiteral("-108"));
    EXPECT_EQ(w->Page<TPagePressione>().ComboSensoreMap->currentIndex(), 0);
    EXPECT_EQ(w->Control(QStringLiteral("LabelMbarVPendenzaDiff"))->property("text").toString(), "mbar/V");
    struct Limits {
        TNumericEdit* edit;
        double min, max;
    };
    // Offsets range from -2000 to 2000. The differential slope goes up to 3000, the other slope up
    // to 2000.
    for (const auto& l : {Limits{w->Page<TPagePressione>().EditOffsetDiff, -2000, 2000},
                          Limits{w->Page<TPagePressione>().EditPendenzaDiff, 0, 3000},
                          Limits{w->Page<TPagePressione>().EditOffset, -2000, 2000},
                          Limits{w->Page<TPagePressione>().EditPendenza, 0, 2000}}) {
        EXPECT_EQ(l.edit->MinValue(), l.min) << l.edit->objectName().toStdString();
        EXPECT_EQ(l.edit->MaxValue(), l.max) << l.edit->objectName().toStdString();
    }
    clear();
    // -2500 is below the limit, so -2000 is written as element 4 of code 0x678 and shown in the
    // editor.
    enter(w->Page<TPagePressione>().EditOffsetDiff, QStringLiteral("-2500"));
    const auto words = writes(Op::WriteElement, 0x678);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].row, 4);
    EXPECT_EQ(words[0].in.at(0), -2000);
    EXPECT_EQ(w->Page<TPagePressione>().EditOffsetDiff->text(), QStringLiteral("-2000"));
    EXPECT_EQ(w->Page<TPagePressione>().ComboSensoreMap->currentIndex(), 0); // shown again only with the page
}

} // namespace
