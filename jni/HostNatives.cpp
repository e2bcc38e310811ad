#include "HostNatives.h"

#include "AppDelegate.h"
#include "host/demoClass.h"

#include "engine/director.h"
#include "engine/host_surface.h"
#include "engine/log.h"

#include <memory>

namespace HostNatives {

namespace {
constexpr const char* kTag = "jni";
std::unique_ptr<AppDelegate> g_app;
} // namespace

void surfaceCreated(int width, int height) {
    using namespace engine;
    if (!g_app) {
        if (width <= 0 || height <= 0) {
            // Launch classifies the device by this size: wait for a surface that has one.
            ENGINE_LOGW(kTag, "surface %dx%d: launch waits for a real size", width, height);
            return;
        }
        Director::getInstance()->setFrameSize({static_cast<float>(width), static_cast<float>(height)});
        HostSurface::contextCreated(); // a host without GL (a test JVM) runs the game undrawn
        g_app = std::make_unique<AppDelegate>();
        g_app->applicationDidFinishLaunching();
        return;
    }
    // A new GL context after the background: the scene, the game state and the audio live on; the GL
    // objects are made again in the new context.
    ENGINE_LOGI(kTag, "GL surface created again (%dx%d); the running scene is kept", width, height);
    HostSurface::contextCreated();
}

bool launched() {
    return g_app != nullptr;
}

void shutdown() {
    engine::HostSurface::release();
    g_app.reset();
}

void ScaleMyView(const std::string& percent) {
    demoClass::ScaleMyView(percent);
}

void saveShareCallback() {
    ENGINE_LOGD("AndroidJNI", "Sharing Done");
}

} // namespace HostNatives
