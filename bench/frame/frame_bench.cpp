// Frame time of the real play scene, 3 x 3 after the scatter, of the solved picture with its stage, of
// the home screen and of the language chooser open over it, engine against a bare GL loop and against
// the floor: one opaque full-screen quad, the least a frame can cost. The bare loop replays one recorded
// frame of the engine (the same triangles, textures, blend functions and scissors, so the same pixels:
// checked) from buffers uploaded once, with no scene graph: what those pixels cost on this machine's GL
// alone. Blocks of frames alternate between the three. The pixels filled are counted on screen only
// (1.0 = every pixel once), and how many of them are blended. By default on two cores, as a low-end
// device has them: the process is pinned to the last two CPUs it may use (or --cpus LIST) and llvmpipe
// runs LP_NUM_THREADS=2 (the line at the top names the llvmpipe threads and the CPUs they may use). And
// what a draw call, a scissored draw and a cut into parts cost by themselves, on the floor's screen.
//
// With --per-draw, what each draw call of those frames costs alone, by kind and the costliest.
//
//   bench_frame [--cores N] [--cpus LIST] [--frames N] [--list] [--per-draw] [ASSET_DIR]
#include "GameState.h"
#include "bare_gl.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "menus/Main_Screen.h"
#include "panels/LanguageSelection.h"
#include "play/RND.h"

#include "engine/layer.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kBlock = 50;
bool s_list = false;    // --list: every draw call of the measured frame
bool s_perDraw = false; // --per-draw: what each draw call of the measured frame costs alone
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

// What every frame must at least cost: one opaque full-screen quad, unblended.
std::vector<Renderer::RecordedOp> floorFrame(const std::vector<Renderer::RecordedOp>& like) {
    static GLuint texture = 0;
    if (!texture) {
        const uint8_t px[16] = {90, 140, 200, 255, 90, 140, 200, 255, 90, 140, 200, 255, 90, 140, 200, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    std::vector<Renderer::RecordedOp> ops;
    for (const auto& op : like)
        if (op.kind == Renderer::RecordedOp::Kind::Target) {
            ops.push_back(op);
            break;
        }
    Renderer::RecordedOp quad;
    quad.texture = texture;
    quad.blend = BlendFunc::kDisable;
    const float w = 1024, h = 768;
    quad.vertices = {{0, 0, 255, 255, 255, 255, 0, 0},
                     {w, 0, 255, 255, 255, 255, 1, 0},
                     {0, h, 255, 255, 255, 255, 0, 1},
                     {w, h, 255, 255, 255, 255, 1, 1}};
    quad.indices = {0, 1, 2, 2, 1, 3};
    ops.push_back(std::move(quad));
    return ops;
}

// The floor cut into `parts` bands of whole rows: each band a draw call of its own (cut on the CPU, or
// the whole quad under a scissor), or every band in one draw call. The same pixels as the floor.
enum class Parts { OneDraw, DrawEach, ScissorEach };
std::vector<Renderer::RecordedOp> floorInParts(const std::vector<Renderer::RecordedOp>& like, int parts,
                                               Parts how) {
    std::vector<Renderer::RecordedOp> ops = floorFrame(like);
    const Renderer::RecordedOp whole = ops.back();
    ops.pop_back();
    const float w = 1024, h = 768;
    for (int i = 0; i < parts; ++i) {
        const int y0 = int(h) * i / parts, y1 = int(h) * (i + 1) / parts;
        if (how == Parts::ScissorEach) {
            Renderer::RecordedOp op = whole;
            op.clipped = true;
            op.clip = {0, y0, int(w), y1};
            ops.push_back(std::move(op));
            continue;
        }
        if (how == Parts::DrawEach || ops.back().kind != Renderer::RecordedOp::Kind::Draw) {
            ops.push_back(whole);
            ops.back().vertices.clear();
            ops.back().indices.clear();
        }
        Renderer::RecordedOp& op = ops.back();
        const auto base = uint16_t(op.vertices.size());
        const float v0 = float(y0) / h, v1 = float(y1) / h;
        op.vertices.insert(op.vertices.end(), {{0, float(y0), 255, 255, 255, 255, 0, v0},
                                               {w, float(y0), 255, 255, 255, 255, 1, v0},
                                               {0, float(y1), 255, 255, 255, 255, 0, v1},
                                               {w, float(y1), 255, 255, 255, 255, 1, v1}});
        for (int k : {0, 1, 2, 2, 1, 3})
            op.indices.push_back(uint16_t(base + k));
    }
    return ops;
}

// What a draw call and a scissor cost by themselves, and what cutting a picture into parts costs: the
// floor whole, in bands drawn in one draw call, in a draw call each (cut on the CPU), and as the whole
// quad drawn once per band under a scissor; and whole with a vertex colour to multiply (the tinted
// shader, which white quads are spared); blocks alternating.
void measureDrawCost(const std::vector<Renderer::RecordedOp>& like, int frames) {
    constexpr int kParts = 96;
    bench::BareGL whole(floorFrame(like)), one(floorInParts(like, kParts, Parts::OneDraw)),
        each(floorInParts(like, kParts, Parts::DrawEach)),
        scissored(floorInParts(like, kParts, Parts::ScissorEach));
    std::vector<Renderer::RecordedOp> tintedOps = floorFrame(like);
    for (Renderer::Vertex& v : tintedOps.back().vertices)
        v.r = v.g = v.b = 254;
    bench::BareGL tinted(std::move(tintedOps));
    Times wholeTimes, oneTimes, eachTimes, scissorTimes, tintedTimes;
    for (int done = 0; done < frames; done += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            timeFrame(wholeTimes, [&] { whole.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(oneTimes, [&] { one.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(eachTimes, [&] { each.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(scissorTimes, [&] { scissored.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(tintedTimes, [&] { tinted.frame(); });
    }
    std::printf(
        "  the floor whole (2 triangles) and in %d bands of 8 rows: in 1 draw call, in %zu (cut on the "
        "CPU), in %zu (each the whole quad under a scissor)\n",
        kParts, each.drawCalls(), scissored.drawCalls());
    print("whole", wholeTimes);
    print("1 draw", oneTimes);
    print("each", eachTimes);
    print("scissor", scissorTimes);
    print("tinted", tintedTimes);
    const auto w = bench::summarize(wholeTimes.cpu), o = bench::summarize(oneTimes.cpu),
               e = bench::summarize(eachTimes.cpu), sc = bench::summarize(scissorTimes.cpu);
    const double perDraw = (e.p50 - o.p50) * 1000.0 / (kParts - 1),
                 perScissored = (sc.p50 - o.p50) * 1000.0 / (kParts - 1);
    const double perPart = (o.p50 - w.p50) * 1000.0 / (kParts - 1);
    std::printf("    process CPU per extra part (in the same draw call): %.1f us; per extra draw call: %.1f "
                "us cut on "
                "the CPU, %.1f us under a scissor\n",
                perPart, perDraw, perScissored);
    bench::tableRow("process CPU per extra draw call, one opaque screen in 96 bands, 2 cores",
                    bench::cell(perDraw, "us") + " cut on the CPU, " + bench::cell(perScissored, "us") +
                        " under a scissor",
                    "the bands in one draw call: " + bench::cell(o.p50, "ms"), "-");
    bench::tableRow(
        "process CPU per extra part of a picture (a band of 1024 x 8), 2 cores", bench::cell(perPart, "us"),
        "the screen whole: " + bench::cell(w.p50, "ms") + ", in 96 bands: " + bench::cell(o.p50, "ms"),
        bench::cell(o.p50 / w.p50, "x", 2));
    const auto tc = bench::summarize(tintedTimes.cpu);
    bench::tableRow("process CPU of one opaque screen with a vertex colour multiplied, 2 cores",
                    bench::cell(tc.p50, "ms"), "white, sampled alone: " + bench::cell(w.p50, "ms"),
                    bench::cell(tc.p50 / w.p50, "x", 2));
}

// What the rasteriser charges per pixel of a real picture: one full screen drawn from a 1024 x 768 picture
// texel for pixel (not the floor's 2 x 2 one), filtered and sampled nearest (the same pixels there), opaque
// and blended over it; blocks alternating. Before the measuring, the pixels of filtered and nearest are
// compared.
void measureSampling(bench::GameHarness& h, const std::vector<Renderer::RecordedOp>& like, int frames) {
    static GLuint picture = 0;
    if (!picture) {
        std::vector<uint8_t> px(size_t(1024) * 768 * 4);
        for (size_t i = 0; i < px.size() / 4; ++i) {
            const uint32_t h = uint32_t(i * 2654435761u);
            const uint8_t a = (i / 1024 + i % 1024) % 3 == 0 ? 160 : 255; // some texels translucent
            for (int c = 0; c < 3; ++c)
                px[i * 4 + size_t(c)] = uint8_t(((h >> (8 * c)) & 0xff) * a / 255);
            px[i * 4 + 3] = a;
        }
        glGenTextures(1, &picture);
        glBindTexture(GL_TEXTURE_2D, picture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    auto screen = [&](bool nearest, bool blended) {
        std::vector<Renderer::RecordedOp> ops = floorFrame(like);
        ops.back().texture = picture;
        ops.back().nearest = nearest;
        if (blended) ops.back().blend = BlendFunc::kAlphaPremultiplied;
        return ops;
    };
    bench::BareGL filtered(screen(false, false)), nearest(screen(true, false)),
        filteredBlend(screen(false, true)), nearestBlend(screen(true, true));
    filtered.frame();
    const Image a = h.context().readPixels();
    nearest.frame();
    const size_t differ = differingPixels(a, h.context().readPixels());
    Times ft, nt, fbt, nbt;
    for (int done = 0; done < frames; done += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            timeFrame(ft, [&] { filtered.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(nt, [&] { nearest.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(fbt, [&] { filteredBlend.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(nbt, [&] { nearestBlend.frame(); });
    }
    std::printf(
        "  one screen drawn from a 1024 x 768 picture texel for pixel, filtered and nearest (their pixels "
        "differ in %zu), opaque and blended\n",
        differ);
    print("filtered", ft);
    print("nearest", nt);
    print("f blend", fbt);
    print("n blend", nbt);
    const double px = 1024.0 * 768.0;
    auto ns = [&](const Times& t) { return bench::summarize(t.cpu).p50 * 1e6 / px; };
    std::printf(
        "    process CPU per pixel: filtered %.2f ns, nearest %.2f ns; blended: filtered %.2f ns, nearest "
        "%.2f ns\n",
        ns(ft), ns(nt), ns(fbt), ns(nbt));
    bench::tableRow(
        "process CPU per pixel of a picture drawn texel for pixel, nearest against filtered, 2 cores",
        bench::cell(ns(nt), "ns", 2) + " opaque, " + bench::cell(ns(nbt), "ns", 2) + " blended",
        "filtered: " + bench::cell(ns(ft), "ns", 2) + " opaque, " + bench::cell(ns(fbt), "ns", 2) +
            " blended",
        bench::cell(ns(nt) / ns(ft), "x", 2));
}

// The rasteriser threads llvmpipe started, and the CPUs they may run on (they should follow the pinning).
std::string llvmpipeThreads() {
    int count = 0;
    std::string cpus = "?";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) != 0) continue;
        ++count;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Cpus_allowed_list:", 0) == 0)
                cpus = line.substr(line.find_first_not_of(" \t", 18));
    }
    return std::to_string(count) + " llvmpipe threads on CPUs " + cpus;
}

// Where a frame's time goes: each of its draw calls alone (its target bound, nothing else drawn), less
// an empty frame's cost, in rounds that alternate over all of them. By kind (opaque or blended, sampled
// nearest or filtered, under a scissor or not): pixels, CPU and CPU per pixel; and the costliest draws.
void measurePerDraw(const std::vector<Renderer::RecordedOp>& ops, double frameCpuMs, int frames) {
    using Op = Renderer::RecordedOp;
    std::vector<std::unique_ptr<bench::BareGL>> alone;
    std::vector<const Op*> draws;
    const Op* target = nullptr;
    for (const Op& op : ops) {
        if (op.kind == Op::Kind::Target) target = &op;
        if (op.kind != Op::Kind::Draw || !target) continue;
        alone.push_back(std::make_unique<bench::BareGL>(std::vector<Op>{*target, op}));
        draws.push_back(&op);
    }
    if (!target) return;
    bench::BareGL empty(std::vector<Op>{*target});
    constexpr int kPerRound = 5;
    Times emptyTimes;
    std::vector<Times> times(draws.size());
    for (int done = 0; done < frames; done += kPerRound) {
        for (int i = 0; i < kPerRound; ++i)
            timeFrame(emptyTimes, [&] { empty.frame(); });
        for (size_t k = 0; k < draws.size(); ++k)
            for (int i = 0; i < kPerRound; ++i)
                timeFrame(times[k], [&] { alone[k]->frame(); });
    }
    const double base = bench::summarize(emptyTimes.cpu).p50;
    struct Cost {
        size_t index;
        double pixels, cpuMs;
    };
    std::vector<Cost> costs;
    struct Kind {
        double pixels = 0, cpuMs = 0;
        int draws = 0;
    };
    Kind kinds[2][2][2] = {}; // [blended][nearest][scissored]
    double sum = 0;
    for (size_t k = 0; k < draws.size(); ++k) {
        const double cpu = std::max(0.0, bench::summarize(times[k].cpu).p50 - base);
        const double px = bench::coveredPixels({*target, *draws[k]});
        costs.push_back({k, px, cpu});
        Kind& kind = kinds[!(draws[k]->blend == BlendFunc::kDisable)][draws[k]->nearest][draws[k]->clipped];
        kind.pixels += px;
        kind.cpuMs += cpu;
        ++kind.draws;
        sum += cpu;
    }
    std::printf(
        "    each draw call alone, less an empty frame (%.2f ms): %.2f ms in all, the whole frame %.2f ms "
        "(process CPU p50)\n",
        base, sum, frameCpuMs);
    for (int b = 0; b < 2; ++b)
        for (int n = 0; n < 2; ++n)
            for (int c = 0; c < 2; ++c) {
                const Kind& k = kinds[b][n][c];
                if (!k.draws) continue;
                std::printf("      %-7s %-8s %-9s %3d draws, %8.0f pixels, %6.2f ms, %6.2f ns per pixel\n",
                            b ? "blended" : "opaque", n ? "nearest" : "filtered", c ? "scissored" : "",
                            k.draws, k.pixels, k.cpuMs, k.pixels > 0 ? k.cpuMs * 1e6 / k.pixels : 0.0);
            }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.cpuMs > b.cpuMs; });
    for (size_t i = 0; i < costs.size() && i < 12; ++i) {
        const Op& op = *draws[costs[i].index];
        std::printf("      draw %3zu: texture %u, %s%s%s, %zu triangles, %7.0f pixels, %5.3f ms, %6.2f ns "
                    "per pixel\n",
                    costs[i].index, op.texture, op.blend == BlendFunc::kDisable ? "opaque" : "blended",
                    op.nearest ? ", nearest" : "", op.clipped ? ", scissored" : "", op.indices.size() / 3,
                    costs[i].pixels, costs[i].cpuMs,
                    costs[i].pixels > 0 ? costs[i].cpuMs * 1e6 / costs[i].pixels : 0.0);
    }
}

double blendedPixels(const std::vector<Renderer::RecordedOp>& ops) {
    std::vector<Renderer::RecordedOp> blended;
    for (const auto& op : ops)
        if (op.kind == Renderer::RecordedOp::Kind::Target ||
            (op.kind == Renderer::RecordedOp::Kind::Draw && !(op.blend == BlendFunc::kDisable)))
            blended.push_back(op);
    return Renderer::filledPixels(blended);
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
            if (op.kind == Renderer::RecordedOp::Kind::Draw) {
                std::printf("    draw: texture %u, %s%s, %zu triangles, %.0f pixels", op.texture,
                            op.blend == BlendFunc::kDisable ? "opaque" : "blended",
                            op.nearest ? ", nearest" : "", op.indices.size() / 3, bench::coveredPixels(one));
                // Where a scissored quad lies tells why it was not cut on the CPU (off whole pixels).
                if (op.clipped && op.vertices.size() >= 4)
                    std::printf(" (scissored to %d,%d-%d,%d, first quad %g,%g-%g,%g)", op.clip.x0, op.clip.y0,
                                op.clip.x1, op.clip.y1, op.vertices[0].x, op.vertices[0].y, op.vertices[3].x,
                                op.vertices[3].y);
                std::printf("\n");
            } else if (op.kind == Renderer::RecordedOp::Kind::Clear)
                std::printf("    clear\n");
        }
    }
    const std::vector<Renderer::RecordedOp> recorded = s_perDraw ? ops : std::vector<Renderer::RecordedOp>{};
    const double screens = Renderer::filledPixels(ops) / (1024.0 * 768.0);
    const double blendedScreens = blendedPixels(ops) / (1024.0 * 768.0);
    bench::BareGL floor(floorFrame(ops));
    bench::BareGL bare(std::move(ops));
    bare.frame();
    glFinish();
    const size_t differ = differingPixels(enginePixels, h.context().readPixels());

    Times engineTimes, bareTimes, floorTimes;
    for (int done = 0; done < frames; done += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            timeFrame(engineTimes, [&] { Director::getInstance()->mainLoop(1.f / 60.f); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(bareTimes, [&] { bare.frame(); });
        for (int i = 0; i < kBlock; ++i)
            timeFrame(floorTimes, [&] { floor.frame(); });
    }
    std::printf("  %s: %zu draw calls, %.2f screens of pixels filled per frame (%.2f blended); bare replay "
                "differs in %zu pixels\n",
                what, bare.drawCalls(), screens, blendedScreens, differ);
    print("engine", engineTimes);
    print("bare GL", bareTimes);
    print("floor", floorTimes);
    const auto e = bench::summarize(engineTimes.wall), b = bench::summarize(bareTimes.wall),
               f = bench::summarize(floorTimes.wall);
    std::printf("    ratio engine / bare (wall): p50 %.2fx, p99 %.2fx; engine / floor: p50 %.2fx, p99 %.2fx; "
                "frames over %.1f ms: %zu of %zu\n",
                e.p50 / b.p50, e.p99 / b.p99, e.p50 / f.p50, e.p99 / f.p99, kFrameBudgetMs,
                size_t(std::count_if(engineTimes.wall.begin(), engineTimes.wall.end(),
                                     [](double t) { return t > kFrameBudgetMs; })),
                engineTimes.wall.size());
    const auto ec = bench::summarize(engineTimes.cpu), bc = bench::summarize(bareTimes.cpu);
    if (s_perDraw) measurePerDraw(recorded, bc.p50, frames);
    bench::tableRow(std::string("frame CPU time (median), ") + what, bench::cell(ec.p50, "ms"),
                    "a bare GL loop drawing the same quads: " + bench::cell(bc.p50, "ms"),
                    bench::cell(ec.p50 / bc.p50, "x", 2));
    bench::tableRow(std::string("frame wall time p50 / p99 on 2 cores, ") + what,
                    bench::cell(e.p50, "ms") + " / " + bench::cell(e.p99, "ms"),
                    "the aim, p99: 10 ms; one opaque full screen: " + bench::cell(f.p50, "ms") + " / " +
                        bench::cell(f.p99, "ms"),
                    bench::cell(e.p99 / 10.0, "x", 2));
    bench::tableRow(std::string("pixels filled per frame, ") + what,
                    bench::cell(screens, "screens", 2) + " (" + bench::cell(blendedScreens, "blended", 2) +
                        ")",
                    "every pixel once: 1 screen", bench::cell(screens, "x", 2));
}

} // namespace

int main(int argc, char** argv) {
    int cores = 2, frames = 600;
    std::string assets, cpus;
    for (int i = 1; i < argc; ++i) {
        if (bench::takeCoreOption(argc, argv, i, cores, cpus)) continue;
        if (!std::strcmp(argv[i], "--list"))
            s_list = true;
        else if (!std::strcmp(argv[i], "--per-draw"))
            s_perDraw = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else
            assets = argv[i];
    }
    const int used = bench::limitCores(cores, cpus);
    bench::GameHarness h(assets);
    if (!h.ok()) {
        std::fprintf(stderr, "bench_frame: no headless GL context\n");
        return 1;
    }
    double load[3] = {};
    if (getloadavg(load, 3) < 1) load[0] = -1;
    std::printf("bench_frame: %d frames each, on %d cores (LP_NUM_THREADS=%s, %s), 1024 x 768, load %.1f\n",
                frames, used, std::getenv("LP_NUM_THREADS"), llvmpipeThreads().c_str(), load[0]);

    CurrentView = 13;
    puzzle_2_2_row = puzzle_2_2_column = 3;
    Director::getInstance()->runWithScene(RND::scene());
    h.run(3.5); // the scatter has landed and touch is on
    measure(h, "play scene, 3 x 3", frames);
    {
        std::vector<Renderer::RecordedOp> like;
        h.renderer().setRecorder(&like);
        h.frame();
        h.renderer().setRecorder(nullptr);
        measureDrawCost(like, frames);
        measureSampling(h, like, frames);
    }

    h.tap(75, 675); // the solved button: the picture assembles, the reward and the stage follow
    h.run(9.0);
    measure(h, "solved picture", frames);

    h.clearScene();
    Director::getInstance()->replaceScene(Main_Screen::scene());
    h.run(2.0);
    measure(h, "home screen", frames);

    Scene* home = Director::getInstance()->getRunningScene();
    if (Layer* layer = home ? home->getMainLayer() : nullptr) {
        layer->addChild(LanguageSelection::create(), LanguageSelection::kHostZ, LanguageSelection::kHostTag);
        h.run(1.0);
        measure(h, "language chooser open", frames);
    }
    return 0;
}
