// Launch, background and foreground.
#include "AppDelegate.h"

#include "GameState.h"
#include "LanguageCodes.h"
#include "MultiLanguage.h"
#include "host/GoogleAnalytics.h"
#include "host/HostClasses.h"
#include "host/demoClass.h"
#include "menus/SplashActivity.h"
#include "screen/ScreenFactors.h"

#include "engine/audio.h"
#include "engine/jni_helper.h"
#include "engine/log.h"
#include "engine/user_default.h"

using namespace engine;

namespace {
constexpr float kClassicPhoneButtonScale = 0.95f;
constexpr float kOtherButtonScale = 0.8f;
constexpr double kFrameInterval = 1.0 / 60.0;
constexpr const char* kLaunchMusic = "MAIN SCREEN.mp3";
// Portrait sides above this belong to tablets.
constexpr float kPhoneSideLimit = 1000.f;

bool isSize(float w, float h, float ew, float eh) {
    return w == ew && h == eh;
}
} // namespace

AppDelegate::AppDelegate() {
    demoClass::setFullScreenAdHandler([this] { ShowFullScreenAd(); });
}

AppDelegate::~AppDelegate() {
    demoClass::setFullScreenAdHandler(nullptr);
}

bool AppDelegate::IsClassicPhoneScreen(float w, float h) {
    if (w > h) return isSize(w, h, 480, 320) || isSize(w, h, 960, 640);
    if (isSize(w, h, 320, 480) || isSize(w, h, 640, 960)) return true;
    // Wide phones keep the tablet layout.
    if (isSize(w, h, 320, 568) || isSize(w, h, 640, 1136) || isSize(w, h, 750, 1334) ||
        isSize(w, h, 1242, 2208))
        return false;
    if (w == 1536 || h == 2048 || w > kPhoneSideLimit || h > kPhoneSideLimit) return false;
    return true;
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // 1. The GL view is the platform's: it has already given the director the frame size.
    // 2. No design resolution yet, so this is the screen in pixels.
    Size screen = director->getWinSize();
    // 3.
    if (IsClassicPhoneScreen(screen.width, screen.height)) isIphone = true;
    // 4.
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::ExactFit);
    // 5. and 6.
    isIphone5 = true;
    Btn_Scale = isIphone ? kClassicPhoneButtonScale : kOtherButtonScale;

    // 7.
    UserDefault* store = UserDefault::getInstance();
    store->setFloatForKey(StoreKey::Scale_Ratio, 1.0f);
    store->flush();
    store->setBoolForKey(StoreKey::Ad_Gravity_Bottom, true);
    store->flush();

    // 8. Silent until the home screen applies the music switch. The volume goes down before the track
    // starts, so that no burst of full-volume music reaches the speaker in between.
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(0.f);
    audio->playBackgroundMusic(kLaunchMusic, true);

    // 9. A stored number outside the tables falls back to the device language, as in every lookup.
    LanguageID = CurrentLanguageNumber();
    demoClass::My_LanguageCodeIs(LanguageID);

    // 10.
    GoogleAnalytics::setTrackerWithTrackingId(kTrackingId);

    // 11.
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    // 12.
    director->runWithScene(SplashActivity::scene());

    // 13.
    demoClass::Initialize_AdmobBanner();
    demoClass::LoadORBPromotion();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}

int AppDelegate::getCurrentLanguageID() const {
    return DeviceLanguageNumber();
}

int AppDelegate::getCurrentLanguage() const {
    return getCurrentLanguageID();
}

void AppDelegate::ShowFullScreenAd() {
    JniHelper::callStaticMethod(HostClass::EngineActivity, "showInterstitialAd", "()V");
}
