// The language chooser over the home screen: the frame in which it is built (55 rows, 110 labels shaped
// and rasterised, 55 flags) and the frames of a flick through the list, each timed to its finished pixels
// (glFinish). A frame over 16.7 ms is one the child sees dropped; the build frame is compared with an
// ordinary frame of the same screen in the same run.
#include "bench_stats.h"
#include "game_harness.h"
#include "panels/LanguageSelection.h"

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

#include <cstdio>
#include <vector>

using namespace engine;

namespace {
constexpr int kRounds = 7;
constexpr int kScrollFrames = 90;

Layer* homeBackdrop() {
    auto scene = Scene::create();
    auto layer = Layer::create();
    auto bg = Sprite::create("Main_bg.png");
    bg->setPosition(512, 384);
    layer->addChild(bg);
    scene->addChild(layer);
    Director::getInstance()->replaceScene(scene);
    return layer.get();
}
} // namespace

int main(int argc, char** argv) {
    bench::GameHarness h(argc > 1 ? argv[1] : "");
    if (!h.ok()) {
        std::fprintf(stderr, "bench_language_chooser: no headless GL context\n");
        return 1;
    }
    std::printf("bench_language_chooser: %d rounds, %d cores\n", kRounds, bench::usableCores());
    std::vector<double> plain, open, openWarm, still, scroll;
    for (int round = 0; round < kRounds; ++round) {
        Layer* host = homeBackdrop();
        h.run(0.2);
        double t0 = bench::wallMs();
        h.frame();
        plain.push_back(bench::wallMs() - t0);

        // The first opening after the cache was emptied (the home screen empties it on entry) ...
        TextureCache::getInstance()->removeAllTextures();
        t0 = bench::wallMs();
        auto chooser = LanguageSelection::create();
        host->addChild(chooser, LanguageSelection::kHostZ, LanguageSelection::kHostTag);
        h.frame();
        open.push_back(bench::wallMs() - t0);
        // ... and a second one with the flags cached.
        chooser->removeFromParent();
        h.frame();
        t0 = bench::wallMs();
        auto again = LanguageSelection::create();
        host->addChild(again, LanguageSelection::kHostZ, LanguageSelection::kHostTag);
        h.frame();
        openWarm.push_back(bench::wallMs() - t0);

        for (int i = 0; i < 30; ++i) {
            t0 = bench::wallMs();
            h.frame();
            still.push_back(bench::wallMs() - t0);
        }
        // A flick: 30 points a frame, then the glide, the bar following.
        Director::getInstance()->injectTouchesBegan({{7, Director::getInstance()->convertToUI({512, 300})}});
        h.frame();
        for (int i = 1; i <= 10; ++i) {
            Director::getInstance()->injectTouchesMoved(
                {{7, Director::getInstance()->convertToUI({512, 300.f + 30.f * float(i)})}});
            h.frame();
        }
        Director::getInstance()->injectTouchesEnded({{7, Director::getInstance()->convertToUI({512, 600})}});
        for (int i = 0; i < kScrollFrames; ++i) {
            t0 = bench::wallMs();
            h.frame();
            scroll.push_back(bench::wallMs() - t0);
        }
        h.clearScene();
    }
    std::printf("  plain frame of the screen:      %s\n", bench::minMedMax(bench::summarize(plain)).c_str());
    std::printf("  frame that opens the chooser:   %s\n", bench::minMedMax(bench::summarize(open)).c_str());
    std::printf("  the same, flags cached:         %s\n",
                bench::minMedMax(bench::summarize(openWarm)).c_str());
    std::printf("  frames of the open chooser:     %s\n", bench::minMedMax(bench::summarize(still)).c_str());
    std::printf("  frames of a flick (p99 %.2f):   %s\n", bench::summarize(scroll).p99,
                bench::minMedMax(bench::summarize(scroll)).c_str());
    const double ratio = bench::summarize(open).median / bench::summarize(plain).median;
    std::printf("  opening frame / plain frame:    %.1f x\n", ratio);
    return 0;
}
