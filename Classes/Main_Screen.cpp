// The home screen, in its first form: the background and the play button.
#include "Main_Screen.h"

#include "CCTransitionRoundFade.h"
#include "GameState.h"
#include "GoogleAnalytics.h"
#include "Level_Screen.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/menu_item_image.h"
#include "engine/sprite.h"

using namespace engine;

namespace {
// Builds the home screen and hands over to the animal picker. Init marks the home screen as the
// running one, applies the sound switches, and adds the background, the title and a pulsing play
// button. A tap on the button goes through Navigate_To_Level, which lets only the first call start
// the fade.
constexpr float kLeaveFade = 1.0f; // seconds of the round fade to the picker
const Vec2 kPlayButton{530, 90};
const Vec2 kTitle{512, 410};
} // namespace

RefPtr<Scene> Main_Screen::scene() {
    auto s = Scene::create();
    if (auto layer = create()) s->addChild(layer);
    return s;
}

RefPtr<Main_Screen> Main_Screen::create() {
    RefPtr<Main_Screen> l(new Main_Screen());
    l->setClassName("Main_Screen");
    return l->init() ? l : nullptr;
}

bool Main_Screen::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    isMainScreen = true;
    GoogleAnalytics::sendScreen("TWK_MainScreen");

    // The launch started the music silent; the sound switches act through the volumes.
    AudioEngine::getInstance()->setBackgroundMusicVolume(music ? 1.f : 0.f);
    // Switched-off effects are still played, only at volume 0, so callers of playEffect need no
    // test of their own.
    AudioEngine::getInstance()->setEffectsVolume(effects ? 1.f : 0.f);

    const Size win = Director::getInstance()->getWinSize();
    auto bg = Sprite::create("Main_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    auto title = Sprite::create("Main_title.png");
    title->setPosition(kTitle);
    addChild(title, 1);

    auto play = MenuItemImage::create("MainScrren_Play1.png", "MainScrren_Play1.png", [this](MenuItem*) {
        AudioEngine::getInstance()->playEffect("tap button.mp3");
        Navigate_To_Level();
    });
    auto menu = Menu::createWithItems(play);
    menu->setPosition(kPlayButton);
    addChild(menu, 10);
    // One pulse takes 0.5 + 0.5 = 1 s and ends at scale 1.0, where the next begins, so the loop
    // shows no jump.
    play->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f))));
    return true;
}

void Main_Screen::Navigate_To_Level() {
    if (m_leaving) return;
    m_leaving = true;
    // Level_Screen::scene() runs the picker's init at once, so isMainScreen is already false while
    // the home screen is still fading out.
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kLeaveFade, Level_Screen::scene()));
}

void Main_Screen::onKeyBackClicked() {}
