// The whole way in the desktop runner, from the splash: home, play, the picker's second page, animal 17,
// continue, 3 rows, 3 columns, start, the puzzle solved by drags, new image, back home. The script is
// worked out here by playing the same launch and seed on the virtual clock (the runner replays input on
// the same frames, so it sees the same scenes), then the runner plays it headless; its trace must show
// every screen in order and its scene dump a puzzle of 9 pieces. A screenshot of every screen goes to
// JIGSAW_SHOT_DIR when set, else into the build tree.
#include "menu_fixture.h"
#include "recorded_script.h"

#include "AppDelegate.h"
#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "menus/selectionConfirm.h"

#include <filesystem>
#include <functional>

using namespace engine;
using namespace menu_test;
using testing_support::RecordedScript;

namespace {

constexpr unsigned kSeed = 4711;
constexpr int kDragFrames = 24;
constexpr int kGapFrames = 12;

class PlayThrough : public MenuTest {
protected:
    int frames() const { return int(Director::getInstance()->getTotalFrames()); }
    // Gives one input to the next frame and runs it; the script line is due in the same frame.
    void input(const char* kind, Vec2 p) {
        m_script.touch(frames() + 1, kind, p);
        step();
    }
    void tapNow(Vec2 p) {
        input("down", p);
        input("up", p);
    }
    // A script line after the frame just run.
    void output(const std::string& what) { m_script.line(frames(), what); }
    void shot(const std::string& name) { m_script.shot(frames(), name); }
    // Runs frames until `ready` holds, at most `limit` seconds.
    static bool waitUntil(const std::function<bool()>& ready, double limit) {
        const double end = now() + limit;
        while (!ready() && now() < end)
            step();
        return ready();
    }
    template <class T> static bool touchable() {
        T* l = running<T>();
        return l && l->isTouchEnabled();
    }

    RecordedScript m_script{"shots-playthrough"};
};

TEST_F(PlayThrough, FromTheSplashToANinePiecePuzzleAndBackHome) {
    // The runner's launch: a fresh settings folder, English, the seed, 1024 x 768.
    Random::shared().seed(kSeed);
    Director::getInstance()->setFrameSize({1024, 768});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    ASSERT_TRUE(waitUntil([] { return touchable<Main_Screen>(); }, 4.0));
    shot("01_home.png");
    tapNow({530, 90});

    ASSERT_TRUE(waitUntil(
        [] { return running<Level_Screen>() && running<Level_Screen>()->isPictureTouchOn(); }, 7.0));
    shot("02_picker_page_1.png");
    tapNow({985, 384});
    ASSERT_EQ(Which_Page, 2);
    ASSERT_TRUE(waitUntil([] { return touchable<Level_Screen>(); }, 3.0));
    shot("03_picker_page_2.png");
    tapNow({192, 375}); // animal 17: the fifth place of page 2
    ASSERT_EQ(CurrentView, 17);

    ASSERT_TRUE(waitUntil([] { return touchable<selectionConfirm>(); }, 5.0));
    ASSERT_TRUE(running<selectionConfirm>()->isConfirmationView());
    shot("04_confirm.png");
    tapNow({320, 122});
    ASSERT_TRUE(waitUntil(
        [] { return touchable<selectionConfirm>() && !running<selectionConfirm>()->isConfirmationView(); },
        3.0));
    shot("05_choice.png");
    auto* choice = running<selectionConfirm>();
    tapNow({416, 177});
    ASSERT_TRUE(waitUntil([&] { return choice->getRows().isOpen(); }, 1.0));
    tapNow({416, 114});
    tapNow({794, 177});
    ASSERT_TRUE(
        waitUntil([&] { return choice->getColumns().isOpen() && choice->getRows().isClosed(); }, 1.0));
    tapNow({794, 114});
    ASSERT_TRUE(waitUntil([&] { return !choice->getColumns().busy; }, 1.0));
    ASSERT_EQ(puzzle_2_2_row, 3);
    ASSERT_EQ(puzzle_2_2_column, 3);
    shot("06_choice_3x3.png");
    tapNow({560, 80});

    ASSERT_TRUE(waitUntil([] { return touchable<RND>(); }, 6.0));
    RND* r = running<RND>();
    ASSERT_EQ(r->getPieceCount(), 9);
    shot("07_puzzle.png");
    const std::string dumpFile = m_script.shotDir() + "/puzzle.json";
    output("dump " + dumpFile);

    // Drag the group of the top-left piece onto the next cell's piece until the picture is whole.
    ASSERT_NO_FATAL_FAILURE(dragUntilSolved(r, [&](const SolvingDrag& m) {
        input("down", m.from);
        ASSERT_TRUE(r->isDragging());
        for (int i = 1; i <= kDragFrames; ++i)
            input("move", m.from + m.by * (float(i) / kDragFrames));
        input("up", m.from + m.by);
        for (int i = 0; i < kGapFrames; ++i)
            step();
    }));
    ASSERT_TRUE(r->isDone());
    ASSERT_TRUE(waitUntil([&] { return r->isTouchEnabled(); }, 5.0));
    wait(4.0); // the burst, the stage and the name plate
    shot("08_solved.png");
    tapNow({75, 160}); // new image

    ASSERT_TRUE(waitUntil([] { return touchable<Level_Screen>(); }, 4.0));
    wait(3.0);
    shot("09_picker_again.png");
    tapNow({50, 708}); // back
    ASSERT_TRUE(waitUntil([] { return touchable<Main_Screen>(); }, 6.0));
    shot("10_home_again.png");
    output("quit");

    const std::vector<std::string> expected{"SplashActivity",   "Main_Screen",      "Level_Screen",
                                            "selectionConfirm", "selectionConfirm", "RND",
                                            "Level_Screen",     "Main_Screen"};
    ASSERT_EQ(screens(), expected);

    std::filesystem::remove(dumpFile);
    const runner_test::Played run = m_script.play(
        "playthrough", "--seed " + std::to_string(kSeed) + " --lang en", m_world.dir().string() + "/runner");
    EXPECT_EQ(run.screens(), expected) << "the runner went the same way";

    const nlohmann::json tree = run.dump("puzzle.json");
    ASSERT_FALSE(tree.is_discarded()) << "no scene dump of the puzzle";
    std::vector<const nlohmann::json*> pieces;
    runner_test::collect(
        tree, [](const nlohmann::json& n) { return n.value("type", "") == "JigsawSprite"; }, pieces);
    EXPECT_EQ(pieces.size(), 9u) << "the runner's puzzle has 3 x 3 pieces";
    m_script.expectShots();
}

} // namespace
