// The director: frame loop on a virtual clock and scene changes (input dispatch: input_dispatch.cpp).
#include "engine/director.h"

#include "engine/log.h"
#include "engine/menu.h"
#include "engine/trace.h"
#include "engine/transition_scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace engine {

// Drives the program one frame at a time and owns the running scene. mainLoop() frees scenes that
// have left, runs queued functions, applies a pending scene, dispatches input, then steps timers,
// actions and hooks unless paused, and draws. replaceScene() only stores its scene in m_next;
// applyNextScene() passes it to setRunning() in the next frame's turn. Scenes that end wait in
// m_leaving until a later frame, so code of theirs that is still on the call stack does not lose
// its object.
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
    std::vector<RefPtr<Scene>> leaving;
    leaving.swap(d->m_leaving);
    leaving.clear();
    d->m_scheduler.clear();
    d->m_actionManager.clear();
    {
        // Other threads may be adding input at this moment, so the queue is emptied under its
        // lock.
        std::lock_guard lock(d->m_inputMutex);
        d->m_inputQueue.clear();
    }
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
    // m_nextHook is not rewound, so a handle from before the reset cannot remove a hook added
    // after it.
    d->m_updateHooks.clear();
    // Run last, when the director is back at its defaults. The list itself is kept, so the same
    // hooks run at every reset.
    for (auto& hook : d->m_resetHooks)
        hook();
}

void Director::addResetHook(std::function<void()> hook) {
    m_resetHooks.push_back(std::move(hook));
}

// Scenes ---------------------------------------------------------------------------------------------

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    // Only the first scene is entered at once; a later one waits for its turn in the frame like
    // any replacement.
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
        // The latest request wins: asking for the running scene also cancels a change still
        // pending.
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
        releaseLater(std::move(old));
    }
    if (enter && m_running) {
        m_running->onEnter();
        // A plain scene has finished entering at once. Under a transition the incoming scene gets
        // this call from finishTransition().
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
    // Emptied before any scene code runs, so a replaceScene() made from onEnter() is kept for the
    // next frame.
    m_next.reset();
    // Must come before setRunning(), which compares the transition's outgoing scene with the
    // running one to decide whether to end it.
    if (auto* trans = dynamic_cast<TransitionScene*>(next.get())) trans->m_out = m_running;
    setRunning(std::move(next), true);
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    // A transition that is no longer the running scene has been replaced, and its late finish must
    // not bring its incoming scene back.
    if (m_running.get() != transition || !incoming) return;
    RefPtr<Scene> keepTransition = m_running;
    RefPtr<Scene> in(incoming);
    m_running = in; // already entered by the transition
    in->onEnterTransitionDidFinish();
    keepTransition->onExit();
    keepTransition->cleanup();
    releaseLater(std::move(keepTransition));
    if (m_sceneListener) m_sceneListener(m_running.get());
    if (Trace::isOpen()) {
        Layer* l = in->getMainLayer();
        Trace::record("scene", {{"name", std::string(l ? l->getClassName() : in->getClassName())}});
    }
}

void Director::releaseLater(RefPtr<Scene> scene) {
    if (!scene) return;
    m_leaving.push_back(std::move(scene));
    // One stamp serves the whole list, because mainLoop() empties it of older scenes at the start
    // of each frame. A scene that leaves in frame 10 is let go in frame 11.
    m_leavingSince = m_frames;
}

bool Director::isReleasing(const Scene* scene) const {
    return std::any_of(m_leaving.begin(), m_leaving.end(),
                       [scene](const auto& s) { return s.get() == scene; });
}

// Time -----------------------------------------------------------------------------------------------

namespace {
// Milliseconds since `mark`, which moves on to now.
double lap(std::chrono::steady_clock::time_point& mark) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}
} // namespace

void Director::mainLoop(float dt) {
    // Counted before any work: an action added between frames bears the old number and steps in
    // this frame, while one added by this frame's input bears the new number and waits for the
    // next.
    ++m_frames;
    m_totalTime += dt;
    FrameTimes times;
    auto mark = std::chrono::steady_clock::now();
    if (!m_leaving.empty() && m_leavingSince < m_frames) {
        // Freed from a copy: a destructor that hands on a scene of its own must not grow the list freed.
        std::vector<RefPtr<Scene>> leaving;
        leaving.swap(m_leaving);
        leaving.clear();
    }
    times.release = lap(mark);
    // Before applyNextScene(), so a scene change asked for by a queued function happens in this
    // same frame; input follows and reaches the new scene.
    m_scheduler.runQueuedFunctions();
    times.queued = lap(mark);
    applyNextScene();
    times.scene = lap(mark);
    dispatchQueuedInput();
    times.input = lap(mark);
    // A pause holds back timers, actions and hooks only; queued functions, scene changes, input
    // and drawing go on.
    if (!m_paused) {
        m_scheduler.update(dt);
        times.timers = lap(mark);
        m_actionManager.update(dt);
        times.actions = lap(mark);
        // A copy: a hook may add or remove hooks (a service that starts on first use, say).
        auto hooks = m_updateHooks;
        // A hook removed by an earlier one still runs in this frame, and one added now starts in
        // the next.
        for (auto& [h, hook] : hooks)
            hook(dt);
        times.hooks = lap(mark);
    }
    if (m_drawHook && m_running) m_drawHook(m_running.get());
    times.draw = lap(mark);
    m_lastFrame = times;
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
    // Read once per frame: set by an input handler it holds back this frame's timers, set by a
    // timer it takes effect in the next frame.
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
    // With a frame 2048 wide and a design width of 1024 the factor is 2. An empty width gives 1
    // instead of a division by zero.
    return win.width > 0 ? m_frameSize.width / win.width : 1.f;
}

float Director::getScaleY() const {
    Size win = getWinSize();
    return win.height > 0 ? m_frameSize.height / win.height : 1.f;
}

Vec2 Director::convertToGL(const Vec2& v) const {
    // View coordinates run down from the top, GL ones up from the bottom. With a 2048x1536 frame
    // and a 1024x768 design, (200, 136) becomes (200 / 2, (1536 - 136) / 2) = (100, 700);
    // convertToUI() turns that back.
    return {v.x / getScaleX(), (m_frameSize.height - v.y) / getScaleY()};
}

Vec2 Director::convertToUI(const Vec2& p) const {
    return {p.x * getScaleX(), m_frameSize.height - p.y * getScaleY()};
}

} // namespace engine
