// The platform without pixels: a virtual clock and nothing drawn.
#include "platform.h"

#include "engine/log.h"

namespace desktop {

namespace {
// Lets the game run with nothing to show: events never end the run, presenting does nothing, and a
// screenshot logs a warning and reports failure.
class NullPlatform : public Platform {
public:
    const char* name() const override { return "headless"; }
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    void present() override {}
    bool screenshot(const std::string& path) override {
        ENGINE_LOGW("runner", "screenshot %s: no renderer in this build", path.c_str());
        return false;
    }
};
} // namespace

std::unique_ptr<Platform> createNullPlatform() {
    return std::make_unique<NullPlatform>();
}

#ifndef JIGSAW_GL_PLATFORM
// Compiled only without JIGSAW_GL_PLATFORM, since platform_gl.cpp defines the same function and
// both together would clash at link time.
std::unique_ptr<Platform> createPlatform(const Options& options) {
    if (!options.headless) ENGINE_LOGI("runner", "no window in this build: running headless");
    return createNullPlatform();
}
#endif

} // namespace desktop
