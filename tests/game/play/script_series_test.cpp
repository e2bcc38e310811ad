// A 3 x 3 puzzle solved by scripted drags in the desktop runner, with a screenshot after every step.
// The script is worked out here by playing the same seed on the virtual clock (the runner replays input
// on the same frames, so it sees the same scene), then the runner plays it headless and its trace is
// checked. Screenshots go to JIGSAW_SHOT_DIR when set, else into the build tree.
#include "drag_plan.h"
#include "play_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

using namespace engine;
using namespace play_test;

namespace {

constexpr int kSeed = 20240;
constexpr int kPicture = 13;
constexpr double kDt = 1.0 / 60;
constexpr int kDragFrames = 24; // each drag lasts 0.4 s
constexpr int kGapFrames = 12;

class ScriptSeries : public PlayTest {
protected:
    // Runs up to the start of frame n, injects, and runs frame n; the script line is due in the same frame.
    void at(int frame, const char* kind, Vec2 p) {
        runUntil((frame - 1) * kDt);
        auto* d = Director::getInstance();
        if (std::string(kind) == "down") d->injectTouchesBegan({{0, view(p)}});
        if (std::string(kind) == "move") d->injectTouchesMoved({{0, view(p)}});
        if (std::string(kind) == "up") d->injectTouchesEnded({{0, view(p)}});
        step();
        char line[96];
        std::snprintf(line, sizeof line, "at %.6f %s %.3f %.3f\n", (frame - 0.5) * kDt, kind, p.x, p.y);
        m_script << line;
    }
    void shot(int frame, const std::string& name) {
        char line[64];
        std::snprintf(line, sizeof line, "at %.6f screenshot ", (frame - 0.5) * kDt);
        m_script << line << m_shotDir << "/" << name << "\n";
        m_shots.push_back(name);
    }

    std::ostringstream m_script;
    std::string m_shotDir;
    std::vector<std::string> m_shots;
};

TEST_F(ScriptSeries, ThreeByThreeSolvedByScriptedDragsInTheRunner) {
    const char* env = std::getenv("JIGSAW_SHOT_DIR");
    m_shotDir =
        env ? env : (std::filesystem::path(JIGSAW_RUNNER).parent_path() / "shots-play-series").string();
    std::filesystem::create_directories(m_shotDir);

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
    const double quitAt = (done + int(4.2 / kDt)) * kDt;
    m_script << "at " << quitAt << " quit\n";

    const std::string scriptFile = m_shotDir + "/solve_3x3.script";
    const std::string traceFile = m_shotDir + "/solve_3x3.jsonl";
    std::ofstream(scriptFile) << m_script.str();
    for (const auto& s : m_shots)
        std::filesystem::remove(m_shotDir + "/" + s);

    // The runner plays the same seed and the same input.
    std::ostringstream cmd;
    cmd << "'" << JIGSAW_RUNNER << "' --headless --seed " << kSeed << " --scene play --picture " << kPicture
        << " --grid 3x3 --assets '" << JIGSAW_ASSET_DIR << "' --data-dir '" << m_dataDir.string()
        << "/runner'"
        << " --script '" << scriptFile << "' --trace '" << traceFile << "' 2>'" << m_shotDir
        << "/runner.log'";
    ASSERT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();

    std::ifstream trace(traceFile);
    std::string line;
    int puts = 0, names = 0;
    while (std::getline(trace, line)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || e.value("kind", "") != "effect" || e.value("op", "") != "play") continue;
        if (e.value("file", "") == "put sound.mp3") ++puts;
        if (e.value("file", "") == "Animal_Complete_vocal_13.mp3") ++names;
    }
    EXPECT_EQ(puts, int(played("put sound.mp3").size())) << "the runner made the same joins";
    EXPECT_EQ(names, 1) << "the runner's puzzle ended on the name plate";
    for (const auto& s : m_shots)
        EXPECT_TRUE(std::filesystem::exists(m_shotDir + "/" + s)) << s;
}

} // namespace
