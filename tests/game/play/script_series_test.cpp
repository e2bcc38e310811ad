// A 3 x 3 puzzle solved by scripted drags in the desktop runner, with a screenshot after every step.
// The script is worked out here by playing the same seed on the virtual clock (the runner replays input
// on the same frames, so it sees the same scene), then the runner plays it headless and its trace is
// checked. Screenshots go to JIGSAW_SHOT_DIR when set, else into the build tree.
#include "drag_plan.h"
#include "play_fixture.h"
#include "recorded_script.h"

#include <cmath>
#include <cstdio>
#include <optional>

using namespace engine;
using namespace play_test;
using testing_support::RecordedScript;

namespace {

constexpr int kSeed = 20240;
constexpr int kPicture = 13;
constexpr double kDt = RecordedScript::kDt;
constexpr int kDragFrames = 24; // each drag lasts 0.4 s
constexpr int kGapFrames = 12;

class ScriptSeries : public PlayTest {
protected:
    // Runs up to the start of frame n, gives it the input, and runs it; the script line is due in the same
    // frame.
    void at(int frame, const char* kind, Vec2 p) {
        runUntil((frame - 1) * kDt);
        m_script.touch(frame, kind, p);
        step();
    }
    void shot(int frame, const std::string& name) { m_script.shot(frame, name); }

    RecordedScript m_script{"shots-play-series"};
};

TEST_F(ScriptSeries, ThreeByThreeSolvedByScriptedDragsInTheRunner) {
    Random::shared().seed(kSeed);
    RND* r = start(kPicture, 3, 3);
    ASSERT_NE(r, nullptr);
    shot(int(1.6 / kDt), "series_00_scattered.png");

    // Play: drag the group holding the top-left piece to the next cell's piece, until it is whole.
    int frame = int(3.2 / kDt);
    int shotNo = 1;
    int cell = 1;
    int guard = 0;
    while (!r->isDone() && guard++ < 40) {
        runUntil((frame - 1) * kDt);
        const int row = cell / 3 + 1, col = cell % 3 + 1;
        const int k = layerOf(r, 1, 1), j = layerOf(r, row, col);
        if (k == j) {
            ++cell;
            continue;
        }
        const Vec2 delta =
            r->getPieceLayer(j)->getPosition() - r->getPieceLayer(k)->getPosition() + Vec2(3, -2);
        auto move = planDrag(r, k, delta);
        ASSERT_TRUE(move.has_value()) << "no grab for layer " << k;
        const auto [from, d] = *move;
        at(frame, "down", from);
        ASSERT_TRUE(r->isDragging()) << "touch " << r->isTouchEnabled() << " at " << from.x << "," << from.y
                                     << " picks " << pickedAt(r, from) << " want " << k << " t "
                                     << Director::getInstance()->getTotalTime();
        for (int i = 1; i <= kDragFrames; ++i)
            at(frame + i, "move", from + d * (float(i) / kDragFrames));
        at(frame + kDragFrames + 1, "up", from + d);
        frame += kDragFrames + 1 + kGapFrames;
        if (layerOf(r, 1, 1) == j) {
            char name[48];
            std::snprintf(name, sizeof name, "series_%02d_join.png", shotNo++);
            shot(frame - kGapFrames / 2, name);
        }
    }
    ASSERT_TRUE(r->isDone());
    const int done = frame - kGapFrames - 1;
    shot(done + int(0.7 / kDt), "series_90_whole.png");
    shot(done + int(1.8 / kDt), "series_91_burst.png");
    shot(done + int(3.0 / kDt), "series_92_plate_falling.png");
    shot(done + int(4.0 / kDt), "series_93_name_plate.png");
    runUntil((done + int(4.0 / kDt)) * kDt);
    ASSERT_EQ(played("Animal_Complete_vocal_13.mp3").size(), 1u);
    m_script.line(done + int(4.2 / kDt), "quit");

    // The runner plays the same seed and the same input.
    const runner_test::Played run =
        m_script.play("solve_3x3",
                      "--seed " + std::to_string(kSeed) + " --scene play --picture " +
                          std::to_string(kPicture) + " --grid 3x3",
                      m_world.dir().string() + "/runner");
    EXPECT_EQ(run.played("put sound.mp3").size(), played("put sound.mp3").size())
        << "the runner made the same joins";
    EXPECT_EQ(run.played("Animal_Complete_vocal_13.mp3").size(), 1u)
        << "the runner's puzzle ended on the name plate";
    m_script.expectShots();
}

} // namespace
