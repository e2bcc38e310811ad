// The 3 x 3 play scene's set-up, from the call that builds it to its first finished frame on the
// headless context (glFinish: the nine cuts drawn, every texture uploaded, the frame's pixels done),
// against decoding and uploading the very same PNG files alone. Rounds alternate the two, so both see
// the same machine; the figures and ratios are from this one run. The set-up is timed cold (no picture
// decoded yet) and warm (the scene built again, its pictures in the decoded-image cache). The floor
// decodes on as many threads as the engine's pool has, as the scene does, and uploads on this one.
// `--cores N` / `--cpus LIST` pin the process (what a low-end device has); by default all CPUs. Where the
// cold and the warm set-up's time goes follows, each part the median over the rounds: the build, the first
// frame's phases on the engine thread and the GL finish, and how much of those phases went on uploads and on
// waiting for decodes.
#include "GameState.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "play/RND.h"

#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/image_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/worker_pool.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr int kRounds = 15;

// The PNG files a fresh 3 x 3 play scene of picture `view` loads, read from the texture cache.
std::vector<std::string> filesLoaded(bench::GameHarness& h, int view) {
    CurrentView = view;
    auto* d = Director::getInstance();
    d->replaceScene(RND::scene());
    h.frame();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(h.assets())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && TextureCache::getInstance()->getTextureForKey(name))
            names.push_back(name);
    }
    h.clearScene();
    return names;
}

// Decoding the files on as many threads as the engine's pool has, and uploading them here as each is
// ready: what a loader without a scene would do at best.
double decodeAndUpload(const std::vector<std::string>& files) {
    const double t0 = bench::wallMs();
    std::vector<Image> images(files.size());
    std::vector<char> ok(files.size(), 0);
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < WorkerPool::shared().workers(); ++i)
        threads.emplace_back([&] {
            for (size_t k; (k = next++) < files.size();) {
                ok[k] = images[k].loadFromFile(files[k]);
                if (ok[k]) images[k].premultiply();
            }
        });
    for (auto& t : threads)
        t.join();
    std::vector<GLuint> names(files.size());
    glGenTextures(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ok[i]) return -1;
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, images[i].width(), images[i].height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, images[i].pixels().data());
    }
    glFinish();
    const double t = bench::wallMs() - t0;
    glDeleteTextures(GLsizei(names.size()), names.data());
    return t;
}

// Where a set-up's time went, in ms.
struct SetUp {
    double total = 0, build = 0, finish = 0;
    Director::FrameTimes frame; // the first frame's phases
    Texture2D::UploadStats uploads;
};

SetUp buildToFirstFrame() {
    auto* d = Director::getInstance();
    SetUp s;
    (void)Texture2D::takeUploadStats();
    const double t0 = bench::wallMs();
    d->replaceScene(RND::scene());
    const double t1 = bench::wallMs();
    d->mainLoop(1.f / 60.f);
    const double t2 = bench::wallMs();
    glFinish();
    s.total = bench::wallMs() - t0;
    s.build = t1 - t0;
    s.finish = s.total - (t2 - t0);
    s.frame = d->getLastFrameTimes();
    s.uploads = Texture2D::takeUploadStats();
    return s;
}

// The parts over 0.5 ms, each the median over the rounds.
std::string breakdown(const std::vector<SetUp>& rounds) {
    const std::pair<const char*, double (*)(const SetUp&)> parts[] = {
        {"build", [](const SetUp& s) { return s.build; }},
        {"scene change", [](const SetUp& s) { return s.frame.scene; }},
        {"timers (the cut)", [](const SetUp& s) { return s.frame.timers; }},
        {"hooks (labels)", [](const SetUp& s) { return s.frame.hooks; }},
        {"draw", [](const SetUp& s) { return s.frame.draw; }},
        {"GL finish", [](const SetUp& s) { return s.finish; }},
        // Inside the phases above (the cut's, the draw's):
        {"of them uploads", [](const SetUp& s) { return s.uploads.uploadMs; }},
        {"waits for decodes", [](const SetUp& s) { return s.uploads.decodeWaitMs; }},
    };
    std::string out;
    char buf[80];
    for (const auto& [name, of] : parts) {
        std::vector<double> v;
        for (const SetUp& s : rounds)
            v.push_back(of(s));
        const double m = bench::summarize(v).median;
        if (m < 0.5) continue;
        std::snprintf(buf, sizeof buf, "%s%s %.1f", out.empty() ? "" : ", ", name, m);
        out += buf;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const auto harness = bench::GameHarness::fromCommandLine("bench_play_scene", argc, argv);
    if (!harness) return 1;
    bench::GameHarness& h = *harness;
    puzzle_2_2_row = puzzle_2_2_column = 3;
    const int used = bench::usableCores();
    std::printf(
        "bench_play_scene: 3 x 3 set-up to the first finished frame, %d rounds, %d cores, floor decoding "
        "on %u threads\n",
        kRounds, used, WorkerPool::shared().workers());
    for (int view : {1, 13}) {
        const auto files = filesLoaded(h, view);
        if (files.size() < 10) {
            std::fprintf(stderr, "picture %d: only %zu PNG files found in %s; is the asset pack built?\n",
                         view, files.size(), h.assets().c_str());
            return 1;
        }
        std::vector<double> cold, warm, decode, coldRatio, warmRatio;
        std::vector<SetUp> coldParts, warmParts;
        for (int round = 0; round < kRounds; ++round) {
            // The scene empties the texture cache as it starts. Cold: nothing decoded yet, as the first
            // time a picture is played. Warm: the same scene again (a replay), its pictures still in
            // the decoded-image cache. The cold set-up starts with the last round's textures gone: in
            // the game the screen before still holds its own while the scene is built, so their
            // release is not the set-up's, and the floor does not pay it either.
            h.clearScene();
            TextureCache::getInstance()->removeAllTextures();
            ImageCache::shared().clear();
            const SetUp coldSetUp = buildToFirstFrame();
            const double c = coldSetUp.total;
            coldParts.push_back(coldSetUp);
            h.clearScene();
            const SetUp warmSetUp = buildToFirstFrame();
            const double w = warmSetUp.total;
            warmParts.push_back(warmSetUp);
            h.clearScene();
            const double u = decodeAndUpload(files);
            if (u < 0) return 1;
            cold.push_back(c);
            warm.push_back(w);
            decode.push_back(u);
            coldRatio.push_back(c / u);
            warmRatio.push_back(w / u);
        }
        std::printf("  picture %2d: decode + upload of its %zu PNG files %s\n", view, files.size(),
                    bench::minMedMax(bench::summarize(decode)).c_str());
        std::printf("              set-up, cold %s; ratio %s (aim <= 1.2)\n",
                    bench::minMedMax(bench::summarize(cold)).c_str(),
                    bench::minMedMax(bench::summarize(coldRatio), "x").c_str());
        std::printf("              where the cold set-up goes (ms): %s\n", breakdown(coldParts).c_str());
        std::printf("              set-up, warm %s; ratio %s\n",
                    bench::minMedMax(bench::summarize(warm)).c_str(),
                    bench::minMedMax(bench::summarize(warmRatio), "x").c_str());
        std::printf("              where the warm set-up goes (ms): %s\n", breakdown(warmParts).c_str());
        const auto sd = bench::summarize(decode), sc = bench::summarize(cold),
                   sr = bench::summarize(coldRatio);
        bench::tableRow("3 x 3 play scene set-up to its first frame, picture " + std::to_string(view) +
                            " (cold: its pictures decoded afresh), " + std::to_string(used) + " cores",
                        bench::cell(sc.median, "ms"),
                        "decoding (" + std::to_string(WorkerPool::shared().workers()) +
                            " threads) and uploading its " + std::to_string(files.size()) +
                            " PNGs: " + bench::cell(sd.median, "ms") + "; aim 1.2 x",
                        bench::cell(sr.median, "x", 2));
    }
    return 0;
}
