// The engine's JNI support. Depends on jni.h only: every JNI function is reached through the VM and
// JNIEnv tables, so programs without a JVM (the desktop runner, the tests) link without libjvm and
// every lookup simply fails.
#include "engine/jni_helper.h"

#include "engine/log.h"
#include "engine/trace.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>

namespace engine {

namespace {
constexpr const char* kTag = "JniHelper";
constexpr jint kJniVersion = JNI_VERSION_1_4;

// Atomic because any thread may read it in getEnv() while another stores it; null means no VM, and
// every lookup then fails early.
std::atomic<JavaVM*> g_vm{nullptr};

std::mutex g_classMutex;
// Keyed by the slash-separated class path. The map owns each reference: cacheClass() adds or
// replaces one, clearClassCache() deletes them, and getStaticMethodInfo() only borrows.
std::map<std::string, jclass> g_classes; // global references, made on a VM thread

// Detaches a thread that getEnv() attached, when the thread ends.
struct ThreadAttachment {
    // Stays null on threads that the VM started or that were attached elsewhere, so the destructor
    // leaves those attached.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// Keeps argument order and type: true, 7 and "a" become [true,7,"a"], not three strings.
nlohmann::json argsToJson(const std::vector<JniArg>& args) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : args)
        std::visit([&](const auto& v) { out.push_back(v); }, a);
    return out;
}

void traceCall(const std::string& classPath, const std::string& name, const std::string& signature,
               const std::vector<JniArg>& args, bool found) {
    // Checked first, so that no JSON is built for a call while the trace is closed.
    if (!Trace::isOpen()) return;
    Trace::record("host", {{"class", classPath},
                           {"method", name},
                           {"signature", signature},
                           {"args", argsToJson(args)},
                           {"found", found}});
}

// The return type's first character, after the closing parenthesis; 0 for a malformed signature.
char returnKind(const std::string& signature) {
    // "(I)V" gives 'V' and "()Ljava/lang/String;" gives 'L'; "()" has nothing after the
    // parenthesis and gives 0, which lands in the caller's default case.
    auto close = signature.find(')');
    if (close == std::string::npos || close + 1 >= signature.size()) return 0;
    return signature[close + 1];
}
} // namespace

void JniMethodInfo::release() {
    // A cached class is a global reference that belongs to g_classes, so only a reference made by
    // FindClass is deleted here. Clearing the fields afterwards makes a second release() do
    // nothing.
    if (env && localClass && classID) env->DeleteLocalRef(classID);
    classID = nullptr;
    localClass = false;
}

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm = vm;
}

JavaVM* JniHelper::getJavaVM() {
    return g_vm;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    // GetEnv only asks: it succeeds on a thread already attached, and JNI_EDETACHED is the one
    // failure that attaching can cure.
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        ENGINE_LOGE(kTag, "GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        ENGINE_LOGE(kTag, "cannot attach thread to the Java VM");
        return nullptr;
    }
    // Recorded only after this function's own attach succeeded. Later calls on the thread return
    // at JNI_OK above, so attach and detach stay paired one to one.
    t_attachment.vm = vm;
    return env;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionDescribe(); // prints the Java stack trace; also clears it
    env->ExceptionClear();
    return true;
}

bool JniHelper::cacheClass(JNIEnv* env, const std::string& classPath) {
    if (!env) return false;
    jclass local = env->FindClass(classPath.c_str());
    if (!local) {
        // NoClassDefFoundError is pending: a host without this class is allowed.
        env->ExceptionClear();
        ENGINE_LOGW(kTag, "host class %s not found", classPath.c_str());
        return false;
    }
    // The local reference from FindClass is good only on this thread and until the native call
    // returns; the global one can be used later from any thread.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) {
        clearException(env);
        return false;
    }
    std::lock_guard lock(g_classMutex);
    // emplace leaves an existing entry untouched, so on a second caching of the same path the old
    // global reference is deleted and the new one takes its place.
    auto [it, inserted] = g_classes.emplace(classPath, global);
    if (!inserted) {
        env->DeleteGlobalRef(it->second);
        it->second = global;
    }
    return true;
}

void JniHelper::clearClassCache(JNIEnv* env) {
    std::lock_guard lock(g_classMutex);
    // References can be deleted only through an env; with a null one just the map is emptied.
    if (env) {
        for (auto& [path, cls] : g_classes)
            env->DeleteGlobalRef(cls);
    }
    g_classes.clear();
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const std::string& classPath,
                                    const std::string& name, const std::string& signature) {
    // Overwrites whatever `info` held without releasing it, so a caller that reuses one must call
    // release() first. After a false return there is nothing left to release.
    info = {};
    JNIEnv* env = getEnv();
    if (!env) return false;
    info.env = env;
    {
        // The lock covers just the map lookup; FindClass and GetStaticMethodID run without it.
        std::lock_guard lock(g_classMutex);
        if (auto it = g_classes.find(classPath); it != g_classes.end()) info.classID = it->second;
    }
    if (!info.classID) {
        // Not cached at load: only works on threads the VM started, which is where host calls run.
        info.classID = env->FindClass(classPath.c_str());
        if (!info.classID) {
            env->ExceptionClear();
            return false;
        }
        info.localClass = true;
    }
    info.methodID = env->GetStaticMethodID(info.classID, name.c_str(), signature.c_str());
    if (!info.methodID) {
        env->ExceptionClear(); // NoSuchMethodError
        info.release();
        return false;
    }
    return true;
}

JniCallResult JniHelper::callStaticMethod(const std::string& classPath, const std::string& name,
                                          const std::string& signature, const std::vector<JniArg>& args) {
    JniMethodInfo mi;
    bool found = getStaticMethodInfo(mi, classPath, name, signature);
    // Recorded before the call and for failed lookups too, so the trace shows what was asked of
    // the host even when there is no VM. "found" tells of the lookup, not of whether the method
    // threw.
    traceCall(classPath, name, signature, args, found);
    if (!found) return JniCallResult::NotFound;
    JNIEnv* env = mi.env;

    // One union per argument, in order. JNI reads each by the signature's type, so the caller must
    // match `args` to `signature` in number and kind: bool for Z, int for I, string for a Java
    // String.
    std::vector<jvalue> values(args.size());
    // The strings made for this call. They are deleted by hand below, since on a thread attached
    // from native code no return to Java would free them.
    std::vector<jobject> locals;
    bool argsOk = true;
    for (size_t i = 0; i < args.size() && argsOk; ++i) {
        if (auto* b = std::get_if<bool>(&args[i])) {
            values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        } else if (auto* n = std::get_if<int>(&args[i])) {
            values[i].i = static_cast<jint>(*n);
        } else {
            jstring s = newString(env, std::get<std::string>(args[i]));
            if (!s) {
                // The method is not called with a missing string. Control still runs on to the
                // clean-up, which frees the strings already made.
                argsOk = false;
                break;
            }
            locals.push_back(s);
            values[i].l = s;
        }
    }

    JniCallResult result = JniCallResult::Called;
    if (argsOk) {
        const jvalue* a = values.empty() ? nullptr : values.data();
        // JNI has a separate call function for each return type, and the one used must fit the
        // method even though the result is dropped.
        switch (returnKind(signature)) {
        case 'V':
            env->CallStaticVoidMethodA(mi.classID, mi.methodID, a);
            break;
        case 'L':
        case '[':
            // A returned object or array arrives as a new local reference, which has to be
            // deleted; primitive results need nothing.
            if (jobject r = env->CallStaticObjectMethodA(mi.classID, mi.methodID, a)) env->DeleteLocalRef(r);
            break;
        case 'Z':
            env->CallStaticBooleanMethodA(mi.classID, mi.methodID, a);
            break;
        case 'B':
            env->CallStaticByteMethodA(mi.classID, mi.methodID, a);
            break;
        case 'C':
            env->CallStaticCharMethodA(mi.classID, mi.methodID, a);
            break;
        case 'S':
            env->CallStaticShortMethodA(mi.classID, mi.methodID, a);
            break;
        case 'I':
            env->CallStaticIntMethodA(mi.classID, mi.methodID, a);
            break;
        case 'J':
            env->CallStaticLongMethodA(mi.classID, mi.methodID, a);
            break;
        case 'F':
            env->CallStaticFloatMethodA(mi.classID, mi.methodID, a);
            break;
        case 'D':
            env->CallStaticDoubleMethodA(mi.classID, mi.methodID, a);
            break;
        default:
            ENGINE_LOGE(kTag, "bad signature %s for %s.%s", signature.c_str(), classPath.c_str(),
                        name.c_str());
            result = JniCallResult::NotFound;
            break;
        }
        // Must come before control goes back to the caller, as most JNI functions may not be
        // called while an exception is pending.
        if (clearException(env)) {
            ENGINE_LOGW(kTag, "%s.%s threw; ignored", classPath.c_str(), name.c_str());
            result = JniCallResult::Threw;
        }
    } else {
        result = JniCallResult::NotFound;
    }
    for (jobject o : locals)
        env->DeleteLocalRef(o);
    mi.release();
    return result;
}

std::string JniHelper::toString(JNIEnv* env, jstring s, size_t maxChars) {
    if (!env || !s) return {};
    jsize chars = env->GetStringLength(s);
    if (chars <= 0) return {};
    size_t n = static_cast<size_t>(chars);
    if (n > maxChars) {
        ENGINE_LOGW(kTag, "Java string of %zu chars cut to %zu", n, maxChars);
        // A cut between the two halves of a surrogate pair leaves a lone high surrogate at the
        // end, which utf16ToUtf8() turns into U+FFFD.
        n = maxChars;
    }
    // UTF-16 rather than JNI's modified UTF-8, which writes NUL and characters beyond U+FFFF in forms
    // that are not UTF-8.
    std::u16string units(n, u'\0');
    env->GetStringRegion(s, 0, static_cast<jsize>(n), reinterpret_cast<jchar*>(units.data()));
    if (clearException(env)) return {};
    return utf16ToUtf8(units);
}

jstring JniHelper::newString(JNIEnv* env, std::string_view utf8) {
    if (!env) return nullptr;
    std::u16string units = utf8ToUtf16(utf8);
    // The length is passed explicitly, so a NUL inside the text does not end the string.
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!s) clearException(env);
    return s;
}

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point that is no surrogate and at most U+10FFFF; both are settled by
// utf16ToUtf8(). U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

std::string JniHelper::utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (isHighSurrogate(c) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
            // Each half carries 10 bits above the base 0x10000. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            // The low half is used up here; without this step it would be read again as an
            // unpaired surrogate.
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string JniHelper::utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input: one byte never yields more than one unit, and four-byte sequences
    // yield two.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        // `min` is the smallest value that needs this many bytes; a smaller result means an
        // overlong form. E0 80 80 decodes to 0, below 0x800, and is refused.
        char32_t c = 0, min = 0;
        if (b < 0x80) {
            len = 1, c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, c = b & 0x07, min = 0x10000;
        }
        // The length test comes before the loop, so a sequence cut off by the end of the text is
        // never read past it.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, encoded surrogates and values past U+10FFFF are not UTF-8.
        if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out += static_cast<char16_t>(kReplacement);
            // Moves on by one byte, not by len, so a valid character right after a broken lead
            // byte is kept. E2 41 becomes U+FFFD and "A".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, which gives
            // D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

} // namespace engine
