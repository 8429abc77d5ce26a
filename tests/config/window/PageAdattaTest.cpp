// The Adattività OBD and Variatore pages against the simulated ECU: the
// adaptivity's box and what it shows, the correctors' sign and range as two
// independent choices, the sensitivity's steps, the OBD protocol list, and
// the rpm read from the variator.
#include "PageRig.h"
#include "PanelBarraAccess.h"
#include "config/window/PanelBarra.h"
#include "config/window/pages/SliderTrack.h"

#include "complib/editors/KeyComboBox.h"
#include "config/window/pages/PageAdatta.h"
#include "config/window/pages/PageVariatore.h"
#include "plat/PictureButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

namespace {

// Checks two configuration pages against the simulated ECU, each test opening one page through the
// PageRig fixture and then comparing widgets with what the simulator holds or records. The
// Adattività tests poke item kAdatta, whose element 0 packs the correctors' sign and range and
// whose element 1 is the sensitivity. They then drive radio buttons, step buttons, the OBD combo
// and the adaptivity box, reading the result back with ecu() and writes(). Faults added to the
// simulator make single writes fail, to show that the page falls back to the ECU's value. The
// Variatore tests cover loading the variator box without writing and the paired writes its tick
// makes.
constexpr int kAdatta = 0xb9;
constexpr int kFlagWords = 0x03;

class PageAdatta : public pagetest::PageRig {
protected:
    // Element 0 (sign and range) and 1 (sensitivity) of item code 185 as the
    // ECU holds them when the page opens.
    void openWith(std::int32_t bits, std::int32_t sensitivity)
    {
        // The poke runs inside the callback that open takes; the tests below depend on the page
        // showing these values, for example bits 7 selecting only the inverted button.
        open(cfgwin::PageAdatta, [this, bits, sensitivity] {
            const std::int32_t v[] = {bits, sensitivity};
            ASSERT_TRUE(r.sim().PokeItem(kAdatta, v));
        });
    }
    // Returns the checked buttons in a fixed order, the sign pair first and then the range triple,
    // so tests can compare against a two-element vector in that order.
    std::vector<QRadioButton*> checked() const
    {
        std::vector<QRadioButton*> on;
        for (QRadioButton* b : {w->Page<TPageAdatta>().RadioAdattaDiritti, w->Page<TPageAdatta>().RadioAdattaInvertiti,
                                w->Page<TPageAdatta>().RadioAdatta25, w->Page<TPageAdatta>().RadioAdatta50,
                                w->Page<TPageAdatta>().RadioAdatta100})
            if (b->isChecked())
                on.push_back(b);
        return on;
    }
};

TEST_F(PageAdatta, SignAndRangeAreTwoChoices)
{
    // Bits 0 mean straight sign and the 25 range, so exactly those two are checked.
    openWith(0, 100);
    EXPECT_EQ(checked(), (std::vector<QRadioButton*>{w->Page<TPageAdatta>().RadioAdattaDiritti,
                                                     w->Page<TPageAdatta>().RadioAdatta25}));
    // Sign and range sit in different button groups, so choosing one never unchecks the other.
    EXPECT_NE(w->Page<TPageAdatta>().RadioAdattaDiritti->group(), w->Page<TPageAdatta>().RadioAdatta25->group());
    // Each click is traced from the previous value: inverted sets bit 0 (0 to 1), 50 adds range 2
    // (3), 100 swaps it for 4 (5), straight clears bit 0 (4), and 25 clears the range (0).
    const std::pair<QRadioButton*, std::int32_t> steps[] = {{w->Page<TPageAdatta>().RadioAdattaInvertiti, 1},
                                                            {w->Page<TPageAdatta>().RadioAdatta50, 3},
                                                            {w->Page<TPageAdatta>().RadioAdatta100, 5},
                                                            {w->Page<TPageAdatta>().RadioAdattaDiritti, 4},
                                                            {w->Page<TPageAdatta>().RadioAdatta25, 0}};
    for (auto [radio, bits] : steps) {
        radio->click();
        EXPECT_EQ(ecu(kAdatta)[0], bits) << radio->objectName().toStdString();
    }
    // Clicking one button of each group leaves both checked.
    w->Page<TPageAdatta>().RadioAdattaInvertiti->click();
    w->Page<TPageAdatta>().RadioAdatta50->click();
    EXPECT_EQ(checked(), (std::vector<QRadioButton*>{w->Page<TPageAdatta>().RadioAdattaInvertiti,
                                                     w->Page<TPageAdatta>().RadioAdatta50}));
    // The Tag property holds each button's code within its own group, so inverted and the 100
    // range carry different codes even though they share a position in the sequence of steps.
    EXPECT_EQ(w->Page<TPageAdatta>().RadioAdattaInvertiti->property("Tag").toInt(), 1);
    EXPECT_EQ(w->Page<TPageAdatta>().RadioAdatta100->property("Tag").toInt(), 2);
}

TEST_F(PageAdatta, ARangeNoButtonSetsShowsNone)
{
    // Inverted, range bits 6.
    openWith(7, 100);
    // 7 is inverted (bit 0) with range bits 6, which no range button stands for, so only the sign
    // button is checked and opening the page writes nothing.
    EXPECT_EQ(checked(), (std::vector<QRadioButton*>{w->Page<TPageAdatta>().RadioAdattaInvertiti}));
    EXPECT_TRUE(writes(kAdatta).empty());
    w->Page<TPageAdatta>().RadioAdatta50->click();
    // Choosing 50 replaces the unknown range and keeps the sign: 1 | 2 = 3.
    EXPECT_EQ(ecu(kAdatta)[0], 3);
}

TEST_F(PageAdatta, SensitivityStepsByTenWithinItsRange)
{
    // 250 is the top of the sensitivity's range, so the plus button must not write.
    openWith(0, 250);
    EXPECT_EQ(w->Page<TPageAdatta>().LabelValueAdatta->text(), QStringLiteral("250%"));
    // The dot's parent is the track that positions it, and DotLeft gives the dot's offset along
    // that track.
    auto* track = static_cast<TSliderTrack*>(w->Page<TPageAdatta>().ImagePallinoAdatta->parentWidget());
    const int top = track->DotLeft();
    QTest::mouseClick(w->Page<TPageAdatta>().ImagePlusAdatta, Qt::LeftButton);
    EXPECT_TRUE(writes(kAdatta).empty());
    QTest::mouseClick(w->Page<TPageAdatta>().ImageMinusAdatta, Qt::LeftButton);
    // One minus step is 10: 250 − 10 = 240, and the dot moves left.
    EXPECT_EQ(ecu(kAdatta)[1], 240);
    EXPECT_EQ(w->Page<TPageAdatta>().LabelValueAdatta->text(), QStringLiteral("240%"));
    EXPECT_LT(track->DotLeft(), top);
}

TEST_F(PageAdatta, TheProtocolListWritesAChoiceAndShowsTheEcusValue)
{
    openWith(0, 100);
    // The combo's index is what gets written: index 4 reads "6: …" but stores 4.
    ASSERT_EQ(w->Page<TPageAdatta>().ComboTipoObd->count(), 8);
    EXPECT_EQ(w->Page<TPageAdatta>().ComboTipoObd->itemText(4), QStringLiteral("6: CAN Standard 250 kbps"));
    EXPECT_EQ(w->Page<TPageAdatta>().ComboTipoObd->currentIndex(), 0);
    // With no selection (index −1), Enter commits nothing.
    w->Page<TPageAdatta>().ComboTipoObd->setCurrentIndex(-1);
    w->Page<TPageAdatta>().ComboTipoObdKeyPress(QChar(13));
    EXPECT_TRUE(writes(0xbb).empty());
    w->Page<TPageAdatta>().ComboTipoObd->setCurrentIndex(4);
    w->Page<TPageAdatta>().ComboTipoObdKeyPress(QChar(13));
    EXPECT_EQ(ecu(0xbb), (std::vector<std::int32_t>{4}));
    // A failing write of item 0xbb makes the combo go back to the ECU's value 4 instead of keeping
    // 6.
    r.sim().AddFault({.op = protovyx::Op::WriteValue, .code = 0xbb});
    w->Page<TPageAdatta>().ComboTipoObd->setCurrentIndex(6);
    w->Page<TPageAdatta>().ComboTipoObdKeyPress(QChar(13));
    EXPECT_EQ(w->Page<TPageAdatta>().ComboTipoObd->currentIndex(), 4);
}

TEST_F(PageAdatta, TheBoxShowsTheCorrectorsKindAndTheLiveGasCorrector)
{
    openWith(0, 100);
    // The live gas label belongs to the window's bar and is found by name, so its presence is
    // asserted before it is used.
    QWidget* live = w->Control(QStringLiteral("LabelAdattaGas"));
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(w->Page<TPageAdatta>().CheckAdattativita->isChecked());
    // isVisibleTo relative to the page checks the widget's own state whatever tab is current.
    EXPECT_FALSE(w->Page<TPageAdatta>().PanelAdatta->isVisibleTo(w->Page(cfgwin::PageAdatta)));
    EXPECT_FALSE(live->isVisibleTo(w.get()));
    EXPECT_FALSE(bartest::Bar(*w).ImageAdataGas->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Page<TPageAdatta>().LabelSensAdatta->isVisibleTo(w->Page(cfgwin::PageAdatta)));
    EXPECT_TRUE(w->Page<TPageAdatta>().LabCorrMinimo->isVisibleTo(w->Page(cfgwin::PageAdatta)));
    w->Page<TPageAdatta>().CheckAdattativita->click();
    // Ticking the box sets flag 25 and reveals the panel, the live label and the bar's gas image
    // together.
    EXPECT_EQ(r.dm().GetFlag(25), 1);
    EXPECT_TRUE(w->Page<TPageAdatta>().PanelAdatta->isVisibleTo(w->Page(cfgwin::PageAdatta)));
    EXPECT_TRUE(live->isVisibleTo(w.get()));
    EXPECT_TRUE(bartest::Bar(*w).ImageAdataGas->isVisibleTo(w.get()));
    // A refused write: what the module holds decides.
    r.sim().AddFault({.op = protovyx::Op::WriteItem, .code = 0x2303});
    // The untick is refused by the simulator, so flag 25 stays 1 and the panel stays shown.
    w->Page<TPageAdatta>().CheckAdattativita->click();
    EXPECT_EQ(r.dm().GetFlag(25), 1);
    EXPECT_TRUE(w->Page<TPageAdatta>().PanelAdatta->isVisibleTo(w->Page(cfgwin::PageAdatta)));
}

TEST_F(PageAdatta, ShowingTheWindowLoadsTheBoxAndTheLiveGasCorrector)
{
    // The adaptivity on in the ECU; the window opens on another page.
    open(cfgwin::PageConfigurazione, [this] {
        // The whole flag item is read, the single bit is set, and the item is poked back so that
        // the other flags keep their values.
        std::vector<std::int32_t> flags = ecu(kFlagWords);
        flags[1] |= 0x8000; // flag 25
        ASSERT_TRUE(r.sim().PokeItem(kFlagWords, flags));
    });
    // The window opened on another page, yet the box and the bar already reflect flag 25.
    ASSERT_EQ(r.dm().GetFlag(25), 1);
    EXPECT_TRUE(w->Page<TPageAdatta>().CheckAdattativita->isChecked());
    EXPECT_TRUE(w->Page<TPageAdatta>().PanelAdatta->isVisibleTo(w->Page(cfgwin::PageAdatta)));
    // The live bar, on the page shown, with its gas corrector.
    EXPECT_TRUE(w->Control(QStringLiteral("LabelAdattaGas"))->isVisibleTo(w.get()));
    EXPECT_TRUE(bartest::Bar(*w).ImageAdataGas->isVisibleTo(w.get()));
    // LoadingControls is expected back at 0 once the window has shown.
    EXPECT_EQ(w->LoadingControls, 0);
}

// Needs nothing beyond the rig's default profile and helpers.
class PageVariatore : public pagetest::PageRig {};

TEST_F(PageVariatore, ThePageShowsTheBoxAndLoadsItWithoutWriting)
{
    // Type 30 with item 0x15 at 2: the model's rule hides the box; the page
    // shows it.
    open(cfgwin::PageConfigurazione, [this] {
        std::vector<std::int32_t> flags = ecu(kFlagWords);
        // Sets one bit in word 0 of the flags; the ECU then holds the variator as ticked.
        flags[0] |= 0x4000;
        ASSERT_TRUE(r.sim().PokeItem(kFlagWords, flags));
    });
    // Until its page is activated, the box stays hidden under the model's rule.
    EXPECT_FALSE(w->Page<TPageVariatore>().CheckVariatore->isVisibleTo(w->Page(cfgwin::PageVariatore)));
    w->SetActivePage(cfgwin::PageVariatore, true);
    EXPECT_TRUE(w->Page<TPageVariatore>().CheckVariatore->isVisibleTo(w->Page(cfgwin::PageVariatore)));
    EXPECT_TRUE(w->Page<TPageVariatore>().CheckVariatore->isChecked());
    // Showing and loading the box writes nothing back to the flag words.
    EXPECT_TRUE(writes(kFlagWords).empty());
}

TEST_F(PageVariatore, TickingReadsTheRpmFromTheVariatorWithItsIgnition)
{
    open(cfgwin::PageVariatore);
    ASSERT_FALSE(w->Page<TPageVariatore>().CheckVariatore->isChecked());
    // One tick sets flag 6 and value 20 together, with exactly one write to item 0x14.
    w->Page<TPageVariatore>().CheckVariatore->click();
    EXPECT_EQ(r.dm().GetFlag(6), 1);
    EXPECT_EQ(static_cast<int>(r.dm().GetValueByCode(20)), 1);
    EXPECT_EQ(writes(0x14).size(), 1u);
    // Calls are cleared so that the untick's writes are counted on their own.
    r.sim().ClearCalls();
    w->Page<TPageVariatore>().CheckVariatore->click();
    EXPECT_EQ(r.dm().GetFlag(6), 0);
    // Unticking clears flag 6 but makes no write to item 0x14.
    EXPECT_TRUE(writes(0x14).empty());
}

} // namespace
