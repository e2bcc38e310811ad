// The library's entry: JNI_OnLoad keeps the VM and looks the host classes up while on a VM thread; the
// renderer's native init launches the game on the first surface.
#include "HostNatives.h"
#include "JniEntry.h"
#include "host/HostClasses.h"

#include "engine/jni_helper.h"
#include "engine/log.h"

#include <jni.h>

using namespace engine;

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    if (env) {
        for (const char* cls : {HostClass::tumblewick, HostClass::AndroidJNI, HostClass::AnalyticsHost,
                                HostClass::EngineActivity})
            JniHelper::cacheClass(env, cls);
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
        auto lock = jni::lockEngine();
        if (HostNatives::launched() && !jni::onEngineThread()) {
            // A new surface reported from another thread: the GL work waits for the engine's thread.
            jni::runOnEngineThread([width, height] { HostNatives::surfaceCreated(int(width), int(height)); });
            return;
        }
        jni::markEngineThread();
        HostNatives::surfaceCreated(static_cast<int>(width), static_cast<int>(height));
    });
}
