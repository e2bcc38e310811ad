// The director: owns the running scene, the frame loop, time, the window and design sizes, timers,
// actions and input dispatch.
#pragma once

#include "engine/action_manager.h"
#include "engine/layer.h"
#include "engine/scheduler.h"
#include "engine/touch.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

class Menu;
class Renderer;

enum class ResolutionPolicy { ExactFit };

class Director {
public:
    static Director* getInstance();
    /// Ends the running scene, clears timers, actions and input, and restores defaults (tests, shutdown).
    static void reset();

    // Scenes ------------------------------------------------------------------
    /// Makes `scene` the running scene at once (the first scene), or replaces like replaceScene.
    void runWithScene(RefPtr<Scene> scene);
    /// The new scene becomes the running scene at the start of the next frame.
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const { return m_running.get(); }
    /// A scene waiting to become the running one, if any.
    Scene* getNextScene() const { return m_next.get(); }
    /// Called by a transition that has ended: its incoming scene runs from now on, without entering again.
    void finishTransition(Scene* transition, Scene* incoming);
    /// Keeps a scene that has left (exited and cleaned up) until the start of the next frame, so that
    /// freeing its nodes and textures never lands in the frame that builds or first draws its successor.
    void releaseLater(RefPtr<Scene> scene);
    /// Whether `scene` has left and waits to be freed at the start of the next frame.
    bool isReleasing(const Scene* scene) const;

    // Time --------------------------------------------------------------------
    /// Advances one frame of dt seconds: queued work, pending scene change, input, timers and actions,
    /// then drawing.
    void mainLoop(float dt);
    /// Game time: the sum of frame times so far.
    double getTotalTime() const { return m_totalTime; }
    uint64_t getTotalFrames() const { return m_frames; }
    /// Where the engine thread's time went in the last frame, in milliseconds of the steady clock
    /// (benchmarks print it beside a frame they find long).
    struct FrameTimes {
        double release = 0; // the scenes that left in the frame before, freed
        double queued = 0;  // functions queued from other threads
        double scene = 0;   // a pending scene change applied (the old scene's exit, the new one's entry)
        double input = 0;
        double timers = 0; // scheduled callbacks (the game's buttons build scenes here)
        double actions = 0;
        double hooks = 0; // update hooks (audio clock, label rendering)
        double draw = 0;  // the draw hook: the scene's visit and the GL calls it makes
    };
    const FrameTimes& getLastFrameTimes() const { return m_lastFrame; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    /// The frame loop: the platform calls mainLoop only while it runs.
    void startAnimation() { m_animating = true; }
    void stopAnimation() { m_animating = false; }
    bool isAnimating() const { return m_animating; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Window ------------------------------------------------------------------
    /// The platform's frame size in pixels.
    void setFrameSize(Size s);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    bool hasDesignResolution() const { return m_designSize.width > 0; }
    /// The design size once set, else the frame size.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    /// View (pixels, y down) to scene space (design units, y up).
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& scenePoint) const;
    /// Design units to pixels in each direction.
    float getScaleX() const;
    float getScaleY() const;

    // Services ----------------------------------------------------------------
    Scheduler* getScheduler() { return &m_scheduler; }
    ActionManager* getActionManager() { return &m_actionManager; }
    void setRenderer(Renderer* r) { m_renderer = r; }
    Renderer* getRenderer() const { return m_renderer; }
    /// Draws the running scene through the renderer, if there is one (mainLoop calls it).
    using DrawHook = std::function<void(Scene*)>;
    void setDrawHook(DrawHook hook) { m_drawHook = std::move(hook); }
    /// Work that runs every frame after timers and actions (the audio engine's clock, skeletons).
    int addUpdateHook(std::function<void(float)> hook);
    void removeUpdateHook(int handle);
    /// Work that runs at the end of every reset(), for modules that keep state of their own (the texture
    /// cache). Kept across resets.
    void addResetHook(std::function<void()> hook);

    // Input -------------------------------------------------------------------
    /// Queue input for the next frame (the platform and tests use these). Locations in view space. Safe
    /// from any thread: the queue is locked, and only the engine's thread delivers it.
    void injectTouchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void injectTouchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void injectTouchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void injectTouchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    void injectBackKey();
    /// A mouse wheel turned by `notches` (positive away from the user) with the pointer at a view point.
    void injectMouseWheel(Vec2 viewLocation, float notches);
    /// Deliver queued input now (mainLoop does this after the pending scene change).
    void dispatchQueuedInput();

    void registerMenu(Menu* menu);
    void unregisterMenu(Menu* menu);

    /// Called whenever the running scene changes (the runner writes it to the trace).
    using SceneListener = std::function<void(Scene*)>;
    void setSceneListener(SceneListener l) { m_sceneListener = std::move(l); }

private:
    Director();
    enum class InputKind { Began, Moved, Ended, Cancelled, Back, Wheel };
    struct InputEvent {
        InputKind kind;
        std::vector<std::pair<int, Vec2>> touches;
        float notches = 0.f; // Wheel
    };
    void applyNextScene();
    void setRunning(RefPtr<Scene> scene, bool enter);
    // Input (input_dispatch.cpp).
    void queueInput(InputEvent ev);
    void dispatch(const InputEvent& ev);
    void dispatchWheel(const InputEvent& ev);
    void dispatchBackKey();
    void dispatchTouches(const InputEvent& ev);
    void releaseStaleClaim(int id);
    bool offerToMenus(Touch* t);
    void deliverToMenus(InputKind kind, const std::vector<std::pair<RefPtr<Menu>, Touch*>>& claimed);
    void deliverToLayers(InputKind kind, const std::vector<Touch*>& touches);
    std::vector<Layer*> inputLayers(bool forTouch) const;

    RefPtr<Scene> m_running;
    RefPtr<Scene> m_next;
    std::vector<RefPtr<Scene>> m_leaving; // see releaseLater
    uint64_t m_leavingSince = 0;          // the frame the last of them left in
    Scheduler m_scheduler;
    ActionManager m_actionManager;
    Renderer* m_renderer = nullptr;
    DrawHook m_drawHook;
    SceneListener m_sceneListener;

    FrameTimes m_lastFrame;
    double m_totalTime = 0.0;
    uint64_t m_frames = 0;
    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_displayStats = false;
    bool m_paused = false;
    Size m_frameSize{1024, 768};
    Size m_designSize;

    // Filled from any thread (a host's UI thread), drained by the engine's at the start of a frame.
    std::mutex m_inputMutex;
    std::vector<InputEvent> m_inputQueue;
    bool m_inputDropped = false;
    std::map<int, Touch> m_touches;
    std::map<int, Menu*> m_claimedBy; // touch id -> menu that owns it
    std::vector<Menu*> m_menus;
    std::vector<std::pair<int, std::function<void(float)>>> m_updateHooks;
    std::vector<std::function<void()>> m_resetHooks;
    int m_nextHook = 1;
};

} // namespace engine
