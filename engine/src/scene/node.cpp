// Node: transform, children in drawing order, and the node's share of the scheduler and action manager.
#include "engine/node.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Keeps a tree of reference-counted nodes: a parent retains its children, while a child's m_parent
// is a plain back pointer. Adding, removing, entering and leaving drive the life cycle callbacks
// down the tree, and m_running decides whether newly started timers and actions begin paused.
// Drawing and coordinate conversion both build on the cached node-to-parent transform. A change of
// child order just sets a dirty flag, and the sort waits until drawing or getChildren needs it.
// This counter breaks ties, so among children of equal z the latest added or reordered comes last.
uint64_t g_arrival = 0;
}

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::Node() = default;

// The scheduler and action manager hold this node as a target, so both are cleared first. Children
// may outlive the node through other owners, so their back pointer is cut before the reference is
// given up. No exit callbacks run here.
Node::~Node() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    for (Node* c : m_children) {
        c->m_parent = nullptr;
        c->release();
    }
}

std::string_view Node::getClassName() const {
    return m_className.empty() ? typeName() : std::string_view(m_className);
}

// Recurses upwards while the parent cascades, truncating at each level: 128 under a cascading
// parent displayed at 128 gives 128 * 128 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    if (m_parent && m_parent->m_cascadeOpacity)
        return uint8_t(m_opacity * m_parent->getDisplayedOpacity() / 255);
    return m_opacity;
}

// Tree -----------------------------------------------------------------------------------------------

void Node::adoptChild(Node* child, int z, int tag) {
    if (!child) {
        ENGINE_LOGE("node", "addChild: null child");
        return;
    }
    if (child->m_parent) {
        ENGINE_LOGE("node", "addChild: child already has a parent");
        return;
    }
    // The tree's own reference, given back in detachChild or the destructor.
    child->retain();
    child->m_tag = tag;
    insertChild(child, z);
    child->m_parent = this;
    // The child is listed and has its parent before its callbacks run, since they may walk the
    // tree. Under a node that is not running, they wait until that node enters.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->m_localZOrder = z;
    child->m_orderOfArrival = ++g_arrival;
    m_children.push_back(child);
    m_childrenDirty = true;
}

// `index` is where the child sat before the exit callbacks ran, so it serves as a hint and is
// checked again before the erase.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    RefPtr<Node> keep(child); // alive through its own exit callbacks
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the timers and actions stay registered, merely paused by onExit, so a child
    // that is added again carries on with them.
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    // The exit callbacks may have sorted or changed the children: find the child again.
    if (index >= m_children.size() || m_children[index] != child) {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end()) return; // already taken out (and released) by a callback
        index = size_t(it - m_children.begin());
    }
    m_children.erase(m_children.begin() + std::ptrdiff_t(index));
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, size_t(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Taking the last child spares the erase any shifting, and testing the list on each pass copes
    // with callbacks that add or remove children.
    while (!m_children.empty())
        detachChild(m_children.back(), m_children.size() - 1, cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so no member may be touched after this call.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->m_parent != this) return;
    child->m_localZOrder = z;
    // A new arrival number moves the child behind its equals even if z stays the same: of three
    // children at z 0, reordering the first to 0 makes it the last of them.
    child->m_orderOfArrival = ++g_arrival;
    m_childrenDirty = true;
}

void Node::setLocalZOrder(int z) {
    // Going through the parent marks its list for sorting. Without a parent the value lasts until
    // insertChild overwrites it with the z given there.
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children in their present order, so with duplicate tags the first one wins.
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

void Node::sortChildren() const {
    if (!m_childrenDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenDirty = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return m_children;
}

// Geometry -------------------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (m_transformDirty) {
        const double rad = double(m_rotation) * std::numbers::pi / 180.0;
        float cs = float(std::cos(rad)), sn = float(std::sin(rad));
        // Quarter turns exactly: a picture turned by 90 degrees stays on the screen's axes, and the
        // renderer can tell what it hides.
        if (const double q = double(m_rotation) / 90.0; std::abs(q) < 1e9 && q == std::floor(q)) {
            static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
            // The double modulo maps negative turns into 0..3: -90 degrees gives q = -1 and (-1 %
            // 4 + 4) % 4 = 3, the same entry as 270. The 1e9 bound above keeps the cast in range.
            const int k = int(((long long)q % 4 + 4) % 4);
            cs = kCos[k];
            sn = kSin[k];
        }
        // Rotation is clockwise, as in the game's numbers.
        AffineTransform t{m_scaleX * cs, -m_scaleX * sn, m_scaleY * sn, m_scaleY * cs, 0, 0};
        const Vec2 ap = getAnchorPointInPoints();
        Vec2 pos = m_position;
        // This cancels the anchor subtraction below for an unscaled, unrotated node, which puts
        // its origin at m_position; scale and rotation still pivot on the anchor.
        if (m_ignoreAnchor) pos += ap;
        // Makes the anchor land on pos: with scale 2, no rotation, anchor x 50 and pos.x 100, tx =
        // 100 - 2 * 50 = 0, and x 50 maps to 100.
        t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
        t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
        m_transform = t;
        m_transformDirty = false;
    }
    return m_transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Parents multiply from the left, so a point passes through the node's own transform first and
    // the root's last.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& p) const {
    return getWorldToNodeTransform().apply(p);
}
Vec2 Node::convertToWorldSpace(const Vec2& p) const {
    return getNodeToWorldTransform().apply(p);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const {
    return convertToNodeSpace(p) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const {
    return convertToWorldSpace(p + getAnchorPointInPoints());
}

// Actions --------------------------------------------------------------------------------------------

void Node::startAction(Action* action) {
    if (!action) return;
    // The last argument adds the action paused while the node is not running; onEnter resumes it.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
}

void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// Timers ---------------------------------------------------------------------------------------------

void Node::schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    // The node outlives its own callback, which may remove it from the scene (its last owner).
    auto guarded = [this, cb = std::move(cb)](float dt) {
        // At a count of zero nobody owns the node by reference, and taking and dropping a first
        // one would bring the count back to zero and destroy the node.
        RefPtr<Node> keep(getReferenceCount() > 0 ? this : nullptr);
        cb(dt);
    };
    Director::getInstance()->getScheduler()->schedule(std::move(guarded), this, interval, repeat, delay,
                                                      !m_running, key);
}
void Node::schedule(TimerCallback cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, kRepeatForever, 0.f, key);
}
void Node::schedule(TimerCallback cb, const std::string& key) {
    schedule(std::move(cb), 0.f, kRepeatForever, 0.f, key);
}
// The delay travels as the interval with a repeat of 0, so the callback runs a single time.
void Node::scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
    // A one-shot of delay 0 still waits for the next frame.
    schedule(std::move(cb), delay, 0, 0.f, key);
}
void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}
void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, "__update");
}
void Node::unscheduleUpdate() {
    unschedule("__update");
}
void Node::update(float) {}

void Node::pause() {
    Director::getInstance()->getScheduler()->pauseTarget(this);
    Director::getInstance()->getActionManager()->pauseTarget(this);
}

void Node::resume() {
    Director::getInstance()->getScheduler()->resumeTarget(this);
    Director::getInstance()->getActionManager()->resumeTarget(this);
}

// Life cycle -----------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before anything else, so that timers and actions started from the callbacks below are
    // not created paused.
    m_running = true;
    resume();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        if (c->m_parent == this && !c->m_running) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        c->onExitTransitionDidStart();
}

void Node::onExit() {
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    // Children leave before this node pauses, while it still counts as running.
    for (auto& c : kids)
        if (c->m_running) c->onExit();
    pause();
    m_running = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids(m_children.begin(), m_children.end());
    for (auto& c : kids)
        c->cleanup();
}

// Drawing --------------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!m_visible) return;
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    // The split below needs sorted children: with z values -1, 0 and 2, the child at -1 is visited
    // first, then this node draws, then 0 and 2 follow on top.
    sortChildren();
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < m_children.size(); ++i)
        m_children[i]->visit(renderer, world);
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace engine
