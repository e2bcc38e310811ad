// Placeholder of the animal picker.
#include "Level_Screen.h"

using namespace engine;

RefPtr<Scene> Level_Screen::scene() {
    auto s = Scene::create();
    if (auto layer = create()) s->addChild(layer.get());
    return s;
}

RefPtr<Level_Screen> Level_Screen::create() {
    RefPtr<Level_Screen> l(new Level_Screen());
    l->setClassName("Level_Screen");
    return l->init() ? l : nullptr;
}

bool Level_Screen::init() { return Layer::init(); }
