// The native methods that the host's AndroidJNI class declares: the banner report and the share callback.
#include "HostNatives.h"
#include "JniEntry.h"

#include "engine/director.h"
#include "engine/jni_helper.h"
#include "engine/log.h"

#include <jni.h>

#include <mutex>
#include <optional>
#include <string>

using namespace engine;

namespace {
// The banner report waiting for the engine's thread, if any.
std::mutex& pendingBannerMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& pendingBanner() {
    static std::optional<std::string> text;
    return text;
}
} // namespace

extern "C" {

/// The banner leaves `percent` of the height; the scene work runs on the engine's thread. Reports from
/// another thread coalesce: only the latest one waiting when a frame starts is applied.
JNIEXPORT void JNICALL HOST_JNI(AndroidJNI_ScaleMyView)(JNIEnv* env, jclass, jstring percent) {
    jni::guarded("ScaleMyView", [&] {
        std::string text = JniHelper::toString(env, percent);
        bool queue = false;
        {
            std::lock_guard lock(pendingBannerMutex());
            queue = !pendingBanner();
            pendingBanner() = std::move(text);
        }
        if (!queue) return; // the report already queued for the next frame takes this text instead
        jni::runOnEngineThread([] {
            std::optional<std::string> latest;
            {
                std::lock_guard lock(pendingBannerMutex());
                latest.swap(pendingBanner());
            }
            if (latest) HostNatives::ScaleMyView(*latest);
        });
    });
}

JNIEXPORT void JNICALL HOST_JNI(AndroidJNI_saveShareCallback)(JNIEnv*, jclass) {
    jni::guarded("saveShareCallback",
                 [] { jni::runOnEngineThread([] { HostNatives::saveShareCallback(); }); });
}

} // extern "C"
