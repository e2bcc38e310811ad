// The engine's JNI support: the Java VM handed over at library load, the JNIEnv of any thread, host
// classes looked up once, and static host calls that never leave a Java exception pending.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <string_view>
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

    /// Java strings longer than this are cut when read: a host string is a number, a code or a path.
    static constexpr size_t kMaxStringChars = 64 * 1024;
    /// UTF-8 text of a Java string ("" for null), at most `maxChars` UTF-16 units of it (a cut logs
    /// one line). Unpaired surrogates become U+FFFD, so the result is always well-formed UTF-8.
    static std::string toString(JNIEnv* env, jstring s, size_t maxChars = kMaxStringChars);
    /// A new Java string from UTF-8 text; bytes that are not well-formed UTF-8 become U+FFFD (JNI's
    /// NewStringUTF takes only modified UTF-8). nullptr, with nothing pending, when it cannot be made.
    static jstring newString(JNIEnv* env, std::string_view utf8);

    /// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
    static std::string utf16ToUtf8(std::u16string_view s);
    /// UTF-8 to UTF-16; each byte that does not start a well-formed sequence becomes U+FFFD.
    static std::u16string utf8ToUtf16(std::string_view s);
};

} // namespace engine
