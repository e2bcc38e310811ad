// Scene changes as the player meets them, on the game's own paths: the piece-count chooser to the play
// scene (its 0.5 s round fade), the play scene's replay (a fresh copy, no transition), the play scene
// to the picker, the picker to the home screen and the home screen to the picker (1 s round fades). The
// new scene is built by a timer inside a frame's updates, as the game's buttons build it (so it runs
// from the next frame on), and every frame of the change, from that one until the transition has ended
// and the old scene is gone, is timed to its finished pixels (glFinish). The figure is the longest frame (a
// frame over 16.7 ms is a frame the child sees dropped) and the process CPU of the costliest frame; then
// where the longest frame's time went on the engine thread (the director's phases, the build itself,
// uploads and waits for decodes, the GL finish), round by round, beside the change's median frame.
//
//   bench_scene_change [--cores N] [--cpus LIST] [ASSET_DIR]     (all CPUs unless pinned)
#include "GameState.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "menus/selectionConfirm.h"
#include "play/RND.h"
#include "screen/CCTransitionRoundFade.h"

#include "engine/texture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kRounds = 7;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kChangeSeconds = 1.3; // the transition and a few frames after it

// Where one frame's time went, in ms.
struct Work {
    Director::FrameTimes phases;
    double build = 0;  // the new scene's creation, inside the timers
    double finish = 0; // glFinish: the GL work the frame queued
    Texture2D::UploadStats uploads;
};

struct Change {
    double longest = 0;    // wall
    int longestFrame = 0;  // its index in the change
    double longestCpu = 0; // process CPU of the costliest frame (less shaken by a busy machine)
    double median = 0;     // the median frame: what the scenes cost without the change
    Work work;             // of the longest frame
};

// Runs `build` from a timer of the next frame and times every frame of the change.
Change timeChange(std::function<void()> build) {
    static const char kBuilder = 0; // the timer's target
    auto* d = Director::getInstance();
    double buildMs = 0;
    d->getScheduler()->schedule(
        [build = std::move(build), &buildMs](float) {
            const double t0 = bench::wallMs();
            build();
            buildMs = bench::wallMs() - t0;
        },
        &kBuilder, 0.f, 0, 0.f, false, "build");
    Change c;
    const int frames = int(kChangeSeconds * 60);
    (void)Texture2D::takeUploadStats();
    std::vector<double> all;
    for (int i = 0; i < frames; ++i) {
        buildMs = 0;
        const double t0 = bench::wallMs(), c0 = bench::processCpuMs();
        d->mainLoop(1.f / 60.f);
        const double t1 = bench::wallMs();
        glFinish();
        const double t = bench::wallMs() - t0, cpu = bench::processCpuMs() - c0;
        const Texture2D::UploadStats uploads = Texture2D::takeUploadStats();
        all.push_back(t);
        if (t > c.longest) {
            c.longest = t, c.longestFrame = i;
            c.work = {d->getLastFrameTimes(), buildMs, t0 + t - t1, uploads};
        }
        c.longestCpu = std::max(c.longestCpu, cpu);
    }
    c.median = bench::summarize(all).median;
    return c;
}

// A path: the scene it starts from (run for a while first) and the change.
struct Path {
    const char* name = "";
    std::function<RefPtr<Scene>()> from; // nullptr: goes on from where the last path ended
    std::function<void()> change;
    std::vector<double> longest, cpu;
    std::vector<int> at;
    std::vector<Work> work;
    std::vector<double> median; // each round's median frame
};

// Where a frame's time went: the phases over 0.5 ms, largest first, then how much of them went on
// uploads and on waiting for decodes (the draw's mostly, a cut's in the timers).
std::string breakdown(const Work& w) {
    using Part = std::pair<const char*, double>;
    std::vector<Part> phases = {
        {"release", w.phases.release},
        {"scene change", w.phases.scene},
        {"build", w.build},
        {"other timers", w.phases.timers - w.build},
        {"actions", w.phases.actions},
        {"hooks", w.phases.hooks},
        {"draw", w.phases.draw},
        {"GL finish", w.finish},
    };
    std::erase_if(phases, [](const Part& p) { return p.second < 0.5; });
    std::sort(phases.begin(), phases.end(), [](const Part& a, const Part& b) { return a.second > b.second; });
    std::string out;
    char buf[96];
    for (const auto& [name, ms] : phases) {
        std::snprintf(buf, sizeof buf, "%s%s %.1f", out.empty() ? "" : ", ", name, ms);
        out += buf;
    }
    if (w.uploads.uploads || w.uploads.waits) {
        std::snprintf(buf, sizeof buf, "; of them %zu uploads %.1f, %zu waits for decodes %.1f",
                      w.uploads.uploads, w.uploads.uploadMs, w.uploads.waits, w.uploads.decodeWaitMs);
        out += buf;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const auto harness = bench::GameHarness::fromCommandLine("bench_scene_change", argc, argv);
    if (!harness) return 1;
    bench::GameHarness& h = *harness;
    const int used = bench::usableCores();
    std::printf("bench_scene_change: longest frame of each change, %d rounds each, %d cores\n", kRounds,
                used);
    auto* d = Director::getInstance();
    auto fade = [d](float seconds, RefPtr<Scene> (*next)()) {
        return [d, seconds, next] { d->replaceScene(CCTransitionRoundFade::create(seconds, next())); };
    };
    std::vector<Path> paths;
    auto add = [&paths](const char* name, std::function<RefPtr<Scene>()> from, std::function<void()> change) {
        Path p;
        p.name = name;
        p.from = std::move(from);
        p.change = std::move(change);
        paths.push_back(std::move(p));
    };
    add(
        "choice -> play", [] { return selectionConfirm::scene(); }, fade(0.5f, RND::scene));
    add("play -> replay", nullptr, [d] { d->replaceScene(RND::scene()); });
    add("play -> picker", nullptr, fade(1.0f, Level_Screen::scene));
    add("picker -> home", nullptr, fade(1.0f, Main_Screen::scene));
    add("home -> picker", nullptr, fade(1.0f, Level_Screen::scene));
    d->runWithScene(Level_Screen::scene());
    h.run(0.5);
    for (int round = 0; round < kRounds; ++round) {
        // Both grids, and a new picture each time, as a child plays.
        CurrentView = 1 + (round * 5) % 24;
        puzzle_2_2_row = puzzle_2_2_column = 3;
        for (Path& p : paths) {
            if (p.from) {
                h.clearScene();
                d->replaceScene(p.from());
                h.run(1.0);
            } else {
                h.run(2.0);
            }
            const Change c = timeChange(p.change);
            p.longest.push_back(c.longest);
            p.cpu.push_back(c.longestCpu);
            p.at.push_back(c.longestFrame);
            p.work.push_back(c.work);
            p.median.push_back(c.median);
        }
        h.run(0.5);
    }
    const double aim = used > 2 ? kFrameBudgetMs : 33.0;
    for (const Path& p : paths) {
        std::string frames;
        for (int f : p.at)
            frames += " " + std::to_string(f);
        const auto s = bench::summarize(p.longest);
        std::printf("  %-16s longest frame %s (budget %.1f ms; at frame%s)\n", p.name,
                    bench::minMedMax(s).c_str(), kFrameBudgetMs, frames.c_str());
        std::printf("  %-16s costliest frame in process CPU %s\n", "",
                    bench::minMedMax(bench::summarize(p.cpu)).c_str());
        std::printf("  %-16s a frame of the change: median %.2f ms\n", "", bench::summarize(p.median).median);
        for (size_t r = 0; r < p.work.size(); ++r)
            std::printf("  %-16s round %zu, frame %d, %.1f ms: %s\n", "", r + 1, p.at[r], p.longest[r],
                        breakdown(p.work[r]).c_str());
        bench::tableRow(std::string("longest frame of the change ") + p.name + ", " + std::to_string(used) +
                            " cores (median / worst of " + std::to_string(kRounds) + ")",
                        bench::cell(s.median, "ms") + " / " + bench::cell(s.max, "ms"),
                        "the aim: " + bench::cell(aim, "ms"), bench::cell(s.max / aim, "x", 2));
    }
    return 0;
}
