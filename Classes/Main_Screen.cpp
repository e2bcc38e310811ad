// The home screen. For now an empty layer that the splash hands over to.
#include "Main_Screen.h"

#include "GoogleAnalytics.h"

using namespace engine;

RefPtr<Scene> Main_Screen::scene() {
    auto s = Scene::create();
    if (auto layer = create()) s->addChild(layer.get());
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
    GoogleAnalytics::sendScreen("TWK_MainScreen");
    return true;
}
