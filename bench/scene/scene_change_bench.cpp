// Scene changes as the player meets them: from the animal picker to the play scene and back, each under
// the round-fade transition of 1 s. The new scene is built inside a frame (as a tap or a timer builds
// it), and every frame of the change, from that one until the transition has ended and the old scene
// is gone, is timed to its finished pixels (glFinish). The figure is the longest frame: a frame over
// 16.7 ms is a frame the child sees dropped.
#include "GameState.h"
#include "bench_stats.h"
#include "game_harness.h"
#include "menus/Level_Screen.h"
#include "play/RND.h"
#include "screen/CCTransitionRoundFade.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kRounds = 7;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr float kFade = 1.0f;
constexpr double kChangeSeconds = 1.3; // the transition and a few frames after it

struct Change {
    double longest = 0;    // wall
    int longestFrame = 0;  // its index in the change
    double longestCpu = 0; // process CPU of the costliest frame (less shaken by a busy machine)
};

// Queues `build` for the next frame and times every frame of the change.
Change timeChange(bench::GameHarness& h, std::function<void()> build) {
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(build));
    Change c;
    const int frames = int(kChangeSeconds * 60);
    for (int i = 0; i < frames; ++i) {
        const double t0 = bench::wallMs(), c0 = bench::processCpuMs();
        h.frame();
        const double t = bench::wallMs() - t0, cpu = bench::processCpuMs() - c0;
        if (t > c.longest) c.longest = t, c.longestFrame = i;
        c.longestCpu = std::max(c.longestCpu, cpu);
    }
    return c;
}

void toPlay() {
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kFade, RND::scene()));
}
void toPicker() {
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kFade, Level_Screen::scene()));
}

} // namespace

int main(int argc, char** argv) {
    bench::GameHarness h(argc > 1 ? argv[1] : "");
    if (!h.ok()) {
        std::fprintf(stderr, "bench_scene_change: no headless GL context\n");
        return 1;
    }
    std::printf("bench_scene_change: longest frame of a change (1 s round fade), %d rounds each, %d cores\n",
                kRounds, bench::usableCores());
    Director::getInstance()->runWithScene(Level_Screen::scene());
    h.run(0.5);
    std::vector<double> intoPlay, intoPicker, intoPlayCpu, intoPickerCpu;
    std::vector<int> intoPlayAt, intoPickerAt;
    for (int round = 0; round < kRounds; ++round) {
        // Both grids, and a new picture each time, as a child plays.
        CurrentView = 1 + (round * 5) % 24;
        const Change a = timeChange(h, [] {
            puzzle_2_2_row = puzzle_2_2_column = 3;
            toPlay();
        });
        h.run(2.0);
        const Change b = timeChange(h, toPicker);
        h.run(0.5);
        intoPlay.push_back(a.longest);
        intoPlayCpu.push_back(a.longestCpu);
        intoPickerCpu.push_back(b.longestCpu);
        intoPlayAt.push_back(a.longestFrame);
        intoPicker.push_back(b.longest);
        intoPickerAt.push_back(b.longestFrame);
    }
    auto report = [](const char* what, const std::vector<double>& v, const std::vector<int>& at,
                     const std::vector<double>& cpu) {
        std::string frames;
        for (int f : at)
            frames += " " + std::to_string(f);
        std::printf("  %-16s longest frame %s (budget %.1f ms; at frame%s)\n", what,
                    bench::minMedMax(bench::summarize(v)).c_str(), kFrameBudgetMs, frames.c_str());
        std::printf("  %-16s costliest frame in process CPU %s\n", "",
                    bench::minMedMax(bench::summarize(cpu)).c_str());
    };
    report("picker -> play:", intoPlay, intoPlayAt, intoPlayCpu);
    report("play -> picker:", intoPicker, intoPickerAt, intoPickerCpu);
    return 0;
}
