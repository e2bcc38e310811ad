// The platform without pixels: a virtual clock and nothing drawn.
#include "engine/platform.h"

#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
// Holds no state of its own: the size is read back from the director on each call, so whatever was
// last set there counts. pollEvents never reports an end, so a loop over it needs another way to
// stop.
class NullPlatform : public Platform {
public:
    const char* name() const override { return "headless"; }
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    void present() override {}
    Size size() const override { return Director::getInstance()->getFrameSize(); }
    bool screenshot(const std::string& path) override {
        ENGINE_LOGW("platform", "screenshot %s: nothing is drawn without a GL context", path.c_str());
        return false;
    }
};
} // namespace

std::unique_ptr<Platform> createNullPlatform() {
    return std::make_unique<NullPlatform>();
}

} // namespace engine
