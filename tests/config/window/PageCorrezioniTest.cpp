// The Correzioni page against the simulated ECU: the preset sliders shown
// from the packed value and stepped by their buttons, the gas injections in
// cut-off, and what the page shows for each ECU.
#include "PageRig.h"
#include "config/window/pages/SliderTrack.h"

#include "complib/editors/NumericEdit.h"
#include "config/tables/CorrectionGrid.h"
#include "config/window/pages/PageCorrezioni.h"
#include "plat/PictureButton.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace {

// Checks the Correzioni page against the simulated ECU by poking item kPacked before the page
// opens, then reading sliders, labels and edits back. The step buttons must write the packed
// preset and shift the temperature coefficients of item kCoeffTemperatura. At either end of the
// range, a step must only refresh the label. The cut-off edits commit only typed text, clamp to
// their limit and revert on a refused write. A parameterised suite runs the same page for three
// ECU profiles, checking which groups show and that the layout closes up over the hidden ones
// without resizing the window.
constexpr int kPacked = 0x98;
constexpr int kCoeffTemperatura = 0x2b;

class PageCorrezioni : public pagetest::PageRig {
protected:
    // The packed presets as the ECU holds them when the page opens.
    void openWith(std::int32_t packed)
    {
        // Only element 0 is replaced; the other elements of the item keep what the simulator
        // already holds.
        open(cfgwin::PageCorrezioni, [this, packed] {
            std::vector<std::int32_t> v = ecu(kPacked);
            v[0] = packed;
            ASSERT_TRUE(r.sim().PokeItem(kPacked, v));
        });
    }
    // Reads the dot's position from the track that is its parent, so two sliders can be compared
    // by how far right their dots sit.
    int dot(plat::PictureButton* d) const { return static_cast<TSliderTrack*>(d->parentWidget())->DotLeft(); }
    // Focuses the edit and presses Return, typing first only when text is given; an empty string
    // commits the edit's current text untouched.
    static void enter(TNumericEdit* e, const QString& typed)
    {
        e->setFocus();
        if (!typed.isEmpty())
            e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(PageCorrezioni, SlidersShowThePresetsOfThePackedValue)
{
    // Reducer code 1 (+10 %), gas code 11 (-10 %).
    openWith(12001);
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelValueRid->text(), QStringLiteral("10%"));
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelValueGas->text(), QStringLiteral("-10%"));
    // A positive preset puts the dot further right than a negative one.
    EXPECT_GT(dot(w->Page<TPageCorrezioni>().ImagePallinoRid), dot(w->Page<TPageCorrezioni>().ImagePallinoGas));
    // Showing the presets from the packed value writes nothing.
    EXPECT_TRUE(writes(kPacked).empty());
}

TEST_F(PageCorrezioni, StepButtonsWriteThePresetAndShiftTheCoefficients)
{
    // Trace from the test: plus on the reducer turns 1000 into 1001, then minus on the gas turns
    // that into 12001, matching the opening case above.
    openWith(1000);
    const std::vector<std::int32_t> before = ecu(kCoeffTemperatura);
    const int left = dot(w->Page<TPageCorrezioni>().ImagePallinoRid);
    QTest::mouseClick(w->Page<TPageCorrezioni>().ImagePlusRid, Qt::LeftButton);
    EXPECT_EQ(ecu(kPacked)[0], 1001);
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelValueRid->text(), QStringLiteral("10%"));
    EXPECT_GT(dot(w->Page<TPageCorrezioni>().ImagePallinoRid), left);
    const std::vector<std::int32_t> after = ecu(kCoeffTemperatura);
    // The expected change per coefficient after one reducer step, in groups of three: index 3 must
    // equal its old value minus 1, and index 6 its old value minus 2.
    const int shift[] = {0, 0, 0, -1, -1, -1, -2, -2, -2};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)] + shift[i]) << i;
    QTest::mouseClick(w->Page<TPageCorrezioni>().ImageMinusGas, Qt::LeftButton);
    EXPECT_EQ(ecu(kPacked)[0], 12001);
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelValueGas->text(), QStringLiteral("-10%"));
}

TEST_F(PageCorrezioni, AtTheEndAStepOnlyShowsThePreset)
{
    openWith(1005); // reducer +50 %
    // The label is cleared first, so seeing "50%" afterwards proves the click redrew it even
    // though nothing was written.
    w->Page<TPageCorrezioni>().LabelValueRid->clear();
    QTest::mouseClick(w->Page<TPageCorrezioni>().ImagePlusRid, Qt::LeftButton);
    // 1005 is already the reducer's top, so neither the preset nor the coefficients are written.
    EXPECT_TRUE(writes(kPacked).empty());
    EXPECT_TRUE(writes(kCoeffTemperatura).empty());
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelValueRid->text(), QStringLiteral("50%"));
}

TEST_F(PageCorrezioni, CutOffInjectionsCommitWhatWasTyped)
{
    openWith(1000);
    ASSERT_TRUE(w->Page<TPageCorrezioni>().EditGiriCutoff->isVisibleTo(w->Page(cfgwin::PageCorrezioni)));
    // Pressing Enter on untouched text writes nothing to item 0x32.
    enter(w->Page<TPageCorrezioni>().EditGiriCutoff, {});
    enter(w->Page<TPageCorrezioni>().EditTempoCutoff, {});
    EXPECT_TRUE(writes(0x32).empty());
    enter(w->Page<TPageCorrezioni>().EditGiriCutoff, QStringLiteral("2500"));
    EXPECT_EQ(ecu(0x32)[0], 2500);
    EXPECT_EQ(w->Page<TPageCorrezioni>().EditGiriCutoff->text(), QStringLiteral("2500"));
    // Above its limit: the limit.
    enter(w->Page<TPageCorrezioni>().EditGiriCutoff, QStringLiteral("9999"));
    // 9999 is over the limit, and the stored value is the limit, 4000.
    EXPECT_EQ(ecu(0x32)[0], 4000);
    enter(w->Page<TPageCorrezioni>().EditTempoCutoff, QStringLiteral("1.5"));
    // The time is read back through the data module and compared within 0.003, since the stored
    // value need not be exactly 1.5.
    EXPECT_NEAR(static_cast<double>(r.dm().GetIniettateGasCutoff(1)), 1.5, 0.003);
    EXPECT_EQ(w->Page<TPageCorrezioni>().EditTempoCutoff->LastValue(), 1.5);
    // A refused write shows what the ECU kept.
    r.sim().AddFault({.op = protovyx::Op::WriteElement, .code = 0x232});
    // The element write of 0x232 fails, so the edit goes back to the 4000 the ECU kept instead of
    // keeping the typed 100.
    enter(w->Page<TPageCorrezioni>().EditGiriCutoff, QStringLiteral("100"));
    EXPECT_EQ(w->Page<TPageCorrezioni>().EditGiriCutoff->text(), QStringLiteral("4000"));
}

// One row of the parameterised suite: the simulator profile and which optional groups that ECU is
// expected to show.
struct Ecu {
    const char* profile;
    bool stabilisation; // the petrol stabilisation injections
    bool reducer;       // the reducer's grid with its preset
    bool pressAbs;      // the absolute-pressure correction
};

// "type=55: stabilisation injections, reducer grid"
void PrintTo(const Ecu& e, std::ostream* os)
{
    *os << e.profile << ':' << (e.stabilisation ? " stabilisation injections" : " no stabilisation injections")
        << (e.reducer ? ", reducer grid" : ", no reducer grid") << (e.pressAbs ? ", absolute-pressure correction" : "");
}

class PageCorrezioniByEcu : public pagetest::PageRig, public ::testing::WithParamInterface<Ecu> {
protected:
    // Each instance opens the rig on its row's profile, since the fixture is built before the test
    // body runs.
    PageCorrezioniByEcu() : PageRig(GetParam().profile) {}
};

TEST_P(PageCorrezioniByEcu, ShowsWhatTheEcuHas)
{
    open(cfgwin::PageCorrezioni);
    const Ecu& e = GetParam();
    QWidget* page = w->Page(cfgwin::PageCorrezioni);
    EXPECT_EQ(w->Page<TPageCorrezioni>().EditIniettateBenzina->isVisibleTo(page), e.stabilisation);
    EXPECT_EQ(w->Page<TPageCorrezioni>().LabelInettateBenzina->isVisibleTo(page), e.stabilisation);
    // The stabilisation edit starts enabled on every profile, including those that hide it.
    EXPECT_TRUE(w->Page<TPageCorrezioni>().EditIniettateBenzina->isEnabled());
    for (QWidget* c : {static_cast<QWidget*>(w->Page<TPageCorrezioni>().DrawGridTempRid),
                       static_cast<QWidget*>(w->Page<TPageCorrezioni>().ImagePlusRid),
                       static_cast<QWidget*>(w->Page<TPageCorrezioni>().ImageMinusRid),
                       static_cast<QWidget*>(w->Page<TPageCorrezioni>().LabelRiferimentiRid)})
        EXPECT_EQ(c->isVisibleTo(page), e.reducer) << c->objectName().toStdString();
    EXPECT_EQ(w->Page<TPageCorrezioni>().PanelCorrPressAbs->isVisibleTo(page), e.pressAbs);
    EXPECT_TRUE(w->Page<TPageCorrezioni>().DrawGridTempGas->isVisibleTo(page));
    // The grids fit the page: fitting them again leaves the window's size.
    const QSize size = w->size();
    // Three rounds of fitting with events processed each time show that the layout is stable and
    // does not grow the window.
    for (int i = 0; i < 3; ++i) {
        w->FormResize();
        QApplication::processEvents();
    }
    EXPECT_EQ(w->size(), size);
    // While the injection sequence is being modified the stabilisation
    // injections take no typing.
    ASSERT_TRUE(r.dm().SetModificaSequenza(true));
    // Reshowing the tab applies the sequence-modification state, which disables the stabilisation
    // edit.
    w->Page<TPageCorrezioni>().TabCorrezioniShow();
    EXPECT_FALSE(w->Page<TPageCorrezioni>().EditIniettateBenzina->isEnabled());
}

// A group the ECU lacks leaves no hole: the gas temperature's group heads
// its column without the reducer's, and the tables below come up to the
// taller of the two columns; every group lies inside the page.
TEST_P(PageCorrezioniByEcu, TheGroupsCloseUpOverWhatTheEcuHides)
{
    open(cfgwin::PageCorrezioni);
    QApplication::processEvents();
    const Ecu& e = GetParam();
    QWidget* page = w->Page(cfgwin::PageCorrezioni);
    // Maps a widget's rectangle into page coordinates, so groups nested in panels can be compared.
    const auto rect = [page](const QWidget* c) { return QRect(c->mapTo(page, QPoint(0, 0)), c->size()); };
    const QRect rientro = rect(w->Control(QStringLiteral("ShapeRientroCutoff")));
    const QRect gas = rect(w->Page<TPageCorrezioni>().ShapeTempGas);
    // With a reducer group, it heads the column and the gas group lies below it; without one, the
    // gas group moves up to the top.
    if (e.reducer) {
        EXPECT_EQ(rect(w->Page<TPageCorrezioni>().ShapeTempRid).top(), rientro.top());
        EXPECT_GT(gas.top(), rect(w->Page<TPageCorrezioni>().ShapeTempRid).bottom());
    } else {
        EXPECT_EQ(gas.top(), rientro.top());
    }
    // Without the pressure panel, its term falls back to rientro's bottom and so cannot raise the
    // maximum.
    const int columns =
        std::max({rientro.bottom(), gas.bottom(),
                  e.pressAbs ? rect(w->Page<TPageCorrezioni>().PanelCorrPressAbs).bottom() : rientro.bottom()});
    QWidget* firstTable = e.pressAbs ? static_cast<QWidget*>(w->Page<TPageCorrezioni>().ShapeDelayGasTemp)
                                     : w->Page<TPageCorrezioni>().ShapePressDiff;
    // QRect::bottom() is one pixel above the next row, so the −1 makes the gap count only the
    // empty rows between the columns and the first table; it must fall in 0 to 8.
    const int gap = rect(firstTable).top() - columns - 1;
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 8);
    for (const char* name : {"ShapeRientroCutoff", "PanelCorrPressAbs", "ShapeTempRid", "ShapeTempGas",
                             "ShapePressDiff", "ShapeDelayGasTemp", "ShapePresPassaggio"}) {
        QWidget* group = w->Control(QString::fromLatin1(name));
        ASSERT_NE(group, nullptr) << name;
        // Hidden groups are skipped, since only visible ones have to lie within the page.
        if (group->isVisibleTo(page)) {
            EXPECT_TRUE(page->rect().contains(rect(group))) << name << " reaches past the page";
        }
    }
    // The lines of the two tables stand down their grids' left edges, as tall
    // as the grids: no line runs across a group under its table.
    const TPageCorrezioni& p = w->Page<TPageCorrezioni>();
    for (const auto& [line, grid] : {std::pair<QWidget*, QWidget*>{p.ShapeLineDown, p.DrawDelayGasTemp},
                                     std::pair<QWidget*, QWidget*>{p.ShapeLineUp, p.DrawPressPassaggio}}) {
        EXPECT_EQ(line->isVisibleTo(page), e.pressAbs) << line->objectName().toStdString();
        if (!line->isVisibleTo(page))
            continue;
        // Each line is 1 pixel wide, one pixel left of its grid, starting at the grid's top and as
        // tall as the grid.
        EXPECT_EQ(rect(line), QRect(rect(grid).left() - 1, rect(grid).top(), 1, grid->height()))
            << line->objectName().toStdString();
    }
}

// Three profiles cover the combinations: type 30 with the reducer only, type 55 with stabilisation
// and the reducer, and type 79 with stabilisation and absolute pressure but no reducer.
INSTANTIATE_TEST_SUITE_P(Ecus, PageCorrezioniByEcu,
                         ::testing::Values(Ecu{"type=30", false, true, false}, Ecu{"type=55", true, true, false},
                                           Ecu{"type=79", true, false, true}),
                         [](const ::testing::TestParamInfo<Ecu>& info) {
                             std::string name = info.param.profile;
                             // The '=' is removed because gtest parameter names allow only
                             // letters, digits and underscores, so "type=30" becomes "type30".
                             name.erase(name.find('='), 1);
                             return name;
                         });

} // namespace
