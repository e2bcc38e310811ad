// The native methods that the host's AndroidJNI class declares: the banner report and the share callback.
#include "JniEntry.h"
#include "demoClass.h"

#include "engine/director.h"
#include "engine/jni_helper.h"
#include "engine/log.h"

#include <jni.h>

#include <string>

using namespace engine;

extern "C" {

/// The banner leaves `percent` of the height; the scene work runs on the engine's thread.
JNIEXPORT void JNICALL HOST_JNI(AndroidJNI_ScaleMyView)(JNIEnv* env, jclass, jstring percent) {
    jni::guarded("ScaleMyView", [&] {
        std::string text = JniHelper::toString(env, percent);
        if (jni::onEngineThread()) {
            demoClass::ScaleMyView(text);
        } else {
            Director::getInstance()->getScheduler()->performFunctionInEngineThread(
                [text] { demoClass::ScaleMyView(text); });
        }
    });
}

JNIEXPORT void JNICALL HOST_JNI(AndroidJNI_saveShareCallback)(JNIEnv*, jclass) {
    jni::guarded("saveShareCallback", [] { ENGINE_LOGD("AndroidJNI", "Sharing Done"); });
}

} // extern "C"
