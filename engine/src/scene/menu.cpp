// Menus: claim a touch that begins on an enabled, visible item; activate it when the touch ends on it.
#include "engine/menu.h"

#include "engine/director.h"

namespace engine {

RefPtr<Menu> Menu::create(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> m(new Menu());
    m->init(); // a plain menu's set-up cannot fail
    for (const auto& i : items)
        m->addChild(i);
    return m;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    // Items are placed relative to the menu's centre, which sits at the window's centre.
    Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    Director::getInstance()->registerMenu(this);
}

void Menu::onExit() {
    Director::getInstance()->unregisterMenu(this);
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_trackedTouch = -1;
    Layer::onExit();
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 p = touch->getLocation();
    // Scaled to nothing (a popup before it grows): nothing of it is on screen to touch, and the
    // inverse transform would be a stand-in identity.
    const AffineTransform toWorld = getNodeToWorldTransform();
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0.f) return nullptr;
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = convertToNodeSpace(p);
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::claimTouchBegan(Touch* touch) {
    if (m_trackedTouch != -1 || !m_enabled || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    m_selectedItem = RefPtr<MenuItem>(itemForTouch(touch));
    if (!m_selectedItem) return false;
    m_trackedTouch = touch->getId();
    m_selectedItem->selected();
    return true;
}

void Menu::claimedTouchMoved(Touch* touch) {
    if (touch->getId() != m_trackedTouch) return;
    MenuItem* now = itemForTouch(touch);
    if (now != m_selectedItem.get()) {
        if (m_selectedItem) m_selectedItem->unselected();
        m_selectedItem = RefPtr<MenuItem>(now);
        if (m_selectedItem) m_selectedItem->selected();
    }
}

void Menu::claimedTouchEnded(Touch* touch) {
    if (touch->getId() != m_trackedTouch) return;
    m_trackedTouch = -1;
    RefPtr<Menu> keep(this);
    if (RefPtr<MenuItem> item = std::move(m_selectedItem)) {
        m_selectedItem = nullptr;
        item->unselected();
        // An item taken out of the menu while the finger was down does nothing.
        if (item->getParent() == this) item->activate();
    }
}

void Menu::claimedTouchCancelled(Touch* touch) {
    if (touch->getId() != m_trackedTouch) return;
    m_trackedTouch = -1;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
}

} // namespace engine
