// The animal picker in its first form: a 6 x 4 grid of thumbnails.
#include "Level_Screen.h"

#include "CCTransitionRoundFade.h"
#include "GameState.h"
#include "Main_Screen.h"
#include "RND.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/menu_item_image.h"
#include "engine/sprite.h"

#include <cstdio>

using namespace engine;

namespace {
// Shows 24 thumbnails in a menu and leads to the play scene, or back to the home screen. Init
// builds the grid and resets the puzzle size, and each thumbnail hands its own picture number to
// Choose. Choose and the back key share one flag, so whichever comes first decides where the
// screen goes.
constexpr int kColumns = 6;
constexpr int kRows = 4;
constexpr float kThumbScale = 0.8f;
constexpr float kLeaveFade = 1.0f;
// Centre of the top-left thumbnail and the distance between neighbours, in design units.
const Vec2 kFirst{132, 610};
const Vec2 kStep{152, -150};
} // namespace

RefPtr<Scene> Level_Screen::scene() {
    auto s = Scene::create();
    if (auto layer = create()) s->addChild(layer);
    return s;
}

RefPtr<Level_Screen> Level_Screen::create() {
    RefPtr<Level_Screen> l(new Level_Screen());
    l->setClassName("Level_Screen");
    return l->init() ? l : nullptr;
}

bool Level_Screen::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    isMainScreen = false;
    // Set on each visit, so a larger grid left over from an earlier puzzle does not carry into the
    // next one.
    puzzle_2_2_row = 2;
    puzzle_2_2_column = 2;

    const Size win = Director::getInstance()->getWinSize();
    auto bg = Sprite::create("Level_bg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);

    auto menu = Menu::create();
    menu->setPosition(0, 0);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int picture = i + 1;
        char file[32];
        std::snprintf(file, sizeof file, "Level_%d.png", picture);
        auto item = MenuItemImage::create(file, file, [this, picture](MenuItem*) { Choose(picture); });
        item->setScale(kThumbScale);
        // Columns run to the right and rows downwards. For i = 7 the column is 1 and the row is 1,
        // which gives (132 + 152, 610 - 150) = (284, 460).
        item->setPosition(kFirst.x + kStep.x * float(i % kColumns), kFirst.y + kStep.y * float(i / kColumns));
        menu->addItem(item.get(), 0, picture);
    }
    addChild(menu, 10);
    return true;
}

void Level_Screen::Choose(int picture) {
    if (m_leaving) return;
    m_leaving = true;
    // Must be set before RND::scene() below, because that call runs RND::init, which reads
    // CurrentView.
    CurrentView = picture;
    char voice[40];
    std::snprintf(voice, sizeof voice, "Selected_Animal_%d.mp3", picture);
    AudioEngine::getInstance()->playEffect(voice);
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kLeaveFade, RND::scene()));
}

void Level_Screen::onKeyBackClicked() {
    if (m_leaving) return;
    m_leaving = true;
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(kLeaveFade, Main_Screen::scene()));
}
