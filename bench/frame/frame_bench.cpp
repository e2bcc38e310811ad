// Frame time of the real play scene, 3 x 3 after the scatter, and of the solved picture with its stage,
// engine against a bare GL loop. The bare loop replays one recorded frame of the engine (the same
// triangles, textures and blend functions, so the same pixels: checked) from buffers uploaded once, with
// no scene graph: what those pixels cost on this machine's GL alone. Blocks of frames alternate between
// the two. By default on two cores, as a low-end device has them: the process is pinned (what taskset
// does) and llvmpipe runs LP_NUM_THREADS=2.
//
//   bench_frame [--cores N] [--frames N] [--list] [ASSET_DIR]
#include "GameState.h"
#include "bare_gl.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "play/RND.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kBlock = 50;
bool s_list = false; // --list: every draw call of the measured frame
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct Times {
    std::vector<double> wall, cpu;
};

void timeFrame(Times& t, const std::function<void()>& frame) {
    const double w0 = bench::wallMs(), c0 = bench::processCpuMs();
    frame();
    glFinish();
    t.wall.push_back(bench::wallMs() - w0);
    t.cpu.push_back(bench::processCpuMs() - c0);
}

void print(const char* who, const Times& t) {
    const auto w = bench::summarize(t.wall), c = bench::summarize(t.cpu);
    std::printf(
        "    %-8s wall p50 %6.2f  p99 %6.2f  worst %6.2f ms | process CPU p50 %6.2f  p99 %6.2f  worst "
        "%6.2f ms\n",
        who, w.p50, w.p99, w.max, c.p50, c.p99, c.max);
}

size_t differingPixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels().size(); i += 4)
        if (std::memcmp(&a.pixels()[i], &b.pixels()[i], 3) != 0) ++n;
    return n;
}

void measure(bench::GameHarness& h, const char* what, int frames) {
    std::vector<Renderer::RecordedOp> ops;
    h.renderer().setRecorder(&ops);
    h.frame();
    h.renderer().setRecorder(nullptr);
    const Image enginePixels = h.context().readPixels();
    if (s_list) {
        for (const auto& op : ops) {
            std::vector<Renderer::RecordedOp> one{op};
            if (op.kind == Renderer::RecordedOp::Kind::Draw)
                std::printf("    draw: texture %u, %s, %zu triangles, %.0f pixels\n", op.texture,
                            op.blend == BlendFunc::kDisable ? "opaque" : "blended", op.indices.size() / 3,
                            bench::coveredPixels(one));
            else if (op.kind == Renderer::RecordedOp::Kind::Clear)
                std::printf("    clear\n");
        }
    }
    bench::BareGL bare(std::move(ops));
    bare.frame();
    glFinish();
    const size_t differ = differingPixels(enginePixels, h.context().readPixels());

    Times engineTimes, bareTimes;
    for (int done = 0; done < frames; done += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            timeFrame(engineTimes, [&] { Director::getInstance()->mainLoop(1.f / 60.f); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(bareTimes, [&] { bare.frame(); });
    }
    std::printf("  %s: %zu draw calls, %.2f screens of pixels filled per frame; bare replay differs in %zu "
                "pixels\n",
                what, bare.drawCalls(), bare.coveredPixels() / (1024.0 * 768.0), differ);
    print("engine", engineTimes);
    print("bare GL", bareTimes);
    const auto e = bench::summarize(engineTimes.wall), b = bench::summarize(bareTimes.wall);
    std::printf("    ratio engine / bare (wall): p50 %.2fx, p99 %.2fx; frames over %.1f ms: %zu of %zu\n",
                e.p50 / b.p50, e.p99 / b.p99, kFrameBudgetMs,
                size_t(std::count_if(engineTimes.wall.begin(), engineTimes.wall.end(),
                                     [](double t) { return t > kFrameBudgetMs; })),
                engineTimes.wall.size());
    const auto ec = bench::summarize(engineTimes.cpu), bc = bench::summarize(bareTimes.cpu);
    bench::tableRow(std::string("frame CPU time (median), ") + what, bench::cell(ec.p50, "ms"),
                    "a bare GL loop drawing the same quads: " + bench::cell(bc.p50, "ms"),
                    bench::cell(ec.p50 / bc.p50, "x", 2));
}

} // namespace

int main(int argc, char** argv) {
    int cores = 2, frames = 600;
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cores") && i + 1 < argc)
            cores = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--list"))
            s_list = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else
            assets = argv[i];
    }
    const int used = bench::limitCores(cores);
    bench::GameHarness h(assets);
    if (!h.ok()) {
        std::fprintf(stderr, "bench_frame: no headless GL context\n");
        return 1;
    }
    std::printf("bench_frame: %d frames each, on %d cores (LP_NUM_THREADS=%s), 1024 x 768\n", frames, used,
                std::getenv("LP_NUM_THREADS"));

    CurrentView = 13;
    puzzle_2_2_row = puzzle_2_2_column = 3;
    Director::getInstance()->runWithScene(RND::scene());
    h.run(3.5); // the scatter has landed and touch is on
    measure(h, "play scene, 3 x 3", frames);

    h.tap(75, 675); // the solved button: the picture assembles, the reward and the stage follow
    h.run(9.0);
    measure(h, "solved picture", frames);
    return 0;
}
