// The engine's JNI support: the Java VM handed over at library load, the JNIEnv of any thread, host
// classes looked up once, and static host calls that never leave a Java exception pending.
#pragma once

#include <jni.h>

#include <string>
#include <variant>
#include <vector>

namespace engine {

/// A static method found by JniHelper::getStaticMethodInfo. `classID` is released by release().
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
    bool localClass = false; // classID is a local reference of this call, not a cached global one
    /// Drops the local class reference, if the lookup made one.
    void release();
};

/// One argument of a host call; strings become new Java strings for the call and are released after it.
using JniArg = std::variant<bool, int, std::string>;

enum class JniCallResult {
    NotFound, // no VM, class or method: nothing was called
    Called,   // the method ran and returned
    Threw,    // the method ran and threw; the exception was logged and cleared
};

class JniHelper {
public:
    /// Keeps the VM for every later call (JNI_OnLoad). nullptr forgets it.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    /// The JNIEnv of the calling thread, attaching the thread to the VM when needed (it is detached
    /// again when the thread ends). nullptr without a VM.
    static JNIEnv* getEnv();

    /// Looks `classPath` ("com/example/Foo") up now and keeps a global reference. Call it from a thread the
    /// VM started (JNI_OnLoad): elsewhere FindClass may use a class loader that cannot see host classes.
    /// False, with the pending exception cleared, when the class is missing.
    static bool cacheClass(JNIEnv* env, const std::string& classPath);
    /// Drops every cached class (JNI_OnUnload).
    static void clearClassCache(JNIEnv* env);

    /// Finds a static method by class path, name and type signature. False (and nothing pending) when
    /// there is no VM, the class or the method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const std::string& classPath,
                                    const std::string& name, const std::string& signature);

    /// Looks up and calls a static method, discarding its result (a returned object is released). With
    /// the trace open, records a "host" event with the class, method, signature, arguments and whether
    /// the method was found.
    static JniCallResult callStaticMethod(const std::string& classPath, const std::string& name,
                                          const std::string& signature, const std::vector<JniArg>& args = {});

    /// Logs and clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env);

    /// UTF-8 text of a Java string ("" for null).
    static std::string toString(JNIEnv* env, jstring s);
};

} // namespace engine
