// Image menu items: the picture shown follows the item's state (disabled, selected, normal).
#include "engine/menu_item_image.h"

namespace engine {

// With no name for a disabled picture the longer overload passes a null node for it, and
// updateImages then leaves the normal picture up while the item is disabled.
RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            Callback cb) {
    return create(normal, selected, "", std::move(cb));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, Callback cb) {
    // The normal sprite is made whatever its name; only the other two may be left out, by an empty
    // name.
    RefPtr<Sprite> n = Sprite::create(normal);
    RefPtr<Sprite> s = selected.empty() ? nullptr : Sprite::create(selected);
    RefPtr<Sprite> d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return createWithNodes(n, s, d, std::move(cb));
}

RefPtr<MenuItemImage> MenuItemImage::createWithNodes(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                                     const RefPtr<Node>& disabled, Callback cb) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    item->m_anchor = {0.5f, 0.5f};
    item->setCallback(std::move(cb));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

// The slot is a plain pointer, so the node is handed to addChild before the slot takes its
// address. The old picture leaves through the slot's last value, which is why the slot is
// overwritten only after removeChild.
void MenuItemImage::replace(Node*& slot, const RefPtr<Node>& image) {
    // Without this, setting the same picture again would end with it removed while the slot still
    // pointed at it.
    if (slot == image.get()) return;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
    if (slot) removeChild(slot, true);
    slot = image.get();
    updateImages();
}

void MenuItemImage::setNormalImage(const RefPtr<Node>& image) {
    replace(m_normal, image);
    // Only the normal picture sizes the item; without one its size is empty.
    setContentSize(m_normal ? m_normal->getContentSize() : Size());
}

void MenuItemImage::setSelectedImage(const RefPtr<Node>& image) {
    replace(m_selected, image);
}
void MenuItemImage::setDisabledImage(const RefPtr<Node>& image) {
    replace(m_disabled, image);
}

// A file that gives no texture is refused, and the picture shown until now stays.
bool MenuItemImage::setNormalImage(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s->getTexture()) return false;
    setNormalImage(s);
    return true;
}

bool MenuItemImage::setSelectedImage(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s->getTexture()) return false;
    setSelectedImage(s);
    return true;
}

bool MenuItemImage::setDisabledImage(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s->getTexture()) return false;
    setDisabledImage(s);
    return true;
}

// The base class goes first: updateImages reads the state it has just changed.
void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

// Disabled wins over selected. A disabled item with no picture for that state shows the normal
// one, even while it is selected.
void MenuItemImage::updateImages() {
    Node* shown = m_normal;
    if (!m_enabled && m_disabled)
        shown = m_disabled;
    else if (m_enabled && m_selected && isSelected())
        shown = m_selected;
    for (Node* n : {m_normal, m_selected, m_disabled})
        if (n) n->setVisible(n == shown);
}

// Hidden pictures take the opacity too, so a change of state only has to switch visibility.
void MenuItemImage::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (Node* n : {m_normal, m_selected, m_disabled})
        if (n) n->setOpacity(o);
}

void MenuItemImage::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (Node* n : {m_normal, m_selected, m_disabled})
        if (n) n->setColor(c);
}

} // namespace engine
