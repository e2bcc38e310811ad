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

std::atomic<JavaVM*> g_vm{nullptr};

std::mutex g_classMutex;
std::map<std::string, jclass> g_classes; // global references, made on a VM thread

// Detaches a thread that getEnv() attached, when the thread ends.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

nlohmann::json argsToJson(const std::vector<JniArg>& args) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : args)
        std::visit([&](const auto& v) { out.push_back(v); }, a);
    return out;
}

void traceCall(const std::string& classPath, const std::string& name, const std::string& signature,
               const std::vector<JniArg>& args, bool found) {
    if (!Trace::isOpen()) return;
    Trace::record("host", {{"class", classPath},
                           {"method", name},
                           {"signature", signature},
                           {"args", argsToJson(args)},
                           {"found", found}});
}

// The return type's first character, after the closing parenthesis; 0 for a malformed signature.
char returnKind(const std::string& signature) {
    auto close = signature.find(')');
    if (close == std::string::npos || close + 1 >= signature.size()) return 0;
    return signature[close + 1];
}
} // namespace

void JniMethodInfo::release() {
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
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) {
        clearException(env);
        return false;
    }
    std::lock_guard lock(g_classMutex);
    auto [it, inserted] = g_classes.emplace(classPath, global);
    if (!inserted) {
        env->DeleteGlobalRef(it->second);
        it->second = global;
    }
    return true;
}

void JniHelper::clearClassCache(JNIEnv* env) {
    std::lock_guard lock(g_classMutex);
    if (env) {
        for (auto& [path, cls] : g_classes)
            env->DeleteGlobalRef(cls);
    }
    g_classes.clear();
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const std::string& classPath,
                                    const std::string& name, const std::string& signature) {
    info = {};
    JNIEnv* env = getEnv();
    if (!env) return false;
    info.env = env;
    {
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
    traceCall(classPath, name, signature, args, found);
    if (!found) return JniCallResult::NotFound;
    JNIEnv* env = mi.env;

    std::vector<jvalue> values(args.size());
    std::vector<jobject> locals;
    bool argsOk = true;
    for (size_t i = 0; i < args.size() && argsOk; ++i) {
        if (auto* b = std::get_if<bool>(&args[i])) {
            values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        } else if (auto* n = std::get_if<int>(&args[i])) {
            values[i].i = static_cast<jint>(*n);
        } else {
            jstring s = env->NewStringUTF(std::get<std::string>(args[i]).c_str());
            if (!s) {
                clearException(env);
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
        switch (returnKind(signature)) {
        case 'V':
            env->CallStaticVoidMethodA(mi.classID, mi.methodID, a);
            break;
        case 'L':
        case '[':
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

std::string JniHelper::toString(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    jsize chars = env->GetStringLength(s);
    jsize bytes = env->GetStringUTFLength(s);
    std::string out(static_cast<size_t>(bytes), '\0');
    env->GetStringUTFRegion(s, 0, chars, out.data());
    if (clearException(env)) return {};
    return out;
}

} // namespace engine
