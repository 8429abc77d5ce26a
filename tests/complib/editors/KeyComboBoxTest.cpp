/*
 * Tests TKeyComboBox's keyboard, wheel and mouse handling inside a shown window. The fixture puts
 * a four-item box between two TNumericEdit neighbours and wires them as its previous and next
 * controls. It records a commit whenever keyPressed reports Enter while the list is closed, and it
 * gives the box tab focus before each test. The tests cover these rules: Enter opens the list and
 * a second Enter closes it and commits, Esc returns to the saved choice, and arrows wrap in the
 * open list but walk the focus chain when it is closed.
 */
#include "complib/editors/KeyComboBox.h"
#include "complib/editors/NumericEdit.h"

#include "EditorTestSupport.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QWheelEvent>

#include <vector>

namespace {

class KeyComboBoxTest : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // addItems on an empty box makes item 0 current, so every test starts at index 0 with
        // SavedIndex 0.
        combo = new TKeyComboBox(window());
        combo->addItems({"Alfa", "Bravo", "Charlie", "Delta"});
        combo->setGeometry(20, 20, 120, 24);
        prev = new TNumericEdit(window());
        prev->setGeometry(200, 20, 80, 24);
        next = new TNumericEdit(window());
        next->setGeometry(200, 60, 80, 24);
        combo->SetPrevControl(prev);
        combo->SetNextControl(next);
        // The window's list commit: Enter with the list closed.
        QObject::connect(combo, &TKeyComboBox::keyPressed, [this](QChar k) {
            // QChar(13) is Enter. When the list is opened, keyPressed arrives with the list
            // already open, so that Enter records nothing. When the list is closed, the closing
            // Enter arrives with it shut and records the chosen row.
            if (k == QChar(13) && !combo->IsDroppedDown())
                commits.push_back(combo->currentIndex());
        });
        showWindow();
        // Tab focus is the reason that makes the box save its current index on entry.
        combo->setFocus(Qt::TabFocusReason);
        // The box must hold focus here, or the tests would check a box that never gets the keys.
        ASSERT_TRUE(combo->hasFocus());
    }

    // This is the row highlighted in the popup. It can differ from currentIndex until the list is
    // closed with Enter.
    int highlighted() const { return combo->view()->currentIndex().row(); }

    TKeyComboBox* combo = nullptr;
    TNumericEdit* prev = nullptr;
    TNumericEdit* next = nullptr;
    std::vector<int> commits;
};

TEST_F(KeyComboBoxTest, ConstructorDefaults)
{
    // The box is built without a parent or items, so only its own defaults are checked.
    TKeyComboBox fresh;
    EXPECT_EQ(fresh.DataCode(), -1);
    EXPECT_EQ(fresh.DataIndex(), -1);
    EXPECT_EQ(fresh.SavedIndex(), 0);
    EXPECT_FALSE(fresh.ListOpen());
    EXPECT_EQ(fresh.SkinStyle(), asNone);
    EXPECT_EQ(fresh.UnitLabel(), nullptr);
}

TEST_F(KeyComboBoxTest, EnterOpensAndASecondEnterClosesAndCommits)
{
    combo->setCurrentIndex(1);
    key(Qt::Key_Return);
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(combo->ListOpen());
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(highlighted(), 1);

    key(Qt::Key_Down); // in the open list the keys reach the list
    EXPECT_EQ(highlighted(), 2);
    key(Qt::Key_Return);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_FALSE(combo->ListOpen());
    // The highlighted row 2 becomes current and saved, and exactly one commit is recorded.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->SavedIndex(), 2);
    EXPECT_EQ(commits, std::vector<int>{2});
    EXPECT_TRUE(combo->hasFocus());
}

TEST_F(KeyComboBoxTest, EscInTheOpenListReturnsToTheSavedChoice)
{
    combo->setCurrentIndex(1);
    // Leaving and re-entering with Tab makes SavedIndex 1; without it, SavedIndex would still be
    // the 0 from SetUp.
    combo->clearFocus();
    combo->setFocus(Qt::TabFocusReason); // entering: SavedIndex := 1
    ASSERT_EQ(combo->SavedIndex(), 1);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The highlight has moved to 3. Esc restores SavedIndex 1 rather than keeping the highlight.
    key(Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_FALSE(combo->ListOpen());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(combo->hasFocus());
}

TEST_F(KeyComboBoxTest, ArrowsWrapAroundInTheOpenList)
{
    combo->setCurrentIndex(3);
    key(Qt::Key_Return);
    // With four items, Down from row 3 goes to 0 and Up from 0 goes back to 3.
    key(Qt::Key_Down); // last -> first
    EXPECT_EQ(highlighted(), 0);
    key(Qt::Key_Up); // first -> last
    EXPECT_EQ(highlighted(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(highlighted(), 2);
    // Left and Right leave the open list's highlight where it is.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(highlighted(), 2);
    EXPECT_TRUE(combo->IsDroppedDown());
    key(Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<int>{2});
}

TEST_F(KeyComboBoxTest, ClosedListArrowsMoveAlongTheChainAndChangeNothing)
{
    QSignalSpy changed(combo, &TKeyComboBox::changed);
    combo->setCurrentIndex(1);
    // With the list closed, these keys neither change the index nor move the focus.
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown}) {
        key(k);
        EXPECT_EQ(combo->currentIndex(), 1) << k;
        EXPECT_TRUE(combo->hasFocus()) << k;
    }
    key(Qt::Key_Down);
    EXPECT_TRUE(next->hasFocus());
    combo->setFocus();
    key(Qt::Key_Up);
    EXPECT_TRUE(prev->hasFocus());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(commits.empty());

    // Disabled next editor: passed through; nothing beyond it: the focus stays.
    combo->setFocus();
    // Down skips the disabled next editor. With no control after it, the focus stays on the box.
    next->setEnabled(false);
    key(Qt::Key_Down);
    EXPECT_TRUE(combo->hasFocus());
}

TEST_F(KeyComboBoxTest, AChangeWithTheListClosedCommitsAtOnce)
{
    QSignalSpy changed(combo, &TKeyComboBox::changed);
    // End jumps to Delta and the letter C finds Charlie. Each change commits at once, so commits
    // is {3, 2} and changed fires twice.
    key(Qt::Key_End);
    EXPECT_EQ(combo->currentIndex(), 3);
    key(Qt::Key_C); // search by the first letter
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(commits, (std::vector<int>{3, 2}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(combo->SavedIndex(), 2);
    EXPECT_FALSE(combo->ListOpen());
}

TEST_F(KeyComboBoxTest, TheWheelChangesOnlyAFocusedBox)
{
    auto wheel = [this](int delta) {
        const QPointF pos(combo->width() / 2.0, combo->height() / 2.0);
        // A delta of -120 is one notch downward in the angle delta, with no pixel delta. It moves
        // index 1 to 2 only while the box has focus.
        QWheelEvent e(pos, combo->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &e);
    };
    combo->setCurrentIndex(1);
    next->setFocus();
    wheel(-120);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(commits.empty());

    combo->setFocus();
    wheel(-120);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(commits, std::vector<int>{2});
}

TEST_F(KeyComboBoxTest, APickWithTheMouseInTheListCommits)
{
    combo->setCurrentIndex(0);
    combo->showPopup();
    ASSERT_TRUE(combo->IsDroppedDown());
    QAbstractItemView* v = combo->view();
    const QRect r = v->visualRect(v->model()->index(2, 0));
    // The pointer is moved over row 2 before the click, in the popup's viewport coordinates.
    QTest::mouseMove(v->viewport(), r.center());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_FALSE(combo->IsDroppedDown());
    // A mouse pick commits and saves like a closing Enter.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(commits, std::vector<int>{2});
    EXPECT_EQ(combo->SavedIndex(), 2);
}

TEST_F(KeyComboBoxTest, TheListOpeningIsNotLeavingTheBox)
{
    QSignalSpy entered(combo, &TKeyComboBox::entered);
    QSignalSpy exited(combo, &TKeyComboBox::exited);
    // Opening and closing the list, and F4, must not count as leaving or entering the box.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_F4); // the toolkit's own key also opens it
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(combo->ListOpen());
    key(Qt::Key_Escape);
    EXPECT_EQ(entered.count(), 0);
    EXPECT_EQ(exited.count(), 0);
}

TEST_F(KeyComboBoxTest, LeavingWithTheListOpenClosesItWithoutRestoring)
{
    QSignalSpy exited(combo, &TKeyComboBox::exited);
    combo->setCurrentIndex(1);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    // This sets the index from code while the list is open. On leaving, index 3 is kept, not the
    // saved 1.
    combo->setCurrentIndex(3); // changed by the program while the list is open
    next->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_TRUE(commits.empty());

    // Entering again: a closed list, the position saved.
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(combo->ListOpen());
    EXPECT_EQ(combo->SavedIndex(), 3);
}

TEST_F(KeyComboBoxTest, EveryCharacterReachesTheWindowsHandler)
{
    std::vector<QChar> keys;
    QObject::connect(combo, &TKeyComboBox::keyPressed, [&](QChar k) { keys.push_back(k); });
    key(Qt::Key_B);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // The letter's change with the list closed is reported as an extra Enter. That extra Enter is
    // how the fixture's handler sees the commits in the test above.
    EXPECT_EQ(keys, (std::vector<QChar>{QChar('b'), QChar(13), QChar(13), QChar(13)}));
    //                                   letter      its commit  open       close
}

} // namespace
