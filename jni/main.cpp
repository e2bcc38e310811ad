// The library's entry: JNI_OnLoad keeps the VM and looks the host classes up while on a VM thread; the
// renderer's native init launches the game on the first surface.
#include "AppDelegate.h"
#include "HostClasses.h"
#include "JniEntry.h"

#include "engine/director.h"
#include "engine/jni_helper.h"
#include "engine/log.h"

#include <jni.h>

#include <memory>

using namespace engine;

namespace {
constexpr const char* kTag = "jni";
std::unique_ptr<AppDelegate> g_app;
} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    if (env) {
        for (const char* cls : {HostClass::tumblewick, HostClass::AndroidJNI, HostClass::AnalyticsHost,
                                HostClass::EngineActivity})
            (void)JniHelper::cacheClass(env, cls);
    }
    return JNI_VERSION_1_4;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    JniHelper::clearClassCache(JniHelper::getEnv());
    JniHelper::setJavaVM(nullptr);
}

extern "C" JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeInit)(JNIEnv*, jclass, jint width,
                                                                        jint height) {
    jni::guarded("nativeInit", [&] {
        jni::markEngineThread();
        if (!g_app) {
            if (width <= 0 || height <= 0) {
                // Launch classifies the device by this size: wait for a surface that has one.
                ENGINE_LOGW(kTag, "surface %dx%d: launch waits for a real size", static_cast<int>(width),
                            static_cast<int>(height));
                return;
            }
            Director::getInstance()->setFrameSize({static_cast<float>(width), static_cast<float>(height)});
            g_app = std::make_unique<AppDelegate>();
            g_app->applicationDidFinishLaunching();
            return;
        }
        // A new GL context after the background: the scene, the game state and the audio live on; GL
        // objects are the renderer's to make again when it draws next.
        ENGINE_LOGI(kTag, "GL surface created again (%dx%d); the running scene is kept",
                    static_cast<int>(width), static_cast<int>(height));
    });
}
