// Layer: a full-window node that receives touches and the back key when switched on; and Scene, the root.
#pragma once

#include "engine/node.h"
#include "engine/touch.h"

namespace engine {

class Layer : public Node {
public:
    [[nodiscard]] static RefPtr<Layer> create();
    std::string_view typeName() const override { return "Layer"; }

    /// Builds the layer; false when it cannot be set up.
    virtual bool init();

    void setTouchEnabled(bool on) { m_touchEnabled = on; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setKeypadEnabled(bool on) { m_keypadEnabled = on; }
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    /// All touches of one event at once; locations via Touch::getLocation() are in scene space.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches);
    /// The back key (Android's, Escape on the desktop).
    virtual void onKeyBackClicked();
    /// A mouse wheel (desktop only) turned by `notches`, positive away from the user; `location` in
    /// scene space. Delivered like touches, to layers whose touch handling is on.
    virtual void onMouseWheel(const Vec2& location, float notches);

protected:
    Layer();

private:
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
};

class Scene : public Node {
public:
    [[nodiscard]] static RefPtr<Scene> create();
    std::string_view typeName() const override { return "Scene"; }
    /// The first child that is a layer: the screen this scene shows.
    Layer* getMainLayer() const;

protected:
    Scene();
};

} // namespace engine
