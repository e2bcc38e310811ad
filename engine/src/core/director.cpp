// The director: frame loop on a virtual clock, scene changes, and input dispatch.
#include "engine/director.h"

#include "engine/log.h"
#include "engine/menu.h"
#include "engine/trace.h"
#include "engine/transition_scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* d = new Director();
    return d;
}

Director::Director() = default;

void Director::reset() {
    Director* d = getInstance();
    if (d->m_running) {
        RefPtr<Scene> old = std::move(d->m_running);
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    d->m_next.reset();
    d->m_scheduler.clear();
    d->m_actionManager.clear();
    d->m_inputQueue.clear();
    d->m_touches.clear();
    d->m_claimedBy.clear();
    d->m_menus.clear();
    d->m_totalTime = 0.0;
    d->m_frames = 0;
    d->m_animationInterval = 1.0 / 60.0;
    d->m_animating = true;
    d->m_paused = false;
    d->m_displayStats = false;
    d->m_frameSize = {1024, 768};
    d->m_designSize = {};
    d->m_drawHook = nullptr;
    d->m_sceneListener = nullptr;
    d->m_updateHooks.clear();
    for (auto& hook : d->m_resetHooks)
        hook();
}

void Director::addResetHook(std::function<void()> hook) {
    m_resetHooks.push_back(std::move(hook));
}

// Scenes ---------------------------------------------------------------------------------------------

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (m_running) {
        replaceScene(std::move(scene));
        return;
    }
    setRunning(std::move(scene), true);
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (scene == m_running) {
        // Entering a scene that already runs would start its timers and actions a second time.
        ENGINE_LOGW("director", "replaceScene: that scene is already running");
        m_next.reset();
        return;
    }
    m_next = std::move(scene);
}

void Director::setRunning(RefPtr<Scene> scene, bool enter) {
    RefPtr<Scene> old = std::move(m_running);
    m_running = std::move(scene);
    // A transition takes over the old scene itself, so it is not ended here.
    auto* trans = dynamic_cast<TransitionScene*>(m_running.get());
    const bool handedOver = trans && trans->getOutScene() == old.get();
    if (old && !handedOver && old.get() != m_running.get()) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    if (enter && m_running) {
        m_running->onEnter();
        if (!trans) m_running->onEnterTransitionDidFinish();
    }
    if (m_sceneListener) m_sceneListener(m_running.get());
    if (Trace::isOpen() && m_running) {
        std::string name;
        if (trans) {
            name = std::string(trans->getClassName());
        } else if (Layer* l = m_running->getMainLayer()) {
            name = std::string(l->getClassName());
        } else {
            name = std::string(m_running->getClassName());
        }
        Trace::record("scene", {{"name", name}});
    }
}

void Director::applyNextScene() {
    if (!m_next) return;
    RefPtr<Scene> next = std::move(m_next);
    m_next.reset();
    if (auto* trans = dynamic_cast<TransitionScene*>(next.get())) trans->m_out = m_running;
    setRunning(std::move(next), true);
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    if (m_running.get() != transition || !incoming) return;
    RefPtr<Scene> keepTransition = m_running;
    RefPtr<Scene> in(incoming);
    m_running = in; // already entered by the transition
    in->onEnterTransitionDidFinish();
    keepTransition->onExit();
    keepTransition->cleanup();
    if (m_sceneListener) m_sceneListener(m_running.get());
    if (Trace::isOpen()) {
        Layer* l = in->getMainLayer();
        Trace::record("scene", {{"name", std::string(l ? l->getClassName() : in->getClassName())}});
    }
}

// Time -----------------------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    ++m_frames;
    m_totalTime += dt;
    m_scheduler.runQueuedFunctions();
    applyNextScene();
    dispatchQueuedInput();
    if (!m_paused) {
        m_scheduler.update(dt);
        m_actionManager.update(dt);
        // A copy: a hook may add or remove hooks (a service that starts on first use, say).
        auto hooks = m_updateHooks;
        for (auto& [h, hook] : hooks)
            hook(dt);
    }
    if (m_drawHook && m_running) m_drawHook(m_running.get());
}

int Director::addUpdateHook(std::function<void(float)> hook) {
    int h = m_nextHook++;
    m_updateHooks.emplace_back(h, std::move(hook));
    return h;
}

void Director::removeUpdateHook(int handle) {
    std::erase_if(m_updateHooks, [&](auto& p) { return p.first == handle; });
}

void Director::pause() {
    m_paused = true;
}
void Director::resume() {
    m_paused = false;
}

// Window ---------------------------------------------------------------------------------------------

void Director::setFrameSize(Size s) {
    m_frameSize = s;
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    m_designSize = {w, h};
}

Size Director::getWinSize() const {
    return hasDesignResolution() ? m_designSize : m_frameSize;
}

float Director::getScaleX() const {
    Size win = getWinSize();
    return win.width > 0 ? m_frameSize.width / win.width : 1.f;
}

float Director::getScaleY() const {
    Size win = getWinSize();
    return win.height > 0 ? m_frameSize.height / win.height : 1.f;
}

Vec2 Director::convertToGL(const Vec2& v) const {
    return {v.x / getScaleX(), (m_frameSize.height - v.y) / getScaleY()};
}

Vec2 Director::convertToUI(const Vec2& p) const {
    return {p.x * getScaleX(), m_frameSize.height - p.y * getScaleY()};
}

// Input ----------------------------------------------------------------------------------------------

void Director::injectTouchesBegan(const std::vector<std::pair<int, Vec2>>& t) {
    m_inputQueue.push_back({InputKind::Began, t});
}
void Director::injectTouchesMoved(const std::vector<std::pair<int, Vec2>>& t) {
    m_inputQueue.push_back({InputKind::Moved, t});
}
void Director::injectTouchesEnded(const std::vector<std::pair<int, Vec2>>& t) {
    m_inputQueue.push_back({InputKind::Ended, t});
}
void Director::injectTouchesCancelled(const std::vector<std::pair<int, Vec2>>& t) {
    m_inputQueue.push_back({InputKind::Cancelled, t});
}
void Director::injectBackKey() {
    m_inputQueue.push_back({InputKind::Back, {}});
}
void Director::injectMouseWheel(Vec2 viewLocation, float notches) {
    m_inputQueue.push_back({InputKind::Wheel, {{0, viewLocation}}, notches});
}

void Director::dispatchQueuedInput() {
    auto queue = std::move(m_inputQueue);
    m_inputQueue.clear();
    for (const auto& ev : queue)
        dispatch(ev);
}

void Director::registerMenu(Menu* menu) {
    if (std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) m_menus.push_back(menu);
}

void Director::unregisterMenu(Menu* menu) {
    std::erase(m_menus, menu);
    // Its touches stay claimed, by no one: the layers never saw them begin.
    for (auto& [id, owner] : m_claimedBy)
        if (owner == menu) owner = nullptr;
}

namespace {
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
    if (ev.kind == InputKind::Wheel) {
        // Like a touch it goes to every layer whose touch is on, topmost first; no menu claims it.
        const Vec2 at = convertToGL(ev.touches.front().second);
        std::vector<RefPtr<Layer>> layers;
        for (Layer* l : inputLayers(true))
            layers.emplace_back(l);
        for (auto& l : layers)
            if (l->isRunning() && l->isTouchEnabled()) l->onMouseWheel(at, ev.notches);
        return;
    }
    if (ev.kind == InputKind::Back) {
        std::vector<RefPtr<Layer>> layers;
        for (Layer* l : inputLayers(false))
            layers.emplace_back(l);
        for (auto& l : layers)
            if (l->isRunning() && l->isKeypadEnabled()) l->onKeyBackClicked();
        return;
    }

    std::vector<Touch*> free; // touches that no menu claimed
    std::vector<std::pair<RefPtr<Menu>, Touch*>> claimed;
    for (const auto& [id, loc] : ev.touches) {
        if (ev.kind == InputKind::Began) {
            // An id that begins again lost its end: the menu that held it lets go, or it would
            // swallow this touch and refuse every later one.
            if (auto c = m_claimedBy.find(id); c != m_claimedBy.end()) {
                RefPtr<Menu> menu(c->second);
                m_claimedBy.erase(c);
                if (auto old = m_touches.find(id); menu && old != m_touches.end())
                    menu->claimedTouchCancelled(&old->second);
            }
            m_touches.erase(id);
            m_touches.emplace(id, Touch(id, loc));
        }
        auto it = m_touches.find(id);
        if (it == m_touches.end()) continue; // moved or ended without a began
        Touch* t = &it->second;
        if (ev.kind != InputKind::Began) t->moveTo(loc);

        if (ev.kind == InputKind::Began) {
            // Topmost menu first: the reverse of drawing order.
            std::vector<Node*> order;
            if (m_running) collectInDrawingOrder(m_running.get(), order);
            for (auto n = order.rbegin(); n != order.rend(); ++n) {
                auto* menu = dynamic_cast<Menu*>(*n);
                if (!menu || std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) continue;
                if (menu->claimTouchBegan(t)) {
                    m_claimedBy[id] = menu;
                    break;
                }
            }
            if (m_claimedBy.count(id) == 0) free.push_back(t);
        } else {
            auto c = m_claimedBy.find(id);
            if (c != m_claimedBy.end()) {
                if (c->second) claimed.emplace_back(RefPtr<Menu>(c->second), t);
            } else {
                free.push_back(t);
            }
        }
    }

    for (auto& [menu, t] : claimed) {
        switch (ev.kind) {
        case InputKind::Moved:
            menu->claimedTouchMoved(t);
            break;
        case InputKind::Ended:
            menu->claimedTouchEnded(t);
            break;
        case InputKind::Cancelled:
            menu->claimedTouchCancelled(t);
            break;
        default:
            break;
        }
    }

    if (!free.empty()) {
        std::vector<RefPtr<Layer>> layers;
        for (Layer* l : inputLayers(true))
            layers.emplace_back(l);
        for (auto& l : layers) {
            // A layer may switch touch off (or leave the scene) in an earlier layer's handler.
            if (!l->isRunning() || !l->isTouchEnabled()) continue;
            switch (ev.kind) {
            case InputKind::Began:
                l->onTouchesBegan(free);
                break;
            case InputKind::Moved:
                l->onTouchesMoved(free);
                break;
            case InputKind::Ended:
                l->onTouchesEnded(free);
                break;
            case InputKind::Cancelled:
                l->onTouchesCancelled(free);
                break;
            default:
                break;
            }
        }
    }

    if (ev.kind == InputKind::Ended || ev.kind == InputKind::Cancelled) {
        for (const auto& [id, loc] : ev.touches) {
            m_touches.erase(id);
            m_claimedBy.erase(id);
        }
    }
}

} // namespace engine
