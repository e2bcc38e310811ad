// The worst frame and the 99th percentile over a whole demo run: the runner's demo walks the game
// (menus, a puzzle solved by drags, the stage tapped, round and round) on the headless context, and
// every frame is timed from its input to its finished pixels (glFinish), in wall and process CPU time,
// less the demo player's own look at the scene (its dump and its choice of what to touch), which no
// player's device does; that look is reported on its own line. Held against the 60 Hz frame budget;
// the worst frames are named by the screen they fell on.
#include "AppDelegate.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "runner.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kCores = 2;

std::string screenName() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "(none)";
    if (Layer* l = s->getMainLayer()) return std::string(l->getClassName());
    return std::string(s->getClassName());
}
} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 180.0;
    const std::string assets = argc > 2 ? argv[2] : JIGSAW_ASSET_DIR;
    bench::limitCores(kCores);
    Log::setStderrLevel(LogLevel::Error);
    AudioEngine::setPreferredBackend("silent");
    const auto data =
        std::filesystem::temp_directory_path() / ("jigsaw-bench-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setSearchPaths({assets});
    FileUtils::getInstance()->setWritablePath(data.string() + "/");
    Device::setLanguageCode("en");

    desktop::Options o;
    o.headless = true;
    o.demo = true;
    o.seed = 1;
    o.seconds = seconds;
    Director::getInstance()->setFrameSize({float(o.width), float(o.height)});
    auto platform = createHeadlessPlatform(HeadlessFrames::Every); // every frame drawn and finished
    if (!platform) {
        std::fprintf(stderr, "bench_demo_frames: no headless GL context\n");
        return 1;
    }
    std::unique_ptr<AppDelegate> app;
    {
        desktop::Runner runner(o, {}, std::move(platform));
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
        std::vector<double> wall, cpu, lookWall;
        struct Worst {
            double ms, at;
            std::string screen;
        };
        std::vector<Worst> worst;
        std::map<std::string, int> over;
        for (bool going = true; going;) {
            const double w0 = bench::wallMs(), c0 = bench::processCpuMs();
            going = runner.frame();
            glFinish();
            const double w = bench::wallMs() - w0 - runner.lastLookWallMs();
            wall.push_back(w);
            cpu.push_back(bench::processCpuMs() - c0 - runner.lastLookCpuMs());
            if (runner.lastLookWallMs() > 0) lookWall.push_back(runner.lastLookWallMs());
            if (w > kBudgetMs) over[screenName()]++;
            worst.push_back({w, runner.clock(), screenName()});
            std::sort(worst.begin(), worst.end(), [](auto& a, auto& b) { return a.ms > b.ms; });
            if (worst.size() > 3) worst.pop_back();
        }
        const auto sw = bench::summarize(wall), sc = bench::summarize(cpu);
        std::printf("bench_demo_frames: %.0f s of demo, %zu frames, %d cores (LP_NUM_THREADS=%d)\n", seconds,
                    wall.size(), bench::usableCores(), kCores);
        std::printf("  wall  p50 %6.2f  p99 %6.2f  worst %7.2f ms\n", sw.p50, sw.p99, sw.max);
        std::printf("  CPU   p50 %6.2f  p99 %6.2f  worst %7.2f ms (process, every thread)\n", sc.p50, sc.p99,
                    sc.max);
        if (!lookWall.empty()) {
            const auto sl = bench::summarize(lookWall);
            std::printf(
                "  left out: the demo player's look at the scene in %zu frames, wall p50 %.2f  p99 %.2f  "
                "worst %.2f ms\n",
                lookWall.size(), sl.p50, sl.p99, sl.max);
        }
        for (const Worst& x : worst)
            std::printf("  worst: %.2f ms at %.2f s on %s\n", x.ms, x.at, x.screen.c_str());
        for (const auto& [screen, n] : over)
            std::printf("  over the %.1f ms budget on %s: %d frames\n", kBudgetMs, screen.c_str(), n);
        bench::tableRow(
            "99th percentile frame over a whole demo run (" + std::to_string(int(seconds)) + " s)",
            bench::cell(sw.p99, "ms"), "the 60 Hz budget: 16.7 ms", bench::cell(sw.p99 / kBudgetMs, "x", 2));
        bench::tableRow("worst frame over the same run (on " + worst.front().screen + ")",
                        bench::cell(sw.max, "ms"), "the 60 Hz budget: 16.7 ms",
                        bench::cell(sw.max / kBudgetMs, "x", 2));
    }
    Director::reset();
    AudioEngine::end();
    std::filesystem::remove_all(data);
    return 0;
}
