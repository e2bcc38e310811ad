// A menu item: a node with a callback that a menu selects and activates; the render module adds items with
// images.
#pragma once

#include "engine/node.h"

#include <functional>

namespace engine {

/// A menu item: a node with a callback. The render module adds items with images.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;
    [[nodiscard]] static RefPtr<MenuItem> create(Callback cb = {});
    std::string_view typeName() const override { return "MenuItem"; }

    void setCallback(Callback cb) { m_callback = std::move(cb); }
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    /// The rectangle, in the parent's space, that a touch must hit.
    virtual Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem() = default;
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

} // namespace engine
