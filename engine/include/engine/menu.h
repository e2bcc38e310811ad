// Menus of items: a menu claims a touch that begins on one of its enabled items, so no layer sees it.
#pragma once

#include "engine/layer.h"
#include "engine/menu_item.h"

#include <vector>

namespace engine {

/// Holds items; tracks one touch at a time: select on began, follow on moved, activate on ended.
class Menu : public Layer {
public:
    [[nodiscard]] static RefPtr<Menu> create(std::vector<MenuItem*> items = {});
    /// Items as owning pointers (or plain pointers to items someone already owns).
    template <class... I> [[nodiscard]] static RefPtr<Menu> createWithItems(const I&... items) {
        return create(std::vector<MenuItem*>{itemPointer(items)...});
    }
    std::string_view typeName() const override { return "Menu"; }
    bool init() override;

    void addItem(MenuItem* item, int z = 0, int tag = Node::INVALID_TAG) { addChild(item, z, tag); }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    /// Offered each new touch before any layer; true claims it.
    bool claimTouchBegan(Touch* touch);
    void claimedTouchMoved(Touch* touch);
    void claimedTouchEnded(Touch* touch);
    void claimedTouchCancelled(Touch* touch);

    void onEnter() override;
    void onExit() override;

private:
    static MenuItem* itemPointer(MenuItem* item) { return item; }
    template <class T> static MenuItem* itemPointer(const RefPtr<T>& item) { return item.get(); }

    Menu() = default;
    MenuItem* itemForTouch(Touch* touch) const;
    bool m_enabled = true;
    RefPtr<MenuItem> m_selectedItem; // held: the game may remove the item while its touch is down
    int m_trackedTouch = -1;
};

} // namespace engine
