// Play-throughs of the play scene in the headless runner, seeded, each checked by its trace (and by scene
// dumps where the trace cannot tell): a puzzle of every grid solved by drags through the real touch path
// (the runner's demo plays it) and left through the new-image button; the stage of every scenery family
// tapped; every side button, the preview held
// and released, a banner report in the middle of the puzzle and the back key; replay, new image and the
// menu button each leading on.
#include "runner_process.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace runner_test;

// Runs the runner headless with these options and script; the trace, dumps and log stay in the build tree.
Played play(const std::string& name, const std::string& options, const std::string& script = "") {
    return runRunner(fs::path(JIGSAW_E2E_OUT) / name, JIGSAW_RUNNER, options, script);
}

struct Grid {
    int rows, columns, picture;
};
std::string gridText(const Grid& g) {
    return std::to_string(g.rows) + "x" + std::to_string(g.columns);
}
std::string gridName(const testing::TestParamInfo<Grid>& i) {
    return gridText(i.param);
}

class SolvedByDrags : public testing::TestWithParam<Grid> {};

TEST_P(SolvedByDrags, EveryPieceJoinedByADragThenTheStageAndOn) {
    const Grid g = GetParam();
    const std::string picture = std::to_string(g.picture);
    const Played r = play("grid-" + gridText(g), "--seed 5 --demo --seconds 75 --scene play --picture " +
                                                     picture + " --grid " + gridText(g));
    const auto whole = r.played("Animal_Complete_vocal_" + picture + ".mp3");
    ASSERT_EQ(whole.size(), 1u) << "the picture was never whole (or twice)";
    int joins = 0;
    for (double t : r.played("put sound.mp3"))
        joins += t < whole.front();
    EXPECT_EQ(joins, g.rows * g.columns - 1) << "one join per drop, until one group holds every piece";
    EXPECT_FALSE(r.logged("no way to join the pieces found: the solved button")) << "solved by drags alone";
    // After the stage the demo takes the new-image button to the picker.
    const auto picker = r.scenes("Level_Screen");
    ASSERT_FALSE(picker.empty()) << "the stage was never left";
    EXPECT_GT(picker.front(), whole.front());
}

INSTANTIATE_TEST_SUITE_P(Grids, SolvedByDrags,
                         testing::Values(Grid{2, 2, 3}, Grid{2, 3, 8}, Grid{3, 2, 14}, Grid{3, 3, 21}),
                         gridName);

// The solved picture's stage of every scenery family, tapped: the demo solves a 2 x 2 puzzle of a picture
// with that scenery and taps its animal; each tap that lands plays the animal's own reaction.
struct Family {
    int scenery, picture;
};
class StageTapped : public testing::TestWithParam<Family> {};

TEST_P(StageTapped, TheAnimalAnswersTaps) {
    const Family f = GetParam();
    const std::string picture = std::to_string(f.picture);
    const Played r = play("stage-" + std::to_string(f.scenery),
                          "--seed 5 --demo --seconds 35 --scene play --grid 2x2 --picture " + picture);
    const auto whole = r.played("Animal_Complete_vocal_" + picture + ".mp3");
    ASSERT_EQ(whole.size(), 1u);
    const auto picker = r.scenes("Level_Screen");
    ASSERT_FALSE(picker.empty()) << "the stage was never left";
    int reactions = 0;
    for (const json& e : r.events("effect"))
        if (e.value("op", "") == "play" && e.value("t", 0.0) > whole.front() &&
            e.value("t", 0.0) < picker.front() && e.value("file", "") != "tap button.mp3")
            ++reactions;
    EXPECT_GE(reactions, 2) << "the animal of scenery " << f.scenery << " did not answer the demo's taps";
}

INSTANTIATE_TEST_SUITE_P(Sceneries, StageTapped,
                         testing::Values(Family{1, 1}, Family{2, 2}, Family{3, 5}, Family{4, 4}, Family{5, 3},
                                         Family{6, 11}, Family{7, 6}),
                         [](const testing::TestParamInfo<Family>& i) {
                             return "scenery" + std::to_string(i.param.scenery);
                         });

// Side buttons in the order a child might try them, on a 3 x 3 puzzle (its pieces stay clear of them).
TEST(PlayButtons, HintPreviewBannerSolvedAndBack) {
    const Played r = play("buttons", "--seed 11 --scene play --picture 13 --grid 3x3",
                          "at 4.0 tap 75 550             # hint\n"
                          "at 6.0 down 75 420            # the preview, held\n"
                          "at 6.8 dump held.json\n"
                          "at 7.5 up 75 420              # and released\n"
                          "at 8.4 dump released.json\n"
                          "at 8.5 host ScaleMyView 90    # a banner report in the middle of the puzzle\n"
                          "at 9.5 tap 75 675             # solved\n"
                          "at 20 back\n"
                          "at 23 quit\n");
    const auto taps = r.played("tap button.mp3");
    auto tappedAt = [&](double t) {
        for (double x : taps)
            if (x >= t - 0.05 && x <= t + 0.1) return true;
        return false;
    };
    EXPECT_TRUE(tappedAt(4.0)) << "the hint answers";
    EXPECT_TRUE(tappedAt(6.0)) << "the preview answers";

    const json heldDump = r.dump("held.json"), releasedDump = r.dump("released.json");
    const json* held = findFile(heldDump, "Preview_Image_popup.png");
    const json* released = findFile(releasedDump, "Preview_Image_popup.png");
    ASSERT_TRUE(held && released) << "no preview popup in the dumps";
    EXPECT_GT((*held)["scale"][0].get<double>(), 0.5) << "the preview shows while the finger rests";
    EXPECT_LT((*released)["scale"][0].get<double>(), (*held)["scale"][0].get<double>())
        << "and goes when lifted";

    EXPECT_TRUE(r.logged("Scale : 0.910000"));
    EXPECT_TRUE(r.logged("90 View Scale"));
    bool stored = false;
    for (const json& e : r.events("store"))
        stored |= e.value("key", "") == "Scale_Ratio" && std::abs(e.value("value", 0.0) - 0.91) < 1e-6;
    EXPECT_TRUE(stored) << "\"Scale_Ratio\" = 0.91 stored";

    const auto whole = r.played("Animal_Complete_vocal_13.mp3");
    ASSERT_EQ(whole.size(), 1u) << "solved completes the picture";
    EXPECT_GT(whole.front(), 9.5);
    const auto picker = r.scenes("Level_Screen");
    ASSERT_EQ(picker.size(), 1u) << "the back key leads to the picker";
    EXPECT_GT(picker.front(), 20.0);
}

// Replay builds the play scene afresh; new image and the menu button lead to the picker.
TEST(PlayButtons, ReplayNewImageAndMenuLeadOn) {
    const Played replay =
        play("replay", "--seed 11 --scene play --picture 2 --grid 3x3", "at 4 tap 75 290\nat 6 quit\n");
    EXPECT_EQ(replay.scenes("RND").size(), 2u) << "a fresh play scene";
    EXPECT_GE(replay.played("break particle.mp3").size(), 2u) << "and a fresh scatter";

    const Played next =
        play("new-image", "--seed 11 --scene play --picture 2 --grid 3x3", "at 4 tap 75 160\nat 7 quit\n");
    EXPECT_EQ(next.scenes("Level_Screen").size(), 1u);

    const Played menu =
        play("menu", "--seed 11 --scene play --picture 2 --grid 3x3", "at 4 tap 970 700\nat 7 quit\n");
    EXPECT_EQ(menu.scenes("Level_Screen").size(), 1u);
}

} // namespace
