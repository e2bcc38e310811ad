// The game on a headless context, drawn frame by frame like the headless runner draws it.
#include "game_harness.h"

#include "bench_stats.h"

#include "GameState.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "engine/user_default.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include <unistd.h>

namespace bench {

using namespace engine;

// Without a GL context the constructor returns early and leaves m_renderer null, which ok()
// reports as false. The log level, paths, language and seed are already set by then.
GameHarness::GameHarness(const std::string& assets) : m_assets(assets.empty() ? JIGSAW_ASSET_DIR : assets) {
    Log::setStderrLevel(LogLevel::Error);
    AudioEngine::setPreferredBackend("silent");
    // The process id gives benchmarks running at the same time separate folders, so one does not
    // delete another's on exit.
    m_dataDir = std::filesystem::temp_directory_path() / ("jigsaw-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dataDir);
    auto* files = FileUtils::getInstance();
    files->setSearchPaths({m_assets});
    files->setWritablePath(m_dataDir.string() + "/");
    Device::setLanguageCode("en");
    Random::shared().seed(1);
    ResetGameState();

    m_context = HeadlessGLContext::create(1024, 768);
    if (!m_context) return;
    m_renderer = std::make_unique<Renderer>();
    auto* d = Director::getInstance();
    d->setFrameSize({1024, 768});
    d->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    d->setRenderer(m_renderer.get());
    Renderer* r = m_renderer.get();
    // The draw hook keeps plain pointers to the renderer and context, so it must not run after the
    // destructor has released them.
    HeadlessGLContext* c = m_context.get();
    // As the runner draws a frame: the whole target cleared to black, then the running scene.
    d->setDrawHook([r, c](Scene* scene) {
        auto* dir = Director::getInstance();
        r->beginFrame(c->framebuffer(), dir->getFrameSize(), dir->getWinSize());
        r->clear({0, 0, 0, 1});
        if (scene) r->drawNode(*scene, AffineTransform::identity());
        r->flush();
    });
}

// Cores are limited before the harness is built, so its context and renderer are created under
// that limit. If several folder words are given, the last one wins.
std::unique_ptr<GameHarness> GameHarness::fromCommandLine(const char* bench, int argc, char** argv) {
    int cores = 0;
    std::string assets, cpus;
    for (int i = 1; i < argc; ++i)
        if (!takeCoreOption(argc, argv, i, cores, cpus)) assets = argv[i];
    if (cores > 0 || !cpus.empty()) limitCores(cores, cpus);
    auto h = std::make_unique<GameHarness>(assets);
    if (h->ok()) return h;
    std::fprintf(stderr, "%s: no headless GL context\n", bench);
    return nullptr;
}

// The order matters: the director and the texture cache are emptied while the GL context still
// exists, and the renderer goes before the context it draws with.
GameHarness::~GameHarness() {
    Director::reset();
    Director::getInstance()->setRenderer(nullptr);
    TextureCache::getInstance()->removeAllTextures();
    UserDefault::destroyInstance();
    m_renderer.reset();
    m_context.reset();
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dataDir, ec);
}

void GameHarness::frame(float dt) {
    Director::getInstance()->mainLoop(dt);
    glFinish();
}

void GameHarness::run(double seconds, float dt) {
    auto* d = Director::getInstance();
    // The small tolerance stops rounding in the summed frame times from adding a frame. Time is
    // covered in whole frames: 0.02 s at 1/60 takes two. A dt of zero would never reach the end.
    const double end = d->getTotalTime() + seconds - 1e-6;
    while (d->getTotalTime() < end)
        frame(dt);
}

void GameHarness::tap(float x, float y) {
    auto* d = Director::getInstance();
    const Vec2 v = d->convertToUI({x, y});
    // Both events carry touch id 1, so the release belongs to this press.
    d->injectTouchesBegan({{1, v}});
    frame();
    d->injectTouchesEnded({{1, v}});
    frame();
}

void GameHarness::clearScene() {
    auto* d = Director::getInstance();
    if (d->getRunningScene())
        d->replaceScene(Scene::create());
    else
        d->runWithScene(Scene::create());
    frame();
}

} // namespace bench
