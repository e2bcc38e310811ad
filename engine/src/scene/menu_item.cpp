// Menu items: a callback that runs on activation while the item is enabled.
#include "engine/menu_item.h"

namespace engine {

RefPtr<MenuItem> MenuItem::create(Callback cb) {
    RefPtr<MenuItem> item(new MenuItem());
    item->m_callback = std::move(cb);
    return item;
}

void MenuItem::activate() {
    if (m_enabled && m_callback) {
        RefPtr<MenuItem> keep(this); // the callback may remove the menu
        m_callback(this);
    }
}
void MenuItem::selected() {
    m_selected = true;
}
void MenuItem::unselected() {
    m_selected = false;
}

} // namespace engine
