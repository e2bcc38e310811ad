// The splash scene: records touches, does nothing with them, and leaves after 0.2 s.
#include "SplashActivity.h"

#include "Main_Screen.h"
#include "demoClass.h"

#ifdef JIGSAW_HAVE_RENDER
#include "engine/sprite.h"
#endif

using namespace engine;

namespace {
// Wraps a layer in a scene, stretches one picture over the window and hands over to the home
// screen. The move hangs on a one-shot timer set at the end of init, so touches neither hasten nor
// delay it.
constexpr float kSplashSeconds = 0.2f;
constexpr float kDesignWidth = 1024.f;
constexpr float kDesignHeight = 768.f;
constexpr const char* kSplashPicture = "Splash.png";
} // namespace

RefPtr<Scene> SplashActivity::scene() {
    auto s = Scene::create();
    // A layer that fails its init is left out, and the caller still gets a scene, an empty one.
    if (auto layer = create()) s->addChild(layer);
    return s;
}

RefPtr<SplashActivity> SplashActivity::create() {
    RefPtr<SplashActivity> l(new SplashActivity());
    l->setClassName("SplashActivity");
    return l->init() ? l : nullptr;
}

bool SplashActivity::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(false);
    setTouchEnabled(true);
    m_winSize = Director::getInstance()->getWinSize();

    demoClass::ORBPromotion_HideMoreButton();

    // Each axis gets its own factor, so the proportions follow the window: 2048 x 768 gives 2 and
    // 1, doubling the width only.
    m_scaleX = m_winSize.width / kDesignWidth;
    m_scaleY = m_winSize.height / kDesignHeight;
#ifdef JIGSAW_HAVE_RENDER
    RefPtr<Node> splash = Sprite::create(kSplashPicture);
#else
    // Before the renderer's sprites are in the build, a plain node stands where the picture goes.
    auto splash = Node::create();
    splash->setClassName(kSplashPicture);
#endif
    splash->setPosition({m_winSize.width / 2, m_winSize.height / 2});
    splash->setScale(m_scaleX, m_scaleY);
    addChild(splash);
    m_splash = splash.get();

    scheduleOnce([this](float dt) { Navigate(dt); }, kSplashSeconds, "Navigate");
    return true;
}

void SplashActivity::onTouchesBegan(const std::vector<Touch*>& touches) {
    // Keeps the first touch alone, in this layer's coordinates; an empty list leaves the last
    // point as it was.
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
