// A value the ECU holds shown in a numeric editor: the rule that decides what
// the editor shows and whether it differs (no window), then the editor that
// shows it, marks itself and names the value in its tool tip.
#include "complib/editors/EditorLimits.h"
#include "complib/editors/NumericEdit.h"
#include "complib/numbers/NumberText.h"

#include "EditorTestSupport.h"

#include "plat/Colors.h"

#include <QImage>

#include <ostream>

namespace {

using complib::TEditorLimits;

struct HeldCase {
    TEditorLimits limits;
    double held;
    double shown;
    bool differs;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.held << " in " << c.limits.min << ".." << c.limits.max << " step " << c.limits.precision
        << (c.limits.disabled ? " disabled" : "") << (c.limits.readOnly ? " read-only" : "");
}

class HeldRule : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldRule, ShowsTheNearestValueItCanHoldAndSaysWhetherItDiffers)
{
    const HeldCase& c = GetParam();
    EXPECT_DOUBLE_EQ(complib::ShownValue(c.held, c.limits), c.shown);
    EXPECT_EQ(complib::HeldOutsideLimits(c.held, c.limits), c.differs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldRule,
    ::testing::Values(
        // The reducer temperature: 0 degrees below 20..90, 120 above.
        HeldCase{{20, 90, 1}, 0, 20, true}, HeldCase{{20, 90, 1}, 120, 90, true}, HeldCase{{20, 90, 1}, 20, 20, false},
        HeldCase{{20, 90, 1}, 90, 90, false}, HeldCase{{20, 90, 1}, 55.4, 55, false},
        // Negative limits.
        HeldCase{{-20, 15, 1}, -33, -20, true}, HeldCase{{-20, 15, 1}, -20, -20, false},
        // Within half a step of a limit it shows as that limit, as any value
        // shows as its nearest step; beyond that it differs.
        HeldCase{{0, 6, 0.01}, 6.004, 6, false}, HeldCase{{0, 6, 0.01}, 6.006, 6, true},
        HeldCase{{10, 25, 0.01}, 9.996, 10, false}, HeldCase{{10, 25, 0.01}, 9.99, 10, true},
        // The top of a 16-bit time item (65535 units of 2.56 us) is no
        // multiple of the step: a value below it that rounds above it is
        // the ECU's own.
        HeldCase{{0, 167.7696, 0.01}, 167.7671, 167.77, false}, HeldCase{{0, 167.7696, 0.01}, 167.79, 167.7696, true},
        // No limits: limits 0..0, DisableLimit, a read-only editor.
        HeldCase{{0, 0, 1}, -300, -300, false}, HeldCase{{10, 20, 1, true}, 35, 35, false},
        HeldCase{{1.5, 2.5, 0.1, false, true}, 1, 1, false}, HeldCase{{1.5, 2.5, 0.1, false, true}, 3.04, 3, false}));

TEST(HeldValueHint, NamesTheValueHeldRoundedToTheStepWithItsUnit)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(complib::HeldValueHint("The ECU holds %1.", 0, 1, QString::fromUtf8("°C")),
              QString::fromUtf8("The ECU holds 0 °C."));
    EXPECT_EQ(complib::HeldValueHint("The ECU holds %1.", 6.4999, 0.01, "ms"), "The ECU holds 6.5 ms.");
    EXPECT_EQ(complib::HeldValueHint("%1 held", 128, 0, ""), "128 held");
    // Without a text of its own, or without its place for the value: the
    // value is named all the same.
    EXPECT_EQ(complib::HeldValueHint("", -33, 1, QString::fromUtf8("°C")), QString::fromUtf8("-33 °C"));
    EXPECT_EQ(complib::HeldValueHint("T710", 1800.4, 1, "s"), "T710 1800 s");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(complib::HeldValueHint("%1", 0.25, 0.01, "V"), "0,25 V");
    QLocale::setDefault(saved);
}

class HeldEditorTest : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        edit = new TNumericEdit(window());
        edit->setGeometry(20, 20, 90, 26);
        edit->SetPrecision(1);
        edit->SetMaxValue(90);
        edit->SetMinValue(20);
        other = new TNumericEdit(window());
        other->setGeometry(20, 70, 90, 26);
        showWindow();
        other->setFocus();
    }

    // The colour at the middle of the box's left edge, as the box paints it.
    static QColor leftEdge(QWidget* w)
    {
        const QImage image = w->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    }

    TNumericEdit* edit = nullptr;
    TNumericEdit* other = nullptr;
};

TEST_F(HeldEditorTest, AValueOutsideTheLimitsShowsTheNearestLimitMarkedUntilOneInsideComes)
{
    EXPECT_TRUE(edit->ShowHeld(0, true, "The ECU holds %1.", QString::fromUtf8("°C")));
    EXPECT_EQ(edit->text(), "20");
    EXPECT_EQ(edit->LastValue(), 20);
    EXPECT_TRUE(edit->Differing());
    EXPECT_EQ(edit->toolTip(), QString::fromUtf8("The ECU holds 0 °C."));
    EXPECT_EQ(edit->DifferingHint(), edit->toolTip());

    // Esc and leaving keep what the box shows, and the mark.
    edit->setFocus();
    type("55");
    key(Qt::Key_Escape);
    other->setFocus();
    EXPECT_EQ(edit->text(), "20");
    EXPECT_TRUE(edit->Differing());

    EXPECT_FALSE(edit->ShowHeld(35.4, false, "The ECU holds %1.", QString::fromUtf8("°C")));
    EXPECT_EQ(edit->text(), "35");
    EXPECT_FALSE(edit->Differing());
    EXPECT_EQ(edit->toolTip(), "");
}

// A whole editor shows the integer part of what is held: 19.7 shows as 19
// would, the limit 20, and the hint names the 19 it judged.
TEST_F(HeldEditorTest, AWholeEditorJudgesTheIntegerPartItShows)
{
    EXPECT_TRUE(edit->ShowHeld(19.7, true, "%1", ""));
    EXPECT_EQ(edit->text(), "20");
    EXPECT_EQ(edit->toolTip(), "19");
    EXPECT_FALSE(edit->ShowHeld(90.9, true, "%1", ""));
    EXPECT_EQ(edit->text(), "90");
}

TEST_F(HeldEditorTest, ATipTheBoxGotElsewhereIsLeftAlone)
{
    edit->setToolTip("(20;90)");
    edit->ShowHeld(150, false, "%1", "");
    EXPECT_EQ(edit->toolTip(), "150");
    // Another tip set while marked stays when the mark goes.
    edit->setToolTip("(1;100)");
    edit->ShowHeld(50, false, "%1", "");
    EXPECT_FALSE(edit->Differing());
    EXPECT_EQ(edit->toolTip(), "(1;100)");
}

TEST_F(HeldEditorTest, AReadOnlyBoxShowsWhatItIsGivenEvenWhenFocused)
{
    edit->SetPrecision(0.1);
    edit->SetMinValue(1.5);
    edit->SetMaxValue(2.5);
    ASSERT_EQ(edit->MinValue(), 1.5);
    edit->setReadOnly(true);
    EXPECT_FALSE(edit->ShowHeld(1, false, "%1", ""));
    EXPECT_EQ(edit->text(), "1");
    EXPECT_FALSE(edit->Differing());
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(edit->GetAsFloat(), 1);
    edit->SetAsInteger(7);
    EXPECT_EQ(edit->GetAsInteger(), 7);
    EXPECT_EQ(edit->text(), "7");
    // Taking typing again, it holds its limits.
    edit->setReadOnly(false);
    EXPECT_EQ(edit->GetAsFloat(), 2.5);
}

// The mark stands apart from the box's other looks: plain, focused and
// disabled boxes are not painted in its colour.
TEST_F(HeldEditorTest, TheMarkIsALookOfItsOwn)
{
    const QColor mark = plat::FromTColor(complib::TDifferingMark::kColor);
    edit->ShowHeld(20, true, "%1", "");
    const QColor plain = leftEdge(edit);
    edit->setFocus();
    const QColor focused = leftEdge(edit);
    edit->setEnabled(false);
    const QColor disabled = leftEdge(edit);
    edit->setEnabled(true);
    for (const QColor& c : {plain, focused, disabled})
        EXPECT_NE(c, mark) << c.name().toStdString();

    other->setFocus();
    edit->ShowHeld(0, true, "%1", "");
    EXPECT_EQ(leftEdge(edit), mark);
    edit->setFocus();
    EXPECT_EQ(leftEdge(edit), mark);
    edit->setEnabled(false);
    EXPECT_EQ(leftEdge(edit), mark);
}

} // namespace
