// The engine's host calls in a browser: there is no Java VM, so a static host call goes to the page's
// jigsawHost object (web/host.js), which logs it and acts where a page can (a download for a shared
// picture). The trace records it as the JNI support does on the other platforms.
#include "engine/jni_helper.h"

#include "engine/log.h"
#include "engine/trace.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

namespace {

// clang-format off
EM_JS(int, jsHostCall, (const char* classPath, const char* name, const char* signature, const char* args), {
    if (!Module.jigsawHost) return 0;
    return Module.jigsawHost.call(UTF8ToString(classPath), UTF8ToString(name), UTF8ToString(signature),
                                  JSON.parse(UTF8ToString(args))) ? 1 : 0;
});
// clang-format on

nlohmann::json argsToJson(const std::vector<engine::JniArg>& args) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : args)
        std::visit([&](const auto& v) { out.push_back(v); }, a);
    return out;
}

} // namespace

namespace engine {

void JniMethodInfo::release() {
    classID = nullptr;
    localClass = false;
}

void JniHelper::setJavaVM(JavaVM*) {}
JavaVM* JniHelper::getJavaVM() {
    return nullptr;
}
JNIEnv* JniHelper::getEnv() {
    return nullptr;
}
bool JniHelper::cacheClass(JNIEnv*, const std::string&) {
    return false;
}
void JniHelper::clearClassCache(JNIEnv*) {}
bool JniHelper::getStaticMethodInfo(JniMethodInfo&, const std::string&, const std::string&,
                                    const std::string&) {
    return false;
}
bool JniHelper::clearException(JNIEnv*) {
    return false;
}
std::string JniHelper::toString(JNIEnv*, jstring, size_t) {
    return "";
}
jstring JniHelper::newString(JNIEnv*, std::string_view) {
    return nullptr;
}

JniCallResult JniHelper::callStaticMethod(const std::string& classPath, const std::string& name,
                                          const std::string& signature, const std::vector<JniArg>& args) {
    nlohmann::json jargs = argsToJson(args);
    const std::string text = jargs.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const bool found = jsHostCall(classPath.c_str(), name.c_str(), signature.c_str(), text.c_str()) != 0;
    if (Trace::isOpen())
        Trace::record("host", {{"class", classPath},
                               {"method", name},
                               {"signature", signature},
                               {"args", std::move(jargs)},
                               {"found", found}});
    return found ? JniCallResult::Called : JniCallResult::NotFound;
}

} // namespace engine
