// The splash scene: records touches, does nothing with them, and leaves after 0.2 s.
#include "menus/SplashActivity.h"

#include "host/demoClass.h"
#include "menus/Main_Screen.h"
#include "screen/SceneWrap.h"
#include "screen/ScreenFactors.h"

#include "engine/sprite.h"

using namespace engine;

namespace {
constexpr float kSplashSeconds = 0.2f;
constexpr float kPreloadAfter = 1.f / 60.f;
constexpr const char* kSplashPicture = "Splash.png";
} // namespace

RefPtr<Scene> SplashActivity::scene() {
    return sceneWith<SplashActivity>("SplashActivity");
}

RefPtr<SplashActivity> SplashActivity::create() {
    return createScreen(new SplashActivity(), "SplashActivity");
}

bool SplashActivity::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(false);
    setTouchEnabled(true);
    m_winSize = Director::getInstance()->getWinSize();

    demoClass::ORBPromotion_HideMoreButton();

    m_scaleX = m_winSize.width / kDesignWidth;
    m_scaleY = m_winSize.height / kDesignHeight;
    auto splash = Sprite::create(kSplashPicture);
    splash->setPosition({m_winSize.width / 2, m_winSize.height / 2});
    splash->setScale(m_scaleX, m_scaleY);
    m_splash = addChild(splash);

    // From the second frame on (the first draws the splash itself), the home screen's pictures decode
    // and upload behind it, so that the home screen's first frame does not wait for them. Held here until
    // the splash goes, by when the home screen holds them.
    scheduleOnce([this](float) { m_homePictures = Main_Screen::preloadPictures(); }, kPreloadAfter,
                 "preloadPictures");
    scheduleOnce([this](float dt) { Navigate(dt); }, kSplashSeconds, "Navigate");
    return true;
}

void SplashActivity::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}
void SplashActivity::onTouchesMoved(const std::vector<Touch*>& touches) {
    onTouchesBegan(touches);
}
void SplashActivity::onTouchesEnded(const std::vector<Touch*>& touches) {
    onTouchesBegan(touches);
}

void SplashActivity::Navigate(float) {
    Director::getInstance()->replaceScene(Main_Screen::scene());
}
