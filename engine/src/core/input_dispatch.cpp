// Input: the queue that any thread may fill (a host calls its touch and key entries from its UI thread)
// and the engine thread drains at the start of a frame, and delivery to menus and layers.
#include "engine/director.h"

#include "engine/log.h"
#include "engine/menu.h"

#include <algorithm>

namespace engine {

namespace {
// More input than this waiting for one frame is a host gone wrong, not a child's fingers: the rest of
// that frame's input is dropped (one line) instead of growing without bound.
constexpr size_t kMaxQueuedInput = 4096;

// Collects nodes in drawing order (children below zero, the node, the rest).
void collectInDrawingOrder(Node* n, std::vector<Node*>& out) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        collectInDrawingOrder(kids[i], out);
    out.push_back(n);
    for (; i < kids.size(); ++i)
        collectInDrawingOrder(kids[i], out);
}
} // namespace

// Queue --------------------------------------------------------------------------------------------------

void Director::queueInput(InputEvent ev) {
    std::lock_guard lock(m_inputMutex);
    if (m_inputQueue.size() >= kMaxQueuedInput) {
        if (!m_inputDropped)
            ENGINE_LOGW("input", "more than %zu input events in one frame; the rest dropped",
                        kMaxQueuedInput);
        m_inputDropped = true;
        return;
    }
    m_inputQueue.push_back(std::move(ev));
}

void Director::injectTouchesBegan(const std::vector<std::pair<int, Vec2>>& t) {
    queueInput({InputKind::Began, t});
}
void Director::injectTouchesMoved(const std::vector<std::pair<int, Vec2>>& t) {
    queueInput({InputKind::Moved, t});
}
void Director::injectTouchesEnded(const std::vector<std::pair<int, Vec2>>& t) {
    queueInput({InputKind::Ended, t});
}
void Director::injectTouchesCancelled(const std::vector<std::pair<int, Vec2>>& t) {
    queueInput({InputKind::Cancelled, t});
}
void Director::injectBackKey() {
    queueInput({InputKind::Back, {}});
}
void Director::injectMouseWheel(Vec2 viewLocation, float notches) {
    queueInput({InputKind::Wheel, {{0, viewLocation}}, notches});
}

void Director::dispatchQueuedInput() {
    std::vector<InputEvent> queue;
    {
        std::lock_guard lock(m_inputMutex);
        queue.swap(m_inputQueue);
        m_inputDropped = false;
    }
    for (const auto& ev : queue)
        dispatch(ev);
}

// Menus ------------------------------------------------------------------------------------------------

void Director::registerMenu(Menu* menu) {
    if (std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) m_menus.push_back(menu);
}

void Director::unregisterMenu(Menu* menu) {
    std::erase(m_menus, menu);
    // Its touches stay claimed, by no one: the layers never saw them begin.
    for (auto& [id, owner] : m_claimedBy)
        if (owner == menu) owner = nullptr;
}

// Delivery ---------------------------------------------------------------------------------------------

std::vector<Layer*> Director::inputLayers(bool forTouch) const {
    std::vector<Layer*> layers;
    if (!m_running) return layers;
    std::vector<Node*> order;
    collectInDrawingOrder(m_running.get(), order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* l = dynamic_cast<Layer*>(*it);
        if (!l || dynamic_cast<Menu*>(l)) continue;
        if (forTouch ? l->isTouchEnabled() : l->isKeypadEnabled()) layers.push_back(l);
    }
    return layers;
}

void Director::dispatch(const InputEvent& ev) {
    switch (ev.kind) {
    case InputKind::Wheel:
        dispatchWheel(ev);
        return;
    case InputKind::Back:
        dispatchBackKey();
        return;
    default:
        dispatchTouches(ev);
        return;
    }
}

void Director::dispatchWheel(const InputEvent& ev) {
    // Like a touch it goes to every layer whose touch is on, topmost first; no menu claims it.
    const Vec2 at = convertToGL(ev.touches.front().second);
    std::vector<RefPtr<Layer>> layers;
    for (Layer* l : inputLayers(true))
        layers.emplace_back(l);
    for (auto& l : layers)
        if (l->isRunning() && l->isTouchEnabled()) l->onMouseWheel(at, ev.notches);
}

void Director::dispatchBackKey() {
    std::vector<RefPtr<Layer>> layers;
    for (Layer* l : inputLayers(false))
        layers.emplace_back(l);
    for (auto& l : layers)
        if (l->isRunning() && l->isKeypadEnabled()) l->onKeyBackClicked();
}

void Director::releaseStaleClaim(int id) {
    // An id that begins again lost its end: the menu that held it lets go, or it would swallow this touch
    // and refuse every later one.
    auto c = m_claimedBy.find(id);
    if (c == m_claimedBy.end()) return;
    RefPtr<Menu> menu(c->second);
    m_claimedBy.erase(c);
    if (auto old = m_touches.find(id); menu && old != m_touches.end())
        menu->claimedTouchCancelled(&old->second);
}

bool Director::offerToMenus(Touch* t) {
    // Topmost menu first: the reverse of drawing order.
    std::vector<Node*> order;
    if (m_running) collectInDrawingOrder(m_running.get(), order);
    for (auto n = order.rbegin(); n != order.rend(); ++n) {
        auto* menu = dynamic_cast<Menu*>(*n);
        if (!menu || std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) continue;
        if (menu->claimTouchBegan(t)) {
            m_claimedBy[t->getId()] = menu;
            return true;
        }
    }
    return false;
}

void Director::dispatchTouches(const InputEvent& ev) {
    std::vector<Touch*> free; // touches that no menu claimed
    std::vector<std::pair<RefPtr<Menu>, Touch*>> claimed;
    for (const auto& [id, loc] : ev.touches) {
        if (ev.kind == InputKind::Began) {
            releaseStaleClaim(id);
            m_touches.erase(id);
            m_touches.emplace(id, Touch(id, loc));
        }
        auto it = m_touches.find(id);
        if (it == m_touches.end()) continue; // moved or ended without a began
        Touch* t = &it->second;
        if (ev.kind == InputKind::Began) {
            if (!offerToMenus(t)) free.push_back(t);
            continue;
        }
        t->moveTo(loc);
        if (auto c = m_claimedBy.find(id); c != m_claimedBy.end()) {
            if (c->second) claimed.emplace_back(RefPtr<Menu>(c->second), t);
        } else {
            free.push_back(t);
        }
    }
    deliverToMenus(ev.kind, claimed);
    if (!free.empty()) deliverToLayers(ev.kind, free);
    if (ev.kind == InputKind::Ended || ev.kind == InputKind::Cancelled) {
        for (const auto& [id, loc] : ev.touches) {
            m_touches.erase(id);
            m_claimedBy.erase(id);
        }
    }
}

void Director::deliverToMenus(InputKind kind, const std::vector<std::pair<RefPtr<Menu>, Touch*>>& claimed) {
    // A menu that claimed a touch hears where it goes and how it ends; it claimed it as it began.
    using Handler = void (Menu::*)(Touch*);
    const Handler handler = kind == InputKind::Moved       ? &Menu::claimedTouchMoved
                            : kind == InputKind::Ended     ? &Menu::claimedTouchEnded
                            : kind == InputKind::Cancelled ? &Menu::claimedTouchCancelled
                                                           : nullptr;
    if (!handler) return;
    for (auto& [menu, t] : claimed)
        ((*menu).*handler)(t);
}

void Director::deliverToLayers(InputKind kind, const std::vector<Touch*>& touches) {
    using Handler = void (Layer::*)(const std::vector<Touch*>&);
    const Handler handler = kind == InputKind::Began       ? &Layer::onTouchesBegan
                            : kind == InputKind::Moved     ? &Layer::onTouchesMoved
                            : kind == InputKind::Ended     ? &Layer::onTouchesEnded
                            : kind == InputKind::Cancelled ? &Layer::onTouchesCancelled
                                                           : nullptr;
    if (!handler) return;
    std::vector<RefPtr<Layer>> layers;
    for (Layer* l : inputLayers(true))
        layers.emplace_back(l);
    for (auto& l : layers) {
        // A layer may switch touch off (or leave the scene) in an earlier layer's handler.
        if (l->isRunning() && l->isTouchEnabled()) ((*l).*handler)(touches);
    }
}

} // namespace engine
