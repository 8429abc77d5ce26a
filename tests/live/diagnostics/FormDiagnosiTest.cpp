// The diagnostics window against the data module on the simulated ECU, with
// scripted message boxes and virtual time. The 4000 ms timer is driven by
// calling its handler.
#include "live/diagnostics/FormDiagnosi.h"
#include "datamodule/core/ItemCatalogue.h"
#include "live/diagnostics/DiagnosiPlacements.h"
#include "tests/support/rig/DataModuleRig.h"
#include "tests/support/PlacementCheck.h"

#include "plat/PictureButton.h"
#include "plat/Prompts.h"
#include "plat/Shape.h"
#include "product/constants/BuildConstants.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using protovyx::CallRecord;

struct Row {
    QString code;
    QString description;
    QString status;
    int index;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a Row in failure messages as code, quoted description, status and index.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.code.toStdString() << " '" << r.description.toStdString() << "' " << r.status.toStdString() << " #"
        << r.index;
}

class FormDiagnosiTest : public ::testing::Test {
protected:
    // Derived fixtures pass other simulator profiles, such as type=53 and type=79, through this
    // constructor.
    explicit FormDiagnosiTest(const std::string& profile = "type=30") : r({.profile = profile}) {}

    void SetUp() override
    {
        // Copies the simulated profile's type into EcuInfo, so the window sees the same ECU type
        // the simulator answers as. Every test starts with four cylinders and item 0x15 at 2; the
        // exclusion test lowers 0x15 to 1 to hide the panel.
        r.dm().EcuInfo.EcuType = static_cast<std::uint8_t>(r.sim().CurrentProfile().type);
        setCylinders(4);
        *r.dm().Item(0x15) = 2;
    }

    // The item holds the cylinder count minus one: four cylinders store 3.
    void setCylinders(int n) { *r.dm().Item(0x34) = n - 1; }

    // An ASSERT failure here returns only from this helper, so the calling test goes on after it.
    void poke(int item, std::vector<std::int32_t> values) { ASSERT_TRUE(r.sim().PokeItem(item, values)); }

    // With activate false the window is only constructed. The placement and creation-read tests
    // use this to look at it before the first showing.
    std::unique_ptr<TFormDiagnosi> open(bool activate = true)
    {
        auto w = std::make_unique<TFormDiagnosi>(nullptr);
        if (activate) {
            w->FormShow();
            w->FormActivate();
        }
        return w;
    }

    // The code list and the description list must hold the same number of rows. Row i joins the
    // code column's text with the description, the status column and the index stored under
    // Qt::UserRole.
    static std::vector<Row> rows(const TFormDiagnosi& w)
    {
        std::vector<Row> out;
        EXPECT_EQ(w.ListCode->topLevelItemCount(), w.ListDiagnosi->topLevelItemCount());
        for (int i = 0; i < w.ListDiagnosi->topLevelItemCount(); ++i) {
            const auto* d = w.ListDiagnosi->topLevelItem(i);
            out.push_back({w.ListCode->topLevelItem(i)->text(0), d->text(0), d->text(1), d->data(0, Qt::UserRole).toInt()});
        }
        return out;
    }

    // Builds an expected row: code S plus 100 + index, and status text 428. Index 11 gives S111.
    // In the tests, bit n of byte k of item 0x1d maps to index 8k + n, so 0x08 in the second byte
    // is index 11.
    static Row row(int index, const QString& description)
    {
        return {QStringLiteral("S%1").arg(100 + index), description, rig::text(428), index};
    }

    // Keeps only logged calls for this code whose name starts with Write; rfind at position 0
    // tests the prefix.
    std::vector<CallRecord> writesOf(int code)
    {
        std::vector<CallRecord> out;
        for (const auto& c : r.sim().Calls())
            if (c.code == code && c.name.rfind("Write", 0) == 0)
                out.push_back(c);
        return out;
    }

    // A failed peek records a non-fatal failure and returns an empty vector.
    std::vector<std::int32_t> peek(int item)
    {
        std::vector<std::int32_t> v;
        EXPECT_TRUE(r.sim().PeekItem(item, v));
        return v;
    }

    // The member pointer picks one of each letter's pictures. The result joins, in Letters order,
    // the control letters whose chosen picture is visible.
    static std::string visibleLetters(const TFormDiagnosi& w, plat::PictureButton* TFormDiagnosi::LetterControls::*picture)
    {
        std::string s;
        for (const auto& l : w.Letters)
            if (!(l.*picture)->isHidden())
                s += l.letter.control;
        return s;
    }

    rig::DataModuleRig r;
};

using Letter = TFormDiagnosi::LetterControls;

// ---- Error rows -----------------------------------------------------------

TEST_F(FormDiagnosiTest, FirstRefreshPutsTheNewestErrorOnTopWithItsLetters)
{
    r.connectEcu();
    poke(0x1d, {0x09, 0x08, 0, 0, 0});
    poke(0x20, {0x05});
    auto w = open();
    // The first refresh lists rows from the highest index down: 11, 3, 0. Item 0x20 at 0x05 sets
    // bits 0 and 2, which become the letters A and C on row 0.
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(11, rig::text(583)), row(3, rig::text(441)),
                                          row(0, rig::text(438) + QStringLiteral(" (A, C)"))}));
    EXPECT_EQ(w->ListDiagnosi->currentItem(), w->ListDiagnosi->topLevelItem(0));
    // Once the rows are built, a further RefreshAll is expected to return false.
    EXPECT_FALSE(w->RefreshAll());
}

TEST_F(FormDiagnosiTest, ClearedBitRemovesItsRowAndASetBitComesBackOnTop)
{
    r.connectEcu();
    poke(0x1d, {0x0d, 0, 0, 0, 0}); // S100, S102, S103
    auto w = open();
    ASSERT_EQ(rows(*w).size(), 3u);
    poke(0x1d, {0x09, 0, 0, 0, 0}); // S102 clears
    w->RefreshDiagnostics();
    // Row 0 shows empty parentheses here because item 0x20 was never poked in this test.
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(3, rig::text(441)), row(0, rig::text(438) + QStringLiteral(" ()"))}));
    poke(0x1d, {0x0d, 0, 0, 0, 0});
    w->RefreshDiagnostics();
    // The bit that comes back is put at the front, not in index order.
    EXPECT_EQ(rows(*w).front(), row(2, rig::text(440)));
}

TEST_F(FormDiagnosiTest, ErrorsWithoutDescriptionHaveCodeAndStatus)
{
    r.connectEcu();
    // Bits in the second and fifth bytes give indexes 12 and 39. Neither has a description, and 39
    // is listed first.
    poke(0x1d, {0, 0x10, 0, 0, 0x80}); // S112, S139
    auto w = open();
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(39, QString()), row(12, QString())}));
}

TEST_F(FormDiagnosiTest, PetrolInjectorRowFollowsItem21WhileConnected)
{
    r.connectEcu();
    poke(0x21, {0x02});
    auto w = open();
    // Item 0x21 at 0x02 sets bit 1, so row 1 names B and only B's picture shows a fault.
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(1, rig::text(439) + QStringLiteral(" (B)"))}));
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageKo), "B");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOk), "ACD");
    poke(0x21, {0});
    w->RefreshDiagnostics();
    EXPECT_TRUE(rows(*w).empty());
    // Clearing the mask removes the row and returns every letter to the OK picture.
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOk), "ABCD");
}

TEST_F(FormDiagnosiTest, SevenCylindersGiveEmptyLettersAndNoFaultPicture)
{
    setCylinders(7);
    r.connectEcu();
    poke(0x1d, {0x01, 0, 0, 0, 0});
    poke(0x20, {0x05});
    poke(0x21, {0x05});
    auto w = open();
    // With seven cylinders both rows have empty letter lists and no picture shows a fault. The OK
    // pictures are those of controls A, B, C, E, F and G.
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(1, rig::text(439) + QStringLiteral(" ()")),
                                          row(0, rig::text(438) + QStringLiteral(" ()"))}));
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageKo), "");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOk), "ABCEFG");
}

TEST_F(FormDiagnosiTest, NotConnectedShowsEveryInjectorOkAndCommanded)
{
    // Offline, the poked masks are not shown. Exclusion item 0xac holds 0x01, yet every injector
    // is shown OK and commanded on.
    poke(0x21, {0x03});
    poke(0xac, {0x01});
    auto w = open();
    EXPECT_TRUE(rows(*w).empty());
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOk), "ABCD");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageKo), "");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOn), "ABCD");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOff), "");
    // Both tabs stay without a connection.
    EXPECT_TRUE(w->PageControl->isTabVisible(1));
    EXPECT_TRUE(w->PageControl->isTabVisible(2));
}

class FormDiagnosiType53Test : public FormDiagnosiTest {
protected:
    // The ten-cylinder test needs the type=53 profile.
    FormDiagnosiType53Test() : FormDiagnosiTest("type=53") {}
};

TEST_F(FormDiagnosiType53Test, TenCylindersTakeTheHighByteAndLetterOrder)
{
    setCylinders(10);
    r.connectEcu();
    poke(0x23, {0x01}); // ECU bit 8: the first bank's fifth injector
    auto w = open();
    // The row names the injector E while the faulty picture is control I: the row letters and the
    // picture order differ.
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(1, rig::text(439) + QStringLiteral(" (E)"))}));
    // The test pictures are in the ECU's order: the first bank's fifth is control I.
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageKo), "I");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOk), "ABCDEFGHL");
}

// ---- Reset and options ------------------------------------------------------

TEST_F(FormDiagnosiTest, ResetClearsTheStatesWritesTheResetItemAndRebuilds)
{
    r.connectEcu();
    poke(0x1d, {0x09, 0x08, 0, 0, 0});
    poke(0x21, {0x01});
    auto w = open();
    ASSERT_FALSE(rows(*w).empty());
    // Clearing the log first means only the reset's own writes are counted.
    r.sim().ClearCalls();
    w->ImageResetClick();
    const auto resets = writesOf(TFormDiagnosi::kResetCode);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].in, (std::vector<std::int32_t>{0, 0}));
    // After one write of {0, 0} to the reset code, item 0x1d reads back as all zeros.
    EXPECT_EQ(peek(0x1d), (std::vector<std::int32_t>(5, 0)));
    EXPECT_TRUE(rows(*w).empty()); // the reset also cleared the injector masks
    for (std::int32_t v : w->CurrentErrors())
        EXPECT_EQ(v, 0);
}

TEST_F(FormDiagnosiTest, EnableDiagnosticsWritesEnablesAndActionsAndShowsTheRearValve)
{
    r.connectEcu();
    // Item 0x1f is given non-zero values so the test can see enabling overwrite them.
    poke(0x1f, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto w = open();
    EXPECT_FALSE(w->CheckDiagnosi->isChecked());
    EXPECT_TRUE(w->CheckPosteriore->isHidden());
    w->CheckDiagnosi->click();
    EXPECT_EQ(r.dm().GetFlag(11), 1);
    // Enabling sets flag 11, writes 0x1c as {0xF9, 9, 0, 0, 0} and writes 255 to 0x1f element 0
    // with the rest zero.
    EXPECT_EQ(peek(0x1c), (std::vector<std::int32_t>{0xF9, 9, 0, 0, 0}));
    EXPECT_EQ(peek(0x1f), (std::vector<std::int32_t>{255, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(w->CheckPosteriore->isHidden());
    EXPECT_TRUE(w->CheckPosteriore->isEnabled());

    w->CheckPosteriore->click();
    // The rear option toggles bit 0x04 of 0x1c element 0: 0xF9 becomes 0xFD and back again.
    EXPECT_EQ(peek(0x1c)[0], 0xFD);
    w->CheckPosteriore->click();
    EXPECT_EQ(peek(0x1c)[0], 0xF9);
    // A third click leaves the rear option checked, so disabling below must uncheck it as well as
    // hide it.
    w->CheckPosteriore->click();

    w->CheckDiagnosi->click();
    EXPECT_EQ(r.dm().GetFlag(11), 0);
    EXPECT_EQ(peek(0x1c), (std::vector<std::int32_t>(5, 0)));
    EXPECT_EQ(peek(0x1f), (std::vector<std::int32_t>(9, 0)));
    EXPECT_FALSE(w->CheckPosteriore->isChecked());
    EXPECT_TRUE(w->CheckPosteriore->isHidden());
    EXPECT_TRUE(w->LabelPosteriore->isHidden());
}

TEST_F(FormDiagnosiTest, AClickAnywhereOnAnOptionsSquareTogglesItsCheckBox)
{
    r.connectEcu();
    auto w = open();
    // The window must be shown for mapTo and childAt to work on real geometry.
    w->show();
    // The user's click reaches whatever lies topmost at the point.
    auto clickAt = [&](QWidget* square, QPoint inSquare) {
        const QPoint onPage = square->mapTo(w->TabErrori, inSquare);
        QWidget* target = w->TabErrori->childAt(onPage);
        // A point over no child falls back to the page itself.
        if (!target)
            target = w->TabErrori;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w->TabErrori, onPage));
    };
    struct Case {
        const char* where;
        QPoint (*point)(const QRect&);
    };
    // The centre and one pixel inside two opposite corners, so the whole square, not only its
    // middle, must reach the check box.
    const Case cases[] = {
        {"centre", [](const QRect& r) { return r.center(); }},
        {"top left", [](const QRect& r) { return r.topLeft() + QPoint(1, 1); }},
        {"bottom right", [](const QRect& r) { return r.bottomRight() - QPoint(1, 1); }},
    };
    // Each click flips the state. After three clicks the enable option is on, so the rear square
    // is visible for the second loop.
    bool on = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        clickAt(w->ShapeCheckAbilita, c.point(w->ShapeCheckAbilita->rect()));
        on = !on;
        EXPECT_EQ(w->CheckDiagnosi->isChecked(), on);
        EXPECT_EQ(r.dm().GetFlag(11), on ? 1 : 0);
    }
    ASSERT_TRUE(on);
    ASSERT_FALSE(w->ShapeCheckPosteriore->isHidden());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const bool was = w->CheckPosteriore->isChecked();
        clickAt(w->ShapeCheckPosteriore, c.point(w->ShapeCheckPosteriore->rect()));
        EXPECT_EQ(w->CheckPosteriore->isChecked(), !was);
        // Each click on the rear square flips bit 0x04 of item 0x1c element 0 along with the box.
        EXPECT_EQ((peek(0x1c)[0] & 0x04) != 0, !was);
    }
}

TEST_F(FormDiagnosiTest, OptionsAtShowAndTheVariatorOption)
{
    r.connectEcu();
    ASSERT_TRUE(r.dm().SetFlag(11, true));
    ASSERT_TRUE(r.dm().SetFlag(26, true));
    // With flag 26 set and 0x04 put through SetDiagnosi, the window opens with the rear option
    // checked but disabled.
    ASSERT_TRUE(r.dm().SetDiagnosi(0, 2, 0x04));
    auto w = open();
    EXPECT_TRUE(w->CheckDiagnosi->isChecked());
    EXPECT_TRUE(w->CheckPosteriore->isChecked());
    EXPECT_FALSE(w->CheckPosteriore->isHidden());
    EXPECT_FALSE(w->CheckPosteriore->isEnabled());
    // Showing writes nothing.
    EXPECT_TRUE(writesOf(0x511c).empty());
}

// ---- Exclusion panel --------------------------------------------------------

TEST_F(FormDiagnosiTest, ExclusionTogglesTheMaskAndClosingCommandsEveryInjectorAgain)
{
    r.connectEcu();
    auto w = open();
    // Clicking a letter's On picture excludes it. B sets bit 1 (0x02), and D adds bit 3, giving
    // 0x0A. B's Off picture then clears bit 1, leaving 0x08.
    const auto& b = w->Letter('B');
    const auto& d = w->Letter('D');
    b.ImageOn->clicked();
    EXPECT_EQ(peek(0xac)[0], 0x02);
    d.ImageOn->clicked();
    EXPECT_EQ(peek(0xac)[0], 0x0A);
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOff), "BD");
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOn), "AC");
    b.ImageOff->clicked();
    EXPECT_EQ(peek(0xac)[0], 0x08);
    EXPECT_EQ(visibleLetters(*w, &Letter::ImageOff), "D");

    r.sim().ClearCalls();
    // Closing with injectors excluded writes 0 once to the exclusion code. It also sets the poll
    // item back to the identity code, restarts the data module's TimerIO and stops the window's
    // own timer.
    w->done(TFormDiagnosi::mrCancel);
    const auto writes = writesOf(TFormDiagnosi::kExclusionCode);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].in, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(r.dm().PollItem, dm::kIdentityCode);
    EXPECT_TRUE(r.dm().TimerIO->isActive());
    EXPECT_FALSE(w->Timer->isActive());
}

TEST_F(FormDiagnosiTest, ExclusionNeedsHardwareAndNoSequenceChange)
{
    r.connectEcu();
    *r.dm().Item(0x15) = 1;
    auto w = open();
    EXPECT_TRUE(w->PanelEsclusione->isHidden());
    w->Letter('A').ImageOn->clicked();
    EXPECT_TRUE(writesOf(TFormDiagnosi::kExclusionCode).empty());
    w->done(TFormDiagnosi::mrCancel);
    EXPECT_TRUE(writesOf(TFormDiagnosi::kExclusionCode).empty());
}

TEST_F(FormDiagnosiTest, ClosingWithNothingExcludedWritesNothing)
{
    r.connectEcu();
    auto w = open();
    w->done(TFormDiagnosi::mrCancel);
    EXPECT_TRUE(writesOf(TFormDiagnosi::kExclusionCode).empty());
    // The window closes even though nothing was written.
    EXPECT_TRUE(w->Closed());
}

// ---- Counters ---------------------------------------------------------------

TEST_F(FormDiagnosiTest, CountersShowHoursAndMinutes)
{
    r.connectEcu();
    // Worked through with the minute values noted on each line. Absolute gas is 60 + 15 = 75
    // minutes, shown 1:15. Partial gas is 0 + 5, shown 0:05. Absolute petrol is 740 + 10 = 750,
    // shown 12:30.
    poke(0x3b, {3});               // 60 minutes
    poke(0x55, {0});
    poke(0x3c, {37});              // 740 minutes
    poke(0x56, {900, 300, 600});   // 15, 5, 10 minutes
    poke(0x4e, {7});
    auto w = open();
    EXPECT_EQ(w->LabAssolutoGas->text(), QStringLiteral("1:15"));
    EXPECT_EQ(w->LabParzialeGas->text(), QStringLiteral("0:05"));
    EXPECT_EQ(w->LabAssolutoBenzina->text(), QStringLiteral("12:30"));
    EXPECT_EQ(w->LabAvviamenti->text(), QStringLiteral("7"));
}

TEST_F(FormDiagnosiTest, CounterResetAsksThenWritesItsCodes)
{
    struct Case {
        plat::PictureButton* TFormDiagnosi::*picture;
        QLabel* TFormDiagnosi::*label;
        const char* shown;
        std::int32_t valueCode;
        // Each case gives a reset picture, its label, the label text after the reset, the value
        // code that must get a 0, and the element of 0x256 that must also get a 0. The starts
        // counter writes no element, marked -1.
        int element; // of 0x256, -1 none
    };
    const Case cases[] = {
        {&TFormDiagnosi::ImageResetParzialeGas, &TFormDiagnosi::LabParzialeGas, "0:00", 0x255, 1},
        {&TFormDiagnosi::ImageResetPartenzeGas, &TFormDiagnosi::LabAvviamenti, "0", 0x4e, -1},
        {&TFormDiagnosi::ImageResetAssolutoGas, &TFormDiagnosi::LabAssolutoGas, "0:00", 0x23b, 0},
        {&TFormDiagnosi::ImageResetAssolutoBenzina, &TFormDiagnosi::LabAssolutoBenzina, "0:00", 0x23c, 2},
    };
    r.connectEcu();
    // Each case opens a fresh window over the same values and closes it at the end, so the cases
    // do not affect each other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valueCode);
        poke(0x3b, {3});
        poke(0x55, {4});
        poke(0x3c, {5});
        poke(0x56, {60, 120, 180});
        poke(0x4e, {9});
        auto w = open();
        EXPECT_FALSE((w.get()->*c.picture)->isHidden());
        const QString before = (w.get()->*c.label)->text();
        r.sim().ClearCalls();
        // The prompt log is cleared per case, so shown()[1] is always the box answered Yes.
        r.prompts.clear();

        // No: nothing changes and the timer keeps running.
        r.prompts.script(plat::IDNO);
        (w.get()->*c.picture)->clicked();
        EXPECT_EQ((w.get()->*c.label)->text(), before);
        EXPECT_TRUE(writesOf(c.valueCode).empty());
        EXPECT_TRUE(w->Timer->isActive());

        r.prompts.script(plat::IDYES);
        (w.get()->*c.picture)->clicked();
        // Both clicks asked first: two warning boxes with Yes and No, the product title and text
        // 429.
        ASSERT_EQ(r.prompts.shown().size(), 2u);
        const auto& box = r.prompts.shown()[1];
        EXPECT_EQ(box.caption, QString::fromUtf8(qz::ProductTitle()));
        EXPECT_EQ(box.text, rig::text(429));
        EXPECT_EQ(box.icon, plat::PromptIcon::Warning);
        EXPECT_EQ(box.buttons, plat::PromptButtons::YesNo);
        EXPECT_EQ((w.get()->*c.label)->text(), QString::fromLatin1(c.shown));
        const auto values = writesOf(c.valueCode);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].in, (std::vector<std::int32_t>{0}));
        const auto elements = writesOf(0x256);
        if (c.element < 0) {
            EXPECT_TRUE(elements.empty());
        } else {
            ASSERT_EQ(elements.size(), 1u);
            // The element is checked by the row field of the logged write.
            EXPECT_EQ(elements[0].row, c.element);
            EXPECT_EQ(elements[0].in, (std::vector<std::int32_t>{0}));
        }
        EXPECT_TRUE(w->Timer->isActive());
        w->done(TFormDiagnosi::mrCancel);
    }
}

// ---- Tabs, keys, poll -------------------------------------------------------

TEST_F(FormDiagnosiTest, FailedReadsAtCreationHideTheirTabs)
{
    r.connectEcu();
    // A failed read of 0x2ac while the window is built hides only the injectors tab. The inner
    // scope destroys that window before the second one opens.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x2ac});
    {
        auto w = open(false);
        EXPECT_FALSE(w->PageControl->isTabVisible(w->PageControl->indexOf(w->TabIniettori)));
        EXPECT_TRUE(w->PageControl->isTabVisible(w->PageControl->indexOf(w->TabContatori)));
    }
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x255});
    auto w = open();
    // The second window shows the injectors tab again while its failed 0x255 read hides the
    // counters tab.
    EXPECT_TRUE(w->PageControl->isTabVisible(w->PageControl->indexOf(w->TabIniettori)));
    EXPECT_FALSE(w->PageControl->isTabVisible(w->PageControl->indexOf(w->TabContatori)));
}

class FormDiagnosiType79Test : public FormDiagnosiTest {
protected:
    FormDiagnosiType79Test() : FormDiagnosiTest("type=79") {}
};

TEST_F(FormDiagnosiType79Test, AnEcuWithoutExclusionAndServiceCounterShowsNeitherTab)
{
    r.connectEcu();
    auto w = open();
    // Both middle tabs are hidden, so F2 goes straight to the exit tab and closes the window.
    EXPECT_FALSE(w->PageControl->isTabVisible(1));
    EXPECT_FALSE(w->PageControl->isTabVisible(2));
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F2, Qt::NoModifier)); // the exit tab
    EXPECT_TRUE(w->Closed());
}

TEST_F(FormDiagnosiTest, FunctionKeysStepOverHiddenTabsAndTheExitTabCloses)
{
    r.connectEcu();
    // The failed read hides the injectors tab, so F2 steps from errors over it to counters.
    r.sim().AddFault({.op = protovyx::Op::ReadItem, .code = 0x2ac});
    auto w = open();
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F2, Qt::NoModifier));
    EXPECT_EQ(w->PageControl->currentWidget(), w->TabContatori);
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_PageUp, Qt::NoModifier));
    EXPECT_EQ(w->PageControl->currentWidget(), w->TabErrori);
    // An unhandled key returns false and leaves the window open.
    EXPECT_FALSE(w->FormKeyDown(Qt::Key_A, Qt::NoModifier));
    EXPECT_FALSE(w->Closed());
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_F3, Qt::NoModifier));
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(w->result(), TFormDiagnosi::mrCancel);
    // Closing through the exit tab leaves the errors tab current.
    EXPECT_EQ(w->PageControl->currentWidget(), w->TabErrori);
}

TEST_F(FormDiagnosiTest, EscapeCancels)
{
    auto w = open();
    EXPECT_TRUE(w->FormKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(w->result(), TFormDiagnosi::mrCancel);
}

TEST_F(FormDiagnosiTest, TheWindowPollsItselfWhileOpen)
{
    r.connectEcu();
    // A non-identity poll item is set beforehand so the test can see showing replace it.
    r.dm().SetPollItem(1);
    auto w = open(false);
    // The window's 4000 ms timer is already running once it is built, before it is shown.
    EXPECT_TRUE(w->Timer->isActive());
    EXPECT_EQ(w->Timer->interval(), 4000);
    w->FormShow();
    w->FormActivate();
    EXPECT_EQ(r.dm().PollItem, dm::kIdentityCode);
    EXPECT_FALSE(r.dm().TimerIO->isActive());

    poke(0x1d, {0x04, 0, 0, 0, 0});
    r.sim().ClearCalls();
    w->TimerTimer();
    const auto names = r.callNames();
    // Position of the first call with that name in the log, or the log's size if there is none.
    const auto at = [&names](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // The poll step first: its identity read comes before the window's reconnect.
    const auto reads = r.callsOf("ReadItem");
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front().code, dm::kIdentityCode);
    // The logged sequence numbers fix the order across the two call lists.
    EXPECT_LT(reads.front().seq, r.callsOf("BeginReconnect").at(0).seq);
    EXPECT_LT(at("BeginReconnect"), at("Connect"));
    EXPECT_LT(at("Connect"), at("EndReconnect"));
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(2, rig::text(440))}));
    EXPECT_TRUE(w->Timer->isActive());
    EXPECT_FALSE(r.dm().TimerIO->isActive());
}

TEST_F(FormDiagnosiTest, TickRetriesConnectWhenTheEcuStopsAnswering)
{
    r.connectEcu();
    auto w = open();
    // The silenced ECU makes the tick's poll step show a message, which is answered OK here.
    r.sim().SetSilent(true);
    poke(0x1d, {0x04, 0, 0, 0, 0});
    r.prompts.script(plat::IDOK); // the poll step's own message
    r.sim().ClearCalls();
    // The sleep count before the tick, so only this tick's sleeps are counted below.
    const auto sleepsBefore = r.clock.sleeps().size();
    w->TimerTimer();
    // Four seconds of attempts, 500 ms apart, none answered: the page keeps its contents.
    const auto& calls = r.sim().Calls();
    // Finds the last BeginReconnect. base() points just past it, so only this tick's Connect
    // attempts are counted.
    auto begin = std::find_if(calls.rbegin(), calls.rend(), [](const CallRecord& c) { return c.name == "BeginReconnect"; });
    ASSERT_NE(begin, calls.rend());
    int attempts = 0;
    for (auto it = begin.base(); it != calls.end(); ++it)
        if (it->name == "Connect") {
            ++attempts;
            EXPECT_FALSE(it->result);
        }
    EXPECT_GE(attempts, 2);
    EXPECT_EQ(calls.back().name, "EndReconnect");
    EXPECT_TRUE(rows(*w).empty());
    const auto& sleeps = r.clock.sleeps();
    // Between n attempts there must be at least n - 1 sleeps of 500 ms.
    EXPECT_GE(std::count(sleeps.begin() + static_cast<std::ptrdiff_t>(sleepsBefore), sleeps.end(), 500u), attempts - 1);

    // The ECU answers again during the retries: the pages are rebuilt.
    bool restored = false;
    // The first 500 ms sleep makes the simulator answer again. The hook is removed after the tick
    // so later sleeps are plain.
    r.clock.onSleep([&](std::uint32_t ms) {
        if (ms == 500 && !restored) {
            restored = true;
            r.sim().SetSilent(false);
        }
    });
    r.prompts.script(plat::IDOK);
    w->TimerTimer();
    r.clock.onSleep({});
    EXPECT_TRUE(restored);
    EXPECT_EQ(rows(*w), (std::vector<Row>{row(2, rig::text(440))}));
}

TEST_F(FormDiagnosiTest, FreedWithoutClosingStillRestartsThePollTimer)
{
    // Offline, and destroyed without done: destruction alone must still restore the identity poll
    // and TimerIO.
    auto w = open();
    EXPECT_FALSE(r.dm().TimerIO->isActive());
    w.reset();
    EXPECT_TRUE(r.dm().TimerIO->isActive());
    EXPECT_EQ(r.dm().PollItem, dm::kIdentityCode);
}

TEST_F(FormDiagnosiTest, ActivationTextsAndDescriptions)
{
    auto w = open();
    EXPECT_EQ(w->PageControl->tabText(0), rig::text(509));
    EXPECT_EQ(w->LabelParzialeGas->text(), rig::text(514));
    // Twelve descriptions. Index 9 is text 551 and index 10 is empty, like the errors without a
    // description above.
    ASSERT_EQ(w->Descriptions().size(), 12);
    EXPECT_EQ(w->Descriptions()[9], rig::text(551));
    EXPECT_TRUE(w->Descriptions()[10].isEmpty());
    EXPECT_FALSE(w->ListCode->isHidden());
    EXPECT_FALSE(w->ImageResetAssolutoGas->isHidden());
    EXPECT_EQ(w->ImageReset->releasedId(), 10045);
    EXPECT_EQ(w->ImageReset->pressedId(), 10046);
    // Activation runs once.
    w->ListDiagnosi->clear();
    w->ListCode->clear();
    // The width after the first activation must stay the same after the second FormActivate call.
    const int width = w->ListDiagnosi->width();
    w->FormActivate();
    EXPECT_EQ(w->ListDiagnosi->width(), width);
}

} // namespace

namespace {

TEST_F(FormDiagnosiTest, TheExitTabReachesAcrossTheBarWithItsPictureInSight)
{
    auto w = open();
    w->show();
    // Tab rectangles are read only after the window is exposed, so the geometry is final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTabBar* bar = w->PageControl->tabBar();
    // Drawn once: the caption is padded to reach across.
    bar->repaint();
    QCoreApplication::processEvents();
    const int exit = w->PageControl->indexOf(w->TabEsci);
    const QRect tab = bar->tabRect(exit);
    const int width = w->PageControl->contentsRect().width();
    // The exit caption is longer than text 80 because of the padding. Its right edge must lie
    // inside the bar and reach at least 95% of the page's contents width, with no scroll buttons.
    EXPECT_GT(bar->tabText(exit).size(), rig::text(80).size());  // the blanks went on
    EXPECT_LE(tab.right(), bar->width() - 1);                     // inside the bar: nothing to scroll
    EXPECT_GE(tab.right(), width * 95 / 100);                     // and right across it
    EXPECT_FALSE(bar->usesScrollButtons());
    // Every earlier tab ends at or before the exit tab's left edge.
    for (int i = 0; i < exit; ++i)
        EXPECT_LT(bar->tabRect(i).right(), tab.left() + 1) << i;
    w->done(TFormDiagnosi::mrCancel);
}

} // namespace

// ---- Placement ------------------------------------------------------------

TEST_F(FormDiagnosiTest, EveryControlStandsAtItsTableEntryScaledToTheScreen)
{
    // Before the first showing, which moves the description list beside the
    // code column.
    const auto w = open(false);
    rig::ExpectPlacedFromTable(*w, diagnosi::kPlacements,
                               {{"ShapeAbilita", w->ShapeAbilita},
                                {"ShapeCheckAbilita", w->ShapeCheckAbilita},
                                {"ShapePosteriore", w->ShapePosteriore},
                                {"ShapeCheckPosteriore", w->ShapeCheckPosteriore},
                                // The legends' pictures have no name and no member.
                                {"ImageLabelOk", nullptr},
                                {"ImageLabelErrore", nullptr},
                                {"ImageLabelEsclusioneOk", nullptr},
                                {"ImageLabelEsclusioneErrore", nullptr}});
}

TEST_F(FormDiagnosiTest, EachInjectorsControlsStandAsInjectorAsInItsColumnAndBank)
{
    const auto w = open(false);
    // A window not yet shown may have no screen, so the primary screen gives the scale factor.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const plat::ScaleFactor f = plat::ScreenScaleFactor(screen->geometry().size());
    struct Case {
        char control;
        int column;
        int bank;
    };
    // The first and the last of each bank's row.
    const Case cases[] = {{'A', 0, 1}, {'I', 4, 1}, {'E', 0, 2}, {'L', 4, 2}};
    for (const Case& c : cases) {
        const Letter& l = w->Letter(c.control);
        // Each control's design rect is the letter-A entry shifted by column times kInjectorStepX
        // and by one kInjectorStepY for the second bank. L, at column 4 of bank 2, is shifted by 4
        // steps across and 1 down.
        const QPoint step(c.column * diagnosi::kInjectorStepX, (c.bank - 1) * diagnosi::kInjectorStepY);
        const std::pair<const QWidget*, const char*> controls[] = {
            {l.LabelInj, "LabelInjA"}, {l.ImageOk, "ImageOkA"}, {l.ImageKo, "ImageKoA"},
            {l.Label, "LabelA"},       {l.ImageOn, "ImageOnA"}, {l.ImageOff, "ImageOffA"},
        };
        for (const auto& [control, key] : controls) {
            const QRect design = plat::PlacementRect(diagnosi::kPlacements, key).translated(step);
            EXPECT_EQ(control->geometry(), plat::ScaledRect(design, f.num, f.den)) << c.control << " " << key;
            // The object name must end in the control letter, so the table keys and the widgets
            // stay matched.
            EXPECT_TRUE(control->objectName().endsWith(QLatin1Char(c.control))) << c.control << " " << key;
        }
    }
}
