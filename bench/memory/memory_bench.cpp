// Memory of the play scene: the peak resident set while a 3 x 3 scene is built and played for 5 s,
// above the process before it, against the sum of the textures the scene shows as decoded RGBA (what
// it cannot do without). "Before" is the process as the game has it when a play scene starts: the home
// screen was shown and left (so fonts, the GL driver's shaders and the workers' memory are the launch's,
// paid once); with --cold it is the bare process (GL context and renderer, no scene ever).
//
// Then 60 play scenes one after the other, as replays are: the peak after the first and after the
// sixtieth, which should not grow; and a leak check: the GL textures still alive and the resident set
// after leaving them, once after 60 scenes and again after 60 more (a leak grows with the scenes,
// allocator noise does not).
//
// With --no-image-cache the decoded-image cache keeps nothing: what it costs in memory; with
// --image-cache-mib N it keeps up to N MiB instead of its default budget. --scenes N: N instead of 60.
//
//   bench_memory [--cold] [--no-image-cache | --image-cache-mib N] [--scenes N] [ASSET_DIR]
#include "GameState.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "menus/Main_Screen.h"
#include "play/RND.h"

#include "engine/image_cache.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace engine;

namespace {

constexpr int kDefaultScenes = 60;

void collectTextures(Node* n, std::set<Texture2D*>& out) {
    Texture2D* t = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(n))
        t = s->getTexture();
    else if (auto* l = dynamic_cast<Label*>(n))
        t = l->getTexture();
    else if (auto* p = dynamic_cast<ParticleSystem*>(n))
        t = p->getTexture();
    if (t) out.insert(t);
    for (Node* c : n->getChildren())
        collectTextures(c, out);
}

double texturesMiB(Scene* scene) {
    std::set<Texture2D*> textures;
    collectTextures(scene, textures);
    double bytes = 0;
    for (Texture2D* t : textures)
        bytes += double(t->getPixelsWide()) * t->getPixelsHigh() * 4;
    return bytes / (1024.0 * 1024.0);
}

// GL textures alive in the context: names are small numbers, so a scan finds them all.
size_t liveGLTextures() {
    constexpr GLuint kNames = 1u << 16;
    size_t n = 0;
    for (GLuint name = 1; name < kNames; ++name)
        if (glIsTexture(name)) ++n;
    return n;
}

void newPlayScene(bench::GameHarness& h) {
    Director::getInstance()->replaceScene(RND::scene());
    h.frame();
}

} // namespace

int main(int argc, char** argv) {
    bool cache = true;
    double cacheMiB = -1;
    int scenes = kDefaultScenes;
    bool cold = false;
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-image-cache")
            cache = false;
        else if (arg == "--cold")
            cold = true;
        else if (arg == "--image-cache-mib" && i + 1 < argc)
            cacheMiB = std::atof(argv[++i]);
        else if (arg == "--scenes" && i + 1 < argc)
            scenes = std::max(0, std::atoi(argv[++i]));
        else
            assets = arg;
    }
    bench::GameHarness h(assets);
    if (!cache) ImageCache::shared().setBudget(0);
    if (cache && cacheMiB >= 0) ImageCache::shared().setBudget(size_t(cacheMiB * 1024 * 1024));
    if (!h.ok()) {
        std::fprintf(stderr, "bench_memory: no headless GL context\n");
        return 1;
    }
    CurrentView = 13;
    puzzle_2_2_row = puzzle_2_2_column = 3;
    if (!cold) {
        Director::getInstance()->replaceScene(Main_Screen::scene());
        h.run(1.0);
        h.clearScene();
        TextureCache::getInstance()->removeAllTextures();
    }
    h.clearScene();
    const double before = bench::residentMiB();
    if (!bench::resetPeakMemory())
        std::fprintf(stderr,
                     "bench_memory: cannot reset the peak; it counts from the start of the process\n");

    newPlayScene(h);
    const double textures = texturesMiB(Director::getInstance()->getRunningScene());
    h.run(5.0);
    const double peak = bench::peakResidentMiB();
    std::printf("bench_memory: 3 x 3 play scene, picture 13, %s%s; decoded-image cache budget %.1f MiB, "
                "holding %.1f MiB\n",
                cold ? "in the bare process" : "after the home screen",
                cache ? "" : ", no decoded-image cache", double(ImageCache::shared().getBudget()) / (1 << 20),
                double(ImageCache::shared().bytes()) / (1 << 20));
    std::printf("  before any scene %.1f MiB resident; peak while it builds and plays %.1f MiB (+%.1f)\n",
                before, peak, peak - before);
    std::printf("  its textures decoded %.1f MiB; peak growth / textures %.2fx\n", textures,
                (peak - before) / textures);
    bench::tableRow(std::string("peak memory growth in the 3 x 3 play scene") +
                        (cold ? ", bare process" : ", after the home screen (aim: 2x its textures)"),
                    bench::cell(peak - before, "MiB"),
                    "the sum of its decoded textures: " + bench::cell(textures, "MiB"),
                    bench::cell((peak - before) / textures, "x", 2));

    if (scenes == 0) return 0;
    double peakAfterFirst = 0;
    for (int i = 1; i <= scenes; ++i) {
        newPlayScene(h);
        h.run(0.5);
        if (i == 1) peakAfterFirst = bench::peakResidentMiB();
    }
    const double peakAfterAll = bench::peakResidentMiB();
    h.clearScene();
    h.run(0.1);
    const double residentAfter = bench::residentMiB();
    const size_t texturesAfter = liveGLTextures();
    std::printf("  %d play scenes in a row: peak after the first %.1f MiB, after the last %.1f MiB (%+.1f); "
                "resident after leaving them %.1f MiB, %zu GL textures alive\n",
                scenes, peakAfterFirst, peakAfterAll, peakAfterAll - peakAfterFirst, residentAfter,
                texturesAfter);
    // The leak check: as many scenes again.
    for (int i = 1; i <= scenes; ++i) {
        newPlayScene(h);
        h.run(0.5);
    }
    h.clearScene();
    h.run(0.1);
    const double residentTwice = bench::residentMiB();
    const size_t texturesTwice = liveGLTextures();
    std::printf("  %d more: resident after leaving them %.1f MiB (%+.1f), %zu GL textures alive (%+lld)\n",
                scenes, residentTwice, residentTwice - residentAfter, texturesTwice,
                (long long)texturesTwice - (long long)texturesAfter);
    return 0;
}
