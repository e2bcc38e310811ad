// For native entry points that a Java host calls: their exported names, the engine's thread, and a guard
// that keeps C++ exceptions from crossing into Java.
#pragma once

#include "engine/log.h"

#include <exception>
#include <functional>
#include <mutex>

// Exported names follow the Java class paths, which the build passes in already mangled
// (JIGSAW_JNI_ENGINE_PREFIX is e.g. Java_com_example_engine_).
#define ENGINE_JNI_CAT2(a, b) a##b
#define ENGINE_JNI_CAT(a, b) ENGINE_JNI_CAT2(a, b)
#define ENGINE_JNI(name) ENGINE_JNI_CAT(JIGSAW_JNI_ENGINE_PREFIX, name)

namespace engine::jni {

/// Marks the calling thread as the engine's (the one that launches and steps frames).
void markEngineThread();
/// True on the thread that last launched or stepped the engine.
bool onEngineThread();
/// Runs `work` now when called on the engine's thread (or before any launch), else queues it for the
/// start of the engine thread's next frame.
void runOnEngineThread(std::function<void()> work);
/// Held while engine work runs at once on a thread: frames, the launch (recursive).
std::unique_lock<std::recursive_mutex> lockEngine();

/// Runs `fn`, logging instead of letting an exception reach the JVM.
template <typename F> void guarded(const char* entry, F&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        ENGINE_LOGE("jni", "%s: %s", entry, e.what());
    } catch (...) {
        ENGINE_LOGE("jni", "%s: unknown exception", entry);
    }
}

} // namespace engine::jni
