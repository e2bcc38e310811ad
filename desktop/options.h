// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    bool headless = false;
    /// Debug lines on the terminal too (the trace always has them).
    bool verbose = false;
    std::optional<unsigned> seed;
    std::string scriptFile;
    std::string traceFile;
    std::optional<double> seconds;
    std::string assetsDir;
    std::string dataDir;
    std::string lang;
    int width = 1024;
    int height = 768;
    // Opening one screen directly (development and tests).
    std::string scene;
    int picture = 0;
    int rows = 0, columns = 0;
    struct TimedShot {
        double at;
        std::string file;
    };
    std::vector<TimedShot> screenshots;
    // A demo that plays itself, and a video of the run.
    bool demo = false;
    std::string recordFile;
    // Ends the run once the first frame of this scene is shown, with a line of launch times (benchmarks).
    std::string stopAtScene;
    bool help = false;
};

/// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// The usage text.
const char* usage();

} // namespace desktop
