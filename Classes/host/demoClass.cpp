// Host calls through the engine's JNI support, and the banner's view scaling.
#include "host/demoClass.h"

#include "GameState.h"
#include "host/HostClasses.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/jni_helper.h"
#include "engine/log.h"
#include "engine/user_default.h"

#include <cctype>
#include <climits>
#include <cstdio>

using namespace engine;

namespace {
constexpr const char* kTag = "demoClass";
constexpr float kScaleSeconds = 0.5f;
// Marks the banner scaling, so that a new report replaces a running one.
constexpr int kScaleActionTag = 0x5ca1e;
constexpr const char* kShareFile = "Image_Save.png";

std::function<void()>& fullScreenAdHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void(const std::string&)>& shareWithoutHost() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Banner reports may come many times a frame; the store saves once, as the next frame starts.
void saveBeforeNextFrame() {
    static bool queued = false;
    static bool hooked = false;
    if (!hooked) {
        // A reset drops the queued save with the rest of the queue.
        Director::getInstance()->addResetHook([] { queued = false; });
        hooked = true;
    }
    if (queued) return;
    queued = true;
    Director::getInstance()->getScheduler()->performFunctionInEngineThread([] {
        queued = false;
        UserDefault::getInstance()->flush();
    });
}

void callTumblewick(const char* method) {
    JniHelper::callStaticMethod(HostClass::tumblewick, method, HostClass::tumblewickReturn);
}
} // namespace

void demoClass::LoadORBPromotion() {}

void demoClass::Initialize_AdmobBanner() {}

void demoClass::ORBPromotion_ShowMoreButton() {
    callTumblewick("showMore");
}

void demoClass::ORBPromotion_HideMoreButton() {
    callTumblewick("hideMore");
}

void demoClass::ORBPromotion_ShowHomeScreenPopup(bool show) {
    callTumblewick(show ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::ORBPromotion_GetInstance() {
    callTumblewick("getInstance");
}

void demoClass::ShowFullScreenAd() {
    if (auto& handler = fullScreenAdHandler()) handler();
}

void demoClass::setFullScreenAdHandler(std::function<void()> handler) {
    fullScreenAdHandler() = std::move(handler);
}

void demoClass::My_LanguageCodeIs(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", id);
    JniHelper::callStaticMethod(HostClass::tumblewick, "call_multilang", "(Ljava/lang/String;)V",
                                {std::string(text)});
}

void demoClass::Open_Share_Sheet() {
    const JniCallResult r = JniHelper::callStaticMethod(HostClass::AndroidJNI, "SaveImageAndroidJNI",
                                                        "(Ljava/lang/String;)V", {std::string(kShareFile)});
    if (r != JniCallResult::NotFound) return;
    if (auto& handler = shareWithoutHost()) handler(FileUtils::getInstance()->getWritablePath() + kShareFile);
}

void demoClass::setShareWithoutHostHandler(std::function<void(const std::string& path)> handler) {
    shareWithoutHost() = std::move(handler);
}

int demoClass::ParseScaleText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate towards the sign so that INT_MIN itself is reachable; saturate instead of overflowing.
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-n < INT_MIN ? INT_MIN : -n);
    return static_cast<int>(n > INT_MAX ? INT_MAX : n);
}

void demoClass::ScaleMyView(std::string_view text) {
    int n = ParseScaleText(text);
    // n + 1 in 64 bits: INT_MAX must not wrap round to a negative scale.
    ScalePixels = static_cast<float>(static_cast<long long>(n) + 1);
    ScaleMyView_Global();
    ENGINE_LOGD(kTag, "%d View Scale", n);
}

void demoClass::ScaleMyView_Global() {
    Scene* scene = Director::getInstance()->getRunningScene();
    UserDefault* store = UserDefault::getInstance();
    // The host may have moved its banner and saved "Ad_Gravity_Bottom" since we last read the file.
    store->reloadIfChanged();
    float s;
    bool bottom = store->getBoolForKey(StoreKey::Ad_Gravity_Bottom);
    if (bottom) {
        s = ScalePixels / 100;
    } else {
        s = static_cast<float>(0.01 - static_cast<double>(ScalePixels) / 100);
    }
    ENGINE_LOGD(kTag, "Scale : %f", s);
    if (!scene) {
        ENGINE_LOGW(kTag, "no running scene to scale");
        return;
    }
    scene->setAnchorPoint(bottom ? Vec2{0.5f, 1.0f} : Vec2{0.5f, 0.0f});
    if (s == scene->getScaleY()) return;
    scene->setScaleY(1.0f);
    scene->stopActionByTag(kScaleActionTag);
    auto action = ScaleTo::create(kScaleSeconds, 1.0f, s);
    action->setTag(kScaleActionTag);
    scene->runAction(action);
    store->setFloatForKey(StoreKey::Scale_Ratio, s);
    saveBeforeNextFrame();
}
