// The piece-count chooser on the virtual clock: its two views, the drop-down boxes and the hand-over to
// the play scene.
#include "menu_fixture.h"

#include "menus/Level_Screen.h"
#include "menus/selectionConfirm.h"

using namespace engine;
using namespace menu_test;

namespace {
// Opens the choice view ready for taps, which most of the tests below start from.
class Chooser : public MenuTest {
protected:
    selectionConfirm* openChoice() {
        // The screen picks its view from this global when it is created, so it has to be set
        // before opening. The wait then outlasts the first second, in which input is off.
        selectionArea = false;
        auto* c = open<selectionConfirm>();
        wait(1.1);
        return c;
    }
};
// Tap points in design coordinates. An open group drops its "3" option 63 below the closed box, at
// the same x, so a closed and an open group need different points for the same choice.
const Vec2 kRowsBox{416, 177}, kRowsThreeOpen{416, 114}, kColumnsBox{794, 177}, kColumnsThreeOpen{794, 114};
const Vec2 kStart{560, 80}, kContinue{320, 122}, kCancel{745, 122};
} // namespace

TEST_F(Chooser, ConfirmationViewContinuesToTheChoiceView) {
    CurrentView = 17;
    auto* c = open<selectionConfirm>();
    ASSERT_TRUE(c->isConfirmationView());
    runUntil(0.9);
    tap(kContinue);
    EXPECT_TRUE(played("Other button.mp3").empty()) << "input is off for the first second";
    runUntil(1.1);
    tap(kContinue);
    // The tap flips the flag at once; the scene built after it therefore comes up as the choice
    // view.
    EXPECT_FALSE(selectionArea);
    wait(0.4 + 0.5); // the squash, then the round fade of 0.5 s
    auto* choice = running<selectionConfirm>();
    ASSERT_NE(choice, nullptr);
    // Both views are the same class, so only a different object shows that a new scene was opened
    // and not the old one changed.
    ASSERT_NE(choice, c);
    EXPECT_FALSE(choice->isConfirmationView());
    const double opened = now();
    wait(0.6);
    auto voice = played("CHOOSE THE NUMBER OF PIECES.mp3");
    ASSERT_EQ(voice.size(), 1u);
    // The voice starts before the new view has fully opened, not after it. The extra 0.6 s above
    // gives a second, unwanted start time to show up.
    EXPECT_LT(voice[0].t, opened);
}

TEST_F(Chooser, RowsThreeDoesNothingWhileClosedAndChoosesWhileOpen) {
    auto* c = openChoice();
    ASSERT_TRUE(c->getRows().isClosed());
    tap(kRowsBox); // the box covers the "3" option: it opens the group
    EXPECT_EQ(puzzle_2_2_row, 2);
    EXPECT_TRUE(c->getRows().busy);
    // The group is busy while it moves. If this tap counted, it could close the group again or
    // choose an option still on its way.
    tap(kRowsBox);
    EXPECT_FALSE(c->getRows().isClosed()) << "a tap during the opening does nothing";
    wait(0.5);
    ASSERT_TRUE(c->getRows().isOpen());
    EXPECT_FALSE(c->getRows().busy);
    EXPECT_FLOAT_EQ(c->getRows().two->getPositionY(), 145.f);
    // Choosing does three things: it sets the row count, shows it on the box and recolours the
    // options. The group then folds up without another tap.
    tap(kRowsThreeOpen);
    EXPECT_EQ(puzzle_2_2_row, 3);
    EXPECT_EQ(c->getRows().boxLabel->getString(), "3");
    EXPECT_EQ(c->getRows().three->getColor(), (Color3B{51, 153, 255}));
    EXPECT_EQ(c->getRows().two->getColor(), (Color3B{220, 225, 64}));
    wait(0.5);
    EXPECT_TRUE(c->getRows().isClosed());
    EXPECT_FALSE(c->getRows().busy);
    EXPECT_EQ(puzzle_2_2_column, 2) << "the groups are independent";
}

// Each group has its own state, so both may be open together. The start button copies the two
// choices into the play scene's grid: 3 rows by 3 columns make 9 pieces.
TEST_F(Chooser, BothGroupsOpenAtOnceAndStartHandsTheGridToThePlayScene) {
    CurrentView = 5;
    auto* c = openChoice();
    tap(kRowsBox);
    tap(kColumnsBox);
    wait(0.5);
    EXPECT_TRUE(c->getRows().isOpen());
    EXPECT_TRUE(c->getColumns().isOpen());
    tap(kRowsThreeOpen);
    tap(kColumnsThreeOpen);
    wait(0.5);
    tap(kStart);
    RND* r = waitFor<RND>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(No_Of_Rows, 3);
    EXPECT_EQ(No_Of_Columns, 3);
    EXPECT_EQ(r->getPieceCount(), 9);
}

TEST_F(Chooser, StartWithoutAChoiceGivesTwoByTwo) {
    // Opened only for its side effect on the grid, so that a 3 left behind by an earlier test
    // cannot decide the result.
    open<Level_Screen>(); // the picker sets 2 x 2
    selectionArea = false;
    open<selectionConfirm>();
    wait(1.1);
    tap(kStart);
    // Touch goes off with the press itself, not when the next scene arrives; the back key has to
    // respect that too.
    EXPECT_FALSE(running<selectionConfirm>()->isTouchEnabled());
    back();
    EXPECT_NE(running<selectionConfirm>(), nullptr) << "the back key does nothing after start";
    RND* r = waitFor<RND>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(No_Of_Rows, 2);
    EXPECT_EQ(No_Of_Columns, 2);
}

TEST_F(Chooser, BackKeyOfTheChoiceViewReturnsToTheConfirmationView) {
    auto* c = openChoice();
    tap(kRowsBox);
    wait(0.5);
    tap(kRowsThreeOpen);
    wait(0.5);
    ASSERT_EQ(c->getRows().boxLabel->getString(), "3");
    back();
    EXPECT_TRUE(selectionArea);
    wait(0.6);
    auto* confirm = running<selectionConfirm>();
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm, c);
    EXPECT_TRUE(confirm->isConfirmationView());
    EXPECT_EQ(puzzle_2_2_row, 3) << "the choice made before stays";
    // Its back key leads to the picker.
    runUntil(now() + 1.1);
    back();
    EXPECT_NE(waitFor<Level_Screen>(), nullptr);
}

TEST_F(Chooser, CancelAndTheBackItemLeadToThePicker) {
    open<selectionConfirm>();
    runUntil(1.1);
    tap(kCancel);
    EXPECT_NE(waitFor<Level_Screen>(), nullptr);

    // A fresh choice view, because the first half ended in the picker; this half tests the item in
    // the top left corner.
    auto* c = openChoice();
    tap({71, 700});
    EXPECT_FALSE(c->isTouchEnabled());
    EXPECT_NE(waitFor<Level_Screen>(), nullptr);
}

// Once a button leads away, nothing of the view answers until the scene is left: a back item tap, a
// back key or another button 0.1 s later must not start a second scene change.
TEST_F(Chooser, NothingAnswersAfterAButtonLeadsAway) {
    // One way out of the screen: which view to open, what to press, the scene that must follow and
    // how many clicks may sound. The back key is silent, hence its 0.
    struct Case {
        const char* press;
        bool confirmation;
        Vec2 at; // none: the back key
        const char* next;
        int clicks;
    };
    // The marker for the back key lies outside the design area, so it cannot be confused with a
    // real tap point.
    const Vec2 backItem{71, 700}, key{-1, -1};
    for (const Case& c :
         {Case{"start", false, kStart, "RND", 1}, Case{"back item", false, backItem, "Level_Screen", 1},
          Case{"back key", false, key, "selectionConfirm", 0},
          Case{"continue", true, kContinue, "selectionConfirm", 1},
          Case{"cancel", true, kCancel, "Level_Screen", 1}}) {
        SCOPED_TRACE(c.press);
        selectionArea = c.confirmation;
        open<selectionConfirm>();
        wait(1.1);
        // Opening the view is itself a scene change; clearing drops it, so the list at the end
        // holds only what the press caused.
        clearTrace();
        if (c.at == key)
            back();
        else
            tap(c.at);
        wait(0.1);
        // Taps the buttons of both views whichever one is open, so one loop serves all cases.
        for (Vec2 p : {backItem, kStart, kContinue, kCancel})
            tap(p);
        back();
        EXPECT_EQ(played("Other button.mp3").size(), size_t(c.clicks)) << "one press, one click at most";
        // Long enough for a second scene change to finish and be recorded, should one have been
        // started.
        wait(2.5);
        EXPECT_EQ(screens(), (std::vector<std::string>{c.next})) << "exactly one scene change";
    }
}
