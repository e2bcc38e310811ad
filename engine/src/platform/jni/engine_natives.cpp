// The engine's native entry points that a Java host drives: frame steps, touches, the back key, pause
// and resume, the surface size, and the set-up a host does before the first frame.
//
// Any entry may come from any thread (Android calls some from its UI thread). Frames run under one lock
// on the thread that steps them; input goes into the director's locked queue; other work from another
// thread is queued for the engine's thread, which runs it at the start of its next frame.
#include "engine/application.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/host_surface.h"
#include "engine/jni_entry.h"
#include "engine/jni_helper.h"
#include "engine/trace.h"
#include "engine/user_default.h"

#include <jni.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace engine;

namespace {
// Android's KeyEvent.KEYCODE_BACK.
constexpr jint kKeyCodeBack = 4;
// The longest frame the engine takes from the host. Timers catch up frame by frame, so a stalled or
// broken host clock (hours, FLT_MAX) would otherwise fire a repeating timer for ever in one frame.
constexpr float kMaxFrameSeconds = 0.5f;

std::atomic<std::thread::id> g_engineThread{};
// Opening and closing the trace from two threads at once.
std::mutex g_traceMutex;
// Held while the engine runs on a thread: a frame, a launch, an entry's work done at once.
std::recursive_mutex g_engineMutex;

// The running scene's state as the engine thread last saw it, for callers on other threads.
std::mutex g_sceneStateMutex;
std::string g_sceneState = "{}";

std::string sceneState() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return "{}";
    Layer* layer = scene->getMainLayer();
    nlohmann::json state = {
        {"name", std::string(layer ? layer->getClassName() : scene->getClassName())},
        {"anchorX", scene->getAnchorPoint().x},
        {"anchorY", scene->getAnchorPoint().y},
        {"scaleX", scene->getScaleX()},
        {"scaleY", scene->getScaleY()},
        {"time", Director::getInstance()->getTotalTime()},
    };
    return state.dump();
}

void keepSceneState() {
    std::string text = sceneState();
    std::lock_guard lock(g_sceneStateMutex);
    g_sceneState = std::move(text);
}

// A folder or file path from the host; empty (with a log line) when it holds a NUL, which would cut the
// path short at the system call and name another place.
std::string hostPath(JNIEnv* env, jstring s, const char* entry) {
    std::string path = JniHelper::toString(env, s);
    if (path.find('\0') != std::string::npos) {
        ENGINE_LOGE("jni", "%s: path with a NUL character refused", entry);
        return {};
    }
    return path;
}

std::vector<std::pair<int, Vec2>> touchList(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<std::pair<int, Vec2>> out;
    if (!ids || !xs || !ys) return out;
    jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) < n || env->GetArrayLength(ys) < n) {
        ENGINE_LOGW("jni", "touch arrays of different lengths; event dropped");
        return out;
    }
    std::vector<jint> id(static_cast<size_t>(n));
    std::vector<jfloat> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    if (JniHelper::clearException(env)) return out;
    for (jsize i = 0; i < n; ++i)
        out.emplace_back(id[i], Vec2{x[i], y[i]});
    return out;
}
} // namespace

namespace engine::jni {
void markEngineThread() {
    g_engineThread = std::this_thread::get_id();
}
bool onEngineThread() {
    return g_engineThread.load() == std::this_thread::get_id();
}
void runOnEngineThread(std::function<void()> work) {
    {
        std::unique_lock lock(g_engineMutex, std::try_to_lock);
        // Before the first launch there is no engine thread yet, and nothing else runs.
        const bool now = lock.owns_lock() && (onEngineThread() || g_engineThread.load() == std::thread::id());
        if (now) {
            work();
            return;
        }
    }
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}
std::unique_lock<std::recursive_mutex> lockEngine() {
    return std::unique_lock(g_engineMutex);
}
} // namespace engine::jni

extern "C" {

/// One frame of dt seconds, while the frame loop runs (it stops in the background).
JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeStep)(JNIEnv*, jclass, jfloat dt) {
    jni::guarded("nativeStep", [&] {
        if (!std::isfinite(dt) || dt < 0) {
            ENGINE_LOGW("jni", "frame time %f ignored", static_cast<double>(dt));
            return;
        }
        if (dt > kMaxFrameSeconds) {
            ENGINE_LOGW("jni", "frame time %g s cut to %g s", static_cast<double>(dt),
                        static_cast<double>(kMaxFrameSeconds));
            dt = kMaxFrameSeconds;
        }
        auto lock = jni::lockEngine();
        jni::markEngineThread();
        Director* d = Director::getInstance();
        if (d->isAnimating()) {
            d->mainLoop(dt);
        } else {
            // In the background no frame runs, but work the host queued (a resume, say) still must.
            d->getScheduler()->runQueuedFunctions();
        }
        keepSceneState();
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeTouchesBegin)(JNIEnv*, jclass, jint id, jfloat x,
                                                                     jfloat y) {
    jni::guarded("nativeTouchesBegin", [&] {
        Director::getInstance()->injectTouchesBegan({{static_cast<int>(id), Vec2{x, y}}});
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x,
                                                                   jfloat y) {
    jni::guarded("nativeTouchesEnd", [&] {
        Director::getInstance()->injectTouchesEnded({{static_cast<int>(id), Vec2{x, y}}});
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeTouchesMove)(JNIEnv* env, jclass, jintArray ids,
                                                                    jfloatArray xs, jfloatArray ys) {
    jni::guarded("nativeTouchesMove", [&] {
        auto touches = touchList(env, ids, xs, ys);
        if (!touches.empty()) Director::getInstance()->injectTouchesMoved(touches);
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeTouchesCancel)(JNIEnv* env, jclass, jintArray ids,
                                                                      jfloatArray xs, jfloatArray ys) {
    jni::guarded("nativeTouchesCancel", [&] {
        auto touches = touchList(env, ids, xs, ys);
        if (!touches.empty()) Director::getInstance()->injectTouchesCancelled(touches);
    });
}

/// True when the engine took the key (only the back key).
JNIEXPORT jboolean JNICALL ENGINE_JNI(EngineRenderer_nativeKeyDown)(JNIEnv*, jclass, jint keyCode) {
    bool taken = false;
    jni::guarded("nativeKeyDown", [&] {
        if (keyCode != kKeyCodeBack) return;
        Director::getInstance()->injectBackKey();
        taken = true;
    });
    return taken ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeOnPause)(JNIEnv*, jclass) {
    jni::guarded("nativeOnPause", [&] {
        jni::runOnEngineThread([] {
            // The host may lose its GL context in the background: pixels only on the GPU are kept first.
            HostSurface::keepGPUPixels();
            if (auto* app = Application::getInstance()) app->applicationDidEnterBackground();
        });
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeOnResume)(JNIEnv*, jclass) {
    jni::guarded("nativeOnResume", [&] {
        jni::runOnEngineThread([] {
            if (auto* app = Application::getInstance()) app->applicationWillEnterForeground();
        });
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeOnSurfaceChanged)(JNIEnv*, jclass, jint w, jint h) {
    jni::guarded("nativeOnSurfaceChanged", [&] {
        if (w <= 0 || h <= 0) {
            ENGINE_LOGW("jni", "surface size %dx%d ignored", static_cast<int>(w), static_cast<int>(h));
            return;
        }
        const Size size{static_cast<float>(w), static_cast<float>(h)};
        jni::runOnEngineThread([size] { Director::getInstance()->setFrameSize(size); });
    });
}

/// The device language (Locale.getLanguage()), before the native init.
JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeSetDeviceLanguage)(JNIEnv* env, jclass, jstring code) {
    jni::guarded("nativeSetDeviceLanguage", [&] {
        jni::runOnEngineThread([code = JniHelper::toString(env, code)] { Device::setLanguageCode(code); });
    });
}

/// The app's files folder, where the settings store lives; before the native init.
JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeSetWritablePath)(JNIEnv* env, jclass, jstring dir) {
    jni::guarded("nativeSetWritablePath", [&] {
        std::string path = hostPath(env, dir, "nativeSetWritablePath");
        if (path.empty()) return;
        // Between frames on the engine's thread: the store in use is never destroyed under a save.
        jni::runOnEngineThread([path] {
            FileUtils* files = FileUtils::getInstance();
            files->setWritablePath(path);
            if (!UserDefault::hasInstance()) return;
            UserDefault* store = UserDefault::getInstance();
            if (store->filePath() == files->getWritablePath() + "UserDefault.json") return; // the same folder
            // Changes not yet saved belong to the old folder; the store is then read again from the new one.
            (void)store->flush();
            UserDefault::destroyInstance();
        });
    });
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeAddSearchPath)(JNIEnv* env, jclass, jstring dir) {
    jni::guarded("nativeAddSearchPath", [&] {
        jni::runOnEngineThread([path = hostPath(env, dir, "nativeAddSearchPath")] {
            FileUtils::getInstance()->addSearchPath(path);
        });
    });
}

/// Writes the event trace (log lines, host calls, scenes) to a file; false when it cannot be opened.
JNIEXPORT jboolean JNICALL ENGINE_JNI(EngineRenderer_nativeOpenTrace)(JNIEnv* env, jclass, jstring path) {
    bool ok = false;
    jni::guarded("nativeOpenTrace", [&] {
        std::string file = hostPath(env, path, "nativeOpenTrace");
        std::lock_guard lock(g_traceMutex);
        ok = !file.empty() && Trace::openFile(file);
    });
    return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL ENGINE_JNI(EngineRenderer_nativeCloseTrace)(JNIEnv*, jclass) {
    jni::guarded("nativeCloseTrace", [&] {
        std::lock_guard lock(g_traceMutex);
        (void)Trace::close();
    });
}

/// The running scene as JSON (name, anchor, scale, game time), for hosts and tests to look at; "{}" when
/// there is none.
JNIEXPORT jstring JNICALL ENGINE_JNI(EngineRenderer_nativeRunningSceneState)(JNIEnv* env, jclass) {
    std::string text = "{}";
    jni::guarded("nativeRunningSceneState", [&] {
        // On the engine's thread the scene as it is; elsewhere as the last frame left it.
        std::unique_lock lock(g_engineMutex, std::try_to_lock);
        if (lock.owns_lock() && jni::onEngineThread()) {
            text = sceneState();
            return;
        }
        std::lock_guard state(g_sceneStateMutex);
        text = g_sceneState;
    });
    return JniHelper::newString(env, text);
}

} // extern "C"
