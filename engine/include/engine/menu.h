// Menus of items: a menu claims a touch that begins on one of its enabled items, so no layer sees it.
#pragma once

#include "engine/layer.h"
#include "engine/menu_item.h"

#include <vector>

namespace engine {

/// Holds items; tracks one touch at a time: select on began, follow on moved, activate on ended.
class Menu : public Layer {
public:
    [[nodiscard]] static RefPtr<Menu> create(const std::vector<RefPtr<MenuItem>>& items = {});
    /// Items as owning pointers.
    template <class... I>
    requires(OwningPtrTo<I, MenuItem>&&...)
        [[nodiscard]] static RefPtr<Menu> createWithItems(const I&... items) {
        return create(std::vector<RefPtr<MenuItem>>{RefPtr<MenuItem>(items)...});
    }
    std::string_view typeName() const override { return "Menu"; }
    bool init() override;

    void addItem(const RefPtr<MenuItem>& item, int z = 0, int tag = Node::INVALID_TAG) {
        addChild(item, z, tag);
    }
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
    Menu() = default;
    MenuItem* itemForTouch(Touch* touch) const;
    bool m_enabled = true;
    RefPtr<MenuItem> m_selectedItem; // held: the game may remove the item while its touch is down
    int m_trackedTouch = -1;
};

} // namespace engine
