// A runner script written down while a test plays the same launch and seed on the virtual clock (the
// runner replays input on the same frames, so it meets the same scenes), with screenshots at chosen
// frames; then the runner plays it headless as a process. Screenshots go to JIGSAW_SHOT_DIR when set, else
// to a folder beside the runner.
#pragma once

#include "runner_process.h"

#include "engine/director.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

class RecordedScript {
public:
    static constexpr double kDt = 1.0 / 60;

    /// `folder`: the screenshots' folder beside the runner when JIGSAW_SHOT_DIR is not set.
    explicit RecordedScript(const std::string& folder) {
        const char* env = std::getenv("JIGSAW_SHOT_DIR");
        m_shotDir = env ? env : (std::filesystem::path(JIGSAW_RUNNER).parent_path() / folder).string();
        std::filesystem::create_directories(m_shotDir);
    }
    const std::string& shotDir() const { return m_shotDir; }
    const std::vector<std::string>& shots() const { return m_shots; }

    /// A touch ("down", "move" or "up") at a design point, given to the director now for frame `frame`
    /// (the caller runs that frame next) and written down for the same frame.
    void touch(int frame, const std::string& kind, engine::Vec2 p) {
        auto* d = engine::Director::getInstance();
        const engine::Vec2 v = d->convertToUI(p);
        if (kind == "down") d->injectTouchesBegan({{0, v}});
        if (kind == "move") d->injectTouchesMoved({{0, v}});
        if (kind == "up") d->injectTouchesEnded({{0, v}});
        char xy[48];
        std::snprintf(xy, sizeof xy, " %.3f %.3f", p.x, p.y);
        line(frame, kind + xy);
    }
    /// A line due in frame `frame` (a screenshot or a dump is taken after that frame is drawn).
    void line(int frame, const std::string& what) {
        char at[32];
        std::snprintf(at, sizeof at, "at %.6f ", (frame - 0.5) * kDt);
        m_script << at << what << "\n";
    }
    void shot(int frame, const std::string& name) {
        line(frame, "screenshot " + m_shotDir + "/" + name);
        m_shots.push_back(name);
    }

    /// Writes the script as `name`.script beside the screenshots (old ones removed), runs the runner
    /// headless with `options` and the asset pack, the data folder and the script, and reads its trace
    /// (`name`.jsonl). A failed run fails the test.
    runner_test::Played play(const std::string& name, const std::string& options,
                             const std::string& dataDir) {
        const std::string scriptFile = m_shotDir + "/" + name + ".script";
        const std::string traceFile = m_shotDir + "/" + name + ".jsonl";
        std::ofstream(scriptFile) << m_script.str();
        for (const auto& s : m_shots)
            std::filesystem::remove(m_shotDir + "/" + s);
        std::ostringstream cmd;
        cmd << "'" << JIGSAW_RUNNER << "' --headless " << options << " --assets '" << JIGSAW_ASSET_DIR
            << "' --data-dir '" << dataDir << "' --script '" << scriptFile << "' --trace '" << traceFile
            << "' 2>'" << m_shotDir << "/runner.log'";
        EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
        runner_test::Played r;
        r.dir = m_shotDir;
        r.trace = runner_test::readTrace(traceFile);
        return r;
    }
    /// Every screenshot asked for was written.
    void expectShots() const {
        for (const auto& s : m_shots)
            EXPECT_TRUE(std::filesystem::exists(m_shotDir + "/" + s)) << s;
    }

private:
    std::ostringstream m_script;
    std::string m_shotDir;
    std::vector<std::string> m_shots;
};

} // namespace testing_support
