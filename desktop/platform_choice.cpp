// The runner's choice between the engine's back-ends: the SDL2 window, the headless GL context and the
// platform without pixels.
#include "platform_choice.h"

#include "engine/log.h"

#include <cstdlib>

namespace desktop {

namespace {
std::unique_ptr<engine::Platform> choosePlatform(const Options& options) {
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options.headless) {
        if (!haveDisplay)
            ENGINE_LOGI("runner", "no display: running headless");
        else if (auto w = engine::createWindowPlatform(options.width, options.height))
            return w;
        else
            ENGINE_LOGW("runner", "no window could open: running headless");
    }
    if (auto h = engine::createHeadlessPlatform()) return h;
    ENGINE_LOGW("runner", "no GL context could be made: running headless without pixels");
    return engine::createNullPlatform();
}
} // namespace

std::unique_ptr<engine::Platform> createPlatform(const Options& options) {
    auto p = choosePlatform(options);
    ENGINE_LOGI("runner", "platform: %s", p->name());
    return p;
}

} // namespace desktop
