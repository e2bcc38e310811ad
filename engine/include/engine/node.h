// The scene-graph node: transform, children in drawing order, actions and timers.
#pragma once

#include "engine/ref.h"
#include "engine/types.h"

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    [[nodiscard]] static RefPtr<Node> create();

    /// The engine type ("Node", "Sprite", "Layer", ...).
    virtual std::string_view typeName() const { return "Node"; }
    /// The game's class name when it set one, else the engine type.
    std::string_view getClassName() const;
    void setClassName(std::string name) { m_className = std::move(name); }

    // Transform -------------------------------------------------------------
    void setPosition(const Vec2& p) {
        m_position = p;
        m_transformDirty = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(x, m_position.y); }
    void setPositionY(float y) { setPosition(m_position.x, y); }

    /// Anchor as a fraction of the content size; the point that sits at the position and that the node
    /// scales and rotates about.
    virtual void setAnchorPoint(const Vec2& a) {
        m_anchor = a;
        m_transformDirty = true;
    }
    const Vec2& getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const {
        return {m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
    }
    /// When set, the position names the lower-left corner while scaling still pivots on the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        m_ignoreAnchor = ignore;
        m_transformDirty = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    virtual void setContentSize(const Size& s) {
        m_contentSize = s;
        m_transformDirty = true;
    }
    const Size& getContentSize() const { return m_contentSize; }

    void setScale(float s) {
        m_scaleX = m_scaleY = s;
        m_transformDirty = true;
    }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
        m_transformDirty = true;
    }
    void setScaleX(float s) {
        m_scaleX = s;
        m_transformDirty = true;
    }
    void setScaleY(float s) {
        m_scaleY = s;
        m_transformDirty = true;
    }
    /// The uniform scale; meaningful when both axes agree.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    /// Degrees, clockwise.
    void setRotation(float degrees) {
        m_rotation = degrees;
        m_transformDirty = true;
    }
    float getRotation() const { return m_rotation; }

    // Appearance --------------------------------------------------------------
    virtual void setOpacity(uint8_t o) { m_opacity = o; }
    uint8_t getOpacity() const { return m_opacity; }
    /// Own opacity times the parent's displayed opacity when cascading is on.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    virtual void setColor(const Color3B& c) { m_color = c; }
    const Color3B& getColor() const { return m_color; }
    void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }

    // Tree --------------------------------------------------------------------
    /// Takes a share of the child's ownership and returns the child, for the caller to keep addressing
    /// it. Without a z-order or tag the child keeps its own.
    template <class T>
    requires std::derived_from<T, Node> T* addChild(const RefPtr<T>& child) {
        adoptChild(child.get(), child ? child->getLocalZOrder() : 0, child ? child->getTag() : INVALID_TAG);
        return child.get();
    }
    template <class T>
    requires std::derived_from<T, Node> T* addChild(const RefPtr<T>& child, int z) {
        adoptChild(child.get(), z, child ? child->getTag() : INVALID_TAG);
        return child.get();
    }
    template <class T>
    requires std::derived_from<T, Node> T* addChild(const RefPtr<T>& child, int z, int tag) {
        adoptChild(child.get(), z, tag);
        return child.get();
    }
    // A plain pointer says nothing of who owns the child: hand over the owning pointer instead.
    void addChild(Node* child) = delete;
    void addChild(Node* child, int z) = delete;
    void addChild(Node* child, int z, int tag) = delete;
    /// Removes a child; with cleanup its actions and timers stop for good.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    /// Changes a child's z-order; it also moves to the end of its z-order's arrival order.
    void reorderChild(Node* child, int localZOrder);
    Node* getChildByTag(int tag) const;
    /// Children sorted in drawing order: z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // Geometry ------------------------------------------------------------------
    /// Node space to parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    /// The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // Actions -------------------------------------------------------------------
    /// Starts the action on this node (the action manager keeps it while it runs) and returns it.
    template <class T>
    requires std::derived_from<T, Action> T* runAction(const RefPtr<T>& action) {
        startAction(action.get());
        return action.get();
    }
    // As with addChild, only the owning pointer hands an action over.
    Action* runAction(Action* action) = delete;
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Timers --------------------------------------------------------------------
    using TimerCallback = std::function<void(float)>;
    /// Fires every `interval` seconds (0: every frame), first one interval after it starts; `repeat`
    /// extra fires after the first (kRepeatForever for ever); `delay` replaces the first interval.
    void schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(TimerCallback cb, float interval, const std::string& key);
    void schedule(TimerCallback cb, const std::string& key); // every frame
    void scheduleOnce(TimerCallback cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    /// Pauses or resumes this node's actions and timers.
    void pause();
    void resume();

    // Life cycle ----------------------------------------------------------------
    /// Called when the node joins a running scene; starts its timers and actions.
    virtual void onEnter();
    /// Called when an entering transition has finished.
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    /// Called when the node leaves a running scene; pauses its timers and actions.
    virtual void onExit();
    /// Stops actions and timers for good, here and below.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Drawing -------------------------------------------------------------------
    /// Draws the children with negative z-order, then this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    /// Draws this node alone; `toWorld` maps node space to world space.
    virtual void draw(Renderer& renderer, const AffineTransform& toWorld);

protected:
    Node();
    ~Node() override;

    /// Sorts children if needed.
    void sortChildren() const;

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1.f, m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_ignoreAnchor = false;
    uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;
    Color3B m_color;
    bool m_visible = true;
    int m_tag = INVALID_TAG;
    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;
    bool m_running = false;

private:
    void adoptChild(Node* child, int z, int tag);
    void startAction(Action* action);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    std::string m_className;
    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children; // each holds one reference
    mutable bool m_childrenDirty = false;
    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;
};

inline constexpr unsigned kRepeatForever = 0xfffffffeu;

} // namespace engine
