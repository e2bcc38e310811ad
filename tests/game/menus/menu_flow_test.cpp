// Home screen -> animal picker -> play scene, and back, on the virtual clock.
#include "play_fixture.h"

#include "Level_Screen.h"
#include "Main_Screen.h"

using namespace engine;
using namespace play_test;

namespace {
// Gives the main layer's class name, or the scene's own name when it has no main layer, or an
// empty string when no scene runs, so a wrong screen shows up as a readable mismatch instead of a
// null access.
std::string runningClass() {
    Scene* s = Director::getInstance()->getRunningScene();
    Layer* l = s ? s->getMainLayer() : nullptr;
    return l ? std::string(l->getClassName()) : std::string(s ? s->getClassName() : "");
}
} // namespace

class MenuFlow : public PlayTest {};

TEST_F(MenuFlow, PlayButtonThenAThumbnailOpensThatPuzzleAtTwoByTwo) {
    puzzle_2_2_row = puzzle_2_2_column = 3; // the picker resets the grid
    Director::getInstance()->runWithScene(Main_Screen::scene());
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
    tap({530, 90});
    // The scene change takes game time: the class name is read 1.1 s after the tap, when the
    // picker itself runs and no longer a transition.
    runUntil(Director::getInstance()->getTotalTime() + 1.1);
    EXPECT_EQ(runningClass(), "Level_Screen");
    EXPECT_EQ(puzzle_2_2_row, 2);
    EXPECT_EQ(puzzle_2_2_column, 2);
    // Third row, second column: picture 14.
    tap({284, 310});
    EXPECT_EQ(CurrentView, 14);
    runUntil(Director::getInstance()->getTotalTime() + 1.1);
    EXPECT_EQ(runningClass(), "RND");
    // The grid the picker reset to 2 x 2 has reached the play scene's own counters.
    EXPECT_EQ(No_Of_Rows, 2);
    EXPECT_EQ(No_Of_Columns, 2);
}

TEST_F(MenuFlow, BackFromThePickerReturnsHome) {
    Director::getInstance()->runWithScene(Level_Screen::scene());
    Director::getInstance()->injectBackKey();
    step();
    runUntil(Director::getInstance()->getTotalTime() + 1.1);
    EXPECT_EQ(runningClass(), "Main_Screen");
}
