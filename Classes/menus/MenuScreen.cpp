// The menu screens' common ground.
#include "menus/MenuScreen.h"

#include "screen/CCTransitionRoundFade.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/log.h"

using namespace engine;

namespace {
constexpr float kPulseUp = 0.2f;
constexpr float kPulseBack = 0.1f;
constexpr float kBounceStep = 0.2f;
constexpr const char* kTapSound = "tap button.mp3";
constexpr const char* kOtherSound = "Other button.mp3";
} // namespace

// Menus added through addItemMenu with gated false are not in this list and keep their state; a
// screen that wants them off has to disable them itself.
void MenuScreen::Button_Off() {
    for (Menu* m : m_gated)
        m->setEnabled(false);
}

void MenuScreen::Button_On() {
    for (Menu* m : m_gated)
        m->setEnabled(true);
}

void MenuScreen::setTouchON() {
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void MenuScreen::Tap_Sound() {
    AudioEngine::getInstance()->playEffect(kTapSound);
}

void MenuScreen::Other_Sound() {
    AudioEngine::getInstance()->playEffect(kOtherSound);
}

void MenuScreen::onTouchesMoved(const std::vector<Touch*>& touches) {
    storeTouch(touches);
}

void MenuScreen::onTouchesEnded(const std::vector<Touch*>& touches) {
    storeTouch(touches);
    ENGINE_LOGD(m_logTag.c_str(), "ccp(POSX*%2.0f,POSY*%2.0f)", m_touchPoint.x, m_touchPoint.y);
}

Menu* MenuScreen::addItemMenu(const RefPtr<MenuItem>& item, float x, float y, int z, bool gated) {
    auto menu = Menu::createWithItems(item);
    menu->setPosition(at(x, y));
    addChild(menu, z);
    // The list keeps plain pointers and relies on the layer's child list to hold the menus, so a
    // gated menu must stay a child for as long as Button_Off or Button_On can run.
    if (gated) m_gated.push_back(menu.get());
    return menu.get();
}

void MenuScreen::touchOff(float seconds) {
    setTouchEnabled(false);
    setKeypadEnabled(false);
    // The timer carries a name so that a screen can cancel it with unschedule("setTouchON").
    // Calling touchOff() without seconds does not cancel one that is already pending.
    if (seconds > 0.f) scheduleOnce([this](float) { setTouchON(); }, seconds, "setTouchON");
}

void MenuScreen::storeTouch(const std::vector<Touch*>& touches) {
    // An empty touch list leaves the previous point in place.
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}

// One round lasts 0.2 + 0.1 + wait seconds, so a wait of 1 s gives a beat every 1.3 s.
RefPtr<RepeatForever> MenuScreen::pulse(Vec2 big, Vec2 rest, float wait) {
    return RepeatForever::create(Sequence::create(ScaleTo::create(kPulseUp, big.x, big.y),
                                                  ScaleTo::create(kPulseBack, rest.x, rest.y),
                                                  DelayTime::create(wait)));
}

RefPtr<Sequence> MenuScreen::squash(Vec2 pressed, Vec2 rest, float down, float up) {
    return Sequence::create(ScaleTo::create(down, pressed.x, pressed.y), ScaleTo::create(up, rest.x, rest.y));
}

RefPtr<Sequence> MenuScreen::bounce(float pressed, float rest) {
    return Sequence::create(EaseBackIn::create(ScaleTo::create(kBounceStep, pressed)),
                            EaseBounceOut::create(ScaleTo::create(kBounceStep, rest)));
}

void MenuScreen::changeScene(RefPtr<Scene> next, float fade) {
    auto* director = Director::getInstance();
    // When no transition comes back, the scene is swapped without a fade, so the change still
    // happens.
    if (auto t = CCTransitionRoundFade::create(fade, next))
        director->replaceScene(t);
    else
        director->replaceScene(next);
}
