// Frame cost of the solved-picture stage at its busiest, scaled up: 30 skeletons of 20 bones, each bone
// keyed with bezier rotation, translation and scale, advanced and turned into quads every frame. Also
// counts heap allocations per frame once the skeletons are warm (the target is none).
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_context.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/skeleton_animation.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>

namespace {

// Builds one synthetic skeleton as JSON, parses it once and hands that data to every node, then
// times the same per-frame lambda three ways: update alone, update with quads, and update with
// drawing when a headless GL context can be made. The replaced global operator new counts into
// g_allocations, and each measured stretch takes the difference of two readings, so setup does not
// show in the result. Warm-up frames have to come before each count, or first-use allocations
// would pass for steady-state ones.
std::atomic<long> g_allocations{0};

} // namespace

// Replaces the global allocator for the whole program, so allocations by the engine and by other
// threads count too. The default array form forwards here. Relaxed order is enough because only
// the total matters. A request for 0 bytes asks malloc for 1, since malloc(0) may return null and
// that would be taken for a failure.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Has to stay free(), to match the malloc() in operator new above.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kSkeletons = 30;
constexpr int kBones = 20;
constexpr int kWarmFrames = 120;
constexpr int kFrames = 3000;
constexpr float kFrame = 1.f / 60.f;

// The default clock sums every thread of the process; the drawing part also passes the calling
// thread's clock to tell the two apart.
double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A tree of bones (each the child of the one two places before it), a slot with a region on each, and two
// animations keying every bone, in the 3.x format the asset pack uses.
std::string makeSkeletonJson() {
    // The root is written here and has no slot, so the loop starts at 1 and makes 19 slots for 20
    // bones. Bones 1 and 2 hang from the root, 3 from b1, 4 from b2 and so on: two chains side by
    // side.
    std::string bones = R"({"name":"root"})", slots, atts, idle, tap;
    for (int i = 1; i < kBones; ++i) {
        const std::string n = "b" + std::to_string(i), parent = i <= 2 ? "root" : "b" + std::to_string(i - 2);
        bones += R"(,{"name":")" + n + R"(","parent":")" + parent + R"(","length":40,"x":30,"rotation":)" +
                 std::to_string(i * 7) + "}";
        // Bones can always lead with a comma because the root precedes them; the other lists start
        // empty, so their first entry must go without one.
        slots += std::string(slots.empty() ? "" : ",") + R"({"name":")" + n + R"(","bone":")" + n +
                 R"(","attachment":"part"})";
        atts += std::string(atts.empty() ? "" : ",") + R"(")" + n + R"(":{"part":{"width":40,"height":20}})";
        // The four curve numbers shape the turn from 0 to 0.8 s; the way back and the translation
        // are linear, and the stepped scale holds its first value until 1 s.
        const std::string keys =
            R"({"rotate":[{"time":0,"angle":0,"curve":0.25,"c2":0,"c3":0.75,"c4":1},{"time":0.8,"angle":25},)"
            R"({"time":1.6,"angle":0}],"translate":[{"time":0,"x":0,"y":0},{"time":1.6,"x":4,"y":-3}],)"
            R"("scale":[{"time":0,"x":1,"y":1,"curve":"stepped"},{"time":1,"x":1.1,"y":0.9}]})";
        idle += std::string(idle.empty() ? "" : ",") + R"(")" + n + R"(":)" + keys;
        tap += std::string(tap.empty() ? "" : ",") + R"(")" + n +
               R"(":{"rotate":[{"time":0,"angle":0},)"
               R"({"time":0.3,"angle":-15},{"time":0.6,"angle":0}]})";
    }
    return R"({"skeleton":{"spine":"3.8.99"},"bones":[)" + bones + R"(],"slots":[)" + slots +
           R"(],"skins":[{"name":"default","attachments":{)" + atts +
           R"(}}],"animations":{"Idle":{"bones":{)" + idle + R"(}},"Tap":{"bones":{)" + tap + "}}}}";
}

} // namespace

int main() {
    // The page image lives in a scratch folder on the asset path.
    const auto dir = std::filesystem::temp_directory_path() / "jigsaw-bench-skeleton";
    std::filesystem::create_directories(dir);
    engine::Image page(64, 64);
    // Every fourth byte is alpha and stays 255, so the page is opaque. The other bytes wrap at
    // 256: byte 40 gives 280, stored as 24.
    for (size_t i = 0; i < page.pixels().size(); ++i)
        page.pixels()[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
    if (!page.savePng((dir / "parts.png").string())) return 1;
    // The atlas names its page simply as parts.png, so the scratch folder has to be on the search
    // path for it to be found.
    engine::FileUtils::getInstance()->setSearchPaths({dir.string() + "/"});
    auto atlas =
        engine::Atlas::parse("parts.png\nsize: 64,64\npart\n  xy: 0, 0\n  size: 40, 20\n", "parts.atlas");
    auto data = engine::SkeletonData::parse(makeSkeletonJson(), atlas, 1.f, "bench.json");
    if (!data) {
        std::fprintf(stderr, "bench skeleton did not load\n");
        return 1;
    }
    std::vector<engine::RefPtr<engine::SkeletonAnimation>> nodes;
    auto stage = engine::Node::create();
    for (int i = 0; i < kSkeletons; ++i) {
        nodes.push_back(engine::SkeletonAnimation::createWithData(data));
        // Six columns by five rows: node 29 lands in column 5, row 4, at (850, 620), inside the
        // 1024 x 768 target used for drawing.
        nodes.back()->setPosition(float(100 + (i % 6) * 150), float(100 + (i / 6) * 130));
        nodes.back()->setScale(0.5f);
        stage->addChild(nodes.back());
        // Idle loops on track 0 for the whole run. The two Taps on track 1 last 0.6 s each, so the
        // pair fits in the 2 s of warm-up.
        nodes.back()->setAnimation(0, "Idle", true);
        nodes.back()->setAnimation(1, "Tap", false);
        nodes.back()->addAnimation(1, "Tap", false, 0.f);
        // The last node starts 1.45 s in, still short of Idle's 1.6 s loop, so no two nodes share
        // a phase.
        nodes.back()->update(float(i) * 0.05f); // out of step with each other
    }

    // Without quads the world vertices are not asked for and the result is 0; the difference
    // between the two timed loops is therefore the cost of getQuads().
    auto frame = [&](bool withQuads) {
        size_t quads = 0;
        for (auto& n : nodes) {
            n->update(kFrame);
            if (withQuads) quads += n->getQuads().size();
        }
        return quads;
    };
    for (int f = 0; f < kWarmFrames; ++f)
        frame(true);

    size_t quads = 0;
    double t0 = cpuSeconds();
    for (int f = 0; f < kFrames; ++f)
        frame(false);
    const double updateOnly = (cpuSeconds() - t0) / kFrames;

    const long allocBefore = g_allocations.load();
    t0 = cpuSeconds();
    // Overwritten, not summed: the figure printed is the count of the last frame.
    for (int f = 0; f < kFrames; ++f)
        quads = frame(true);
    const double withQuads = (cpuSeconds() - t0) / kFrames;
    const long allocs = g_allocations.load() - allocBefore;

    std::printf("skeletons %d x %d bones, %zu quads per frame\n", kSkeletons, kBones, quads);
    std::printf("update (tracks + pose)          : %8.1f us CPU per frame\n", updateOnly * 1e6);
    // The share is seconds of CPU over the 1/60 s frame: 500 us would print as 3.0%.
    std::printf("update + world vertices (quads) : %8.1f us CPU per frame (%.1f%% of a 60 Hz frame)\n",
                withQuads * 1e6, withQuads / kFrame * 100.0);
    std::printf("per skeleton                    : %8.2f us CPU\n", withQuads * 1e6 / kSkeletons);
    std::printf("heap allocations in steady state: %.3f per frame\n", double(allocs) / kFrames);

    // Drawing on the headless GL context (Mesa llvmpipe, so "GL" work is CPU work too). The main thread's
    // CPU time is the engine's share; the process time adds llvmpipe's rasterising threads.
    auto gl = engine::HeadlessGLContext::create(1024, 768);
    if (!gl) {
        std::printf("drawing: no headless GL context here; skipped\n");
    } else {
        // Scoped to this branch, so the renderer is destroyed while the context in gl still
        // exists.
        engine::Renderer renderer;
        auto drawFrame = [&] {
            frame(false);
            renderer.beginFrame(gl->framebuffer(), {1024, 768}, {1024, 768});
            renderer.clear({0, 0, 0, 1});
            renderer.drawNode(*stage, engine::AffineTransform::identity());
            renderer.flush();
        };
        // The first draws carry one-off costs of their own, which the earlier warm-up without GL
        // could not absorb.
        for (int f = 0; f < kWarmFrames; ++f)
            drawFrame();
        constexpr int kDrawFrames = 1000;
        // Reset after the warm-up, so that dividing the totals by kDrawFrames gives true per-frame
        // figures.
        renderer.resetStats();
        const long drawAllocBefore = g_allocations.load();
        const double p0 = cpuSeconds(), m0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int f = 0; f < kDrawFrames; ++f)
            drawFrame();
        const double process = (cpuSeconds() - p0) / kDrawFrames;
        const double mainThread = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0) / kDrawFrames;
        std::printf("update + draw, main thread      : %8.1f us CPU per frame (%.1f%% of a 60 Hz frame)\n",
                    mainThread * 1e6, mainThread / kFrame * 100.0);
        std::printf("update + draw, whole process    : %8.1f us CPU per frame (llvmpipe included)\n",
                    process * 1e6);
        std::printf("draw calls per frame            : %8.1f (%u triangles)\n",
                    double(renderer.getDrawCalls()) / kDrawFrames, renderer.getTriangles() / kDrawFrames);
        std::printf("heap allocations while drawing  : %.3f per frame\n",
                    double(g_allocations.load() - drawAllocBefore) / kDrawFrames);
    }
    // Clearing the vector drops only its own references; the nodes are still children of the stage
    // until that goes too. Both are let go before the director is reset, and gl lives until main
    // returns.
    nodes.clear();
    stage.reset();
    engine::Director::reset();
    std::filesystem::remove_all(dir);
    return 0;
}
