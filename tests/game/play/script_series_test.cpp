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
    runUntil((frame - 1) * kDt);
    ASSERT_NO_FATAL_FAILURE(dragUntilSolved(r, [&](const SolvingDrag& m) {
        at(frame, "down", m.from);
        ASSERT_TRUE(r->isDragging()) << "touch " << r->isTouchEnabled() << " at " << m.from.x << ","
                                     << m.from.y << " picks " << pickedAt(r, m.from) << " want " << m.layer
                                     << " t " << Director::getInstance()->getTotalTime();
        for (int i = 1; i <= kDragFrames; ++i)
            at(frame + i, "move", m.from + m.by * (float(i) / kDragFrames));
        at(frame + kDragFrames + 1, "up", m.from + m.by);
        frame += kDragFrames + 1 + kGapFrames;
        if (layerOf(r, 1, 1) == m.target) {
            char name[48];
            std::snprintf(name, sizeof name, "series_%02d_join.png", shotNo++);
            shot(frame - kGapFrames / 2, name);
        }
        runUntil((frame - 1) * kDt); // the gap before the next drag
    }));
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
