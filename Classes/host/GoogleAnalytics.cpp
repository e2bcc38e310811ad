// Analytics calls: each looks up the AnalyticsHost method of the same name and calls it.
#include "host/GoogleAnalytics.h"

#include "host/HostClasses.h"

#include "engine/jni_helper.h"
#include "engine/log.h"

#include <climits>
#include <vector>

using namespace engine;

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";

// The shared path of all six reports. JNI looks a static method up by name and signature together,
// so the signature must list the same types in the same order as args. NotFound is logged at debug
// level; any other result is dropped here, and callers get no return value.
void call(const char* method, const char* signature, const std::vector<JniArg>& args) {
    if (JniHelper::callStaticMethod(HostClass::AnalyticsHost, method, signature, args) ==
        JniCallResult::NotFound)
        ENGINE_LOGD(kTag, "Failed to find static method of %s", method);
}
} // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
    call("setTrackerWithTrackingId", "(Ljava/lang/String;)V", {id});
}

void GoogleAnalytics::sendScreen(const std::string& name) {
    ENGINE_LOGD(kTag, "called");
    call("sendScreen", "(Ljava/lang/String;)V", {name});
}

// Where long has 64 bits, a value of 3000000000 goes out as 2147483647. Where long has 32 bits,
// neither bound can be exceeded and the value passes unchanged.
void GoogleAnalytics::sendEvent(const std::string& category, const std::string& action,
                                const std::string& label, long value) {
    // The host takes a 32-bit int: clamp rather than wrap a larger count.
    int v = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    call("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {category, action, label, v});
}

void GoogleAnalytics::setCustomDimension(int index, const std::string& value) {
    call("setCustomDimension", "(ILjava/lang/String;)V", {index, value});
}

void GoogleAnalytics::setDispatchInterval(int seconds) {
    call("setDispatchInterval", "(I)V", {seconds});
}

void GoogleAnalytics::setTrackUncaughtExceptions(bool on) {
    call("setTrackUncaughtExceptions", "(Z)V", {on});
}
