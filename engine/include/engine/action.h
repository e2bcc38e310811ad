// Actions: things a node does over time. The classic model: startWithTarget, step(dt), update(t) with
// t in [0, 1], stop, isDone, clone, reverse.
#pragma once

#include "engine/ref.h"
#include "engine/types.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Only pointers to Node appear here, so the declaration is enough and the node header stays out.
class Node;

// Base of all actions, which are reference counted and handed around as RefPtr. It holds what
// every action shares: the target and a tag to find it by.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual RefPtr<Action> clone() const = 0;
    // Not pure, unlike clone: RotateTo, FadeTo, Show, Hide, Place and Animate declare no reverse
    // of their own and get this one.
    virtual RefPtr<Action> reverse() const;

    virtual void startWithTarget(Node* target);
    /// Called once when the action ends or is stopped; the target is forgotten afterwards.
    virtual void stop();
    // Done at once unless a subclass says otherwise, so an action that takes time has to override
    // this.
    virtual bool isDone() const { return true; }
    /// Advances by dt seconds.
    virtual void step(float dt);
    /// Applies progress t in [0, 1].
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    // A plain pointer that holds no reference: the action does not keep its node alive.
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
};

/// An action with a duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    // Changes this field alone. The end times a Sequence keeps in m_ends are not worked out again,
    // so set a member's duration before composing it.
    void setDuration(float d) { m_duration = d; }

protected:
    float m_duration = 0.f;
};

/// A timed action: progress is elapsed time over duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return m_elapsed; }

protected:
    // A double, because many small dt are added up and a float would lose more to rounding.
    // getElapsed narrows it for the caller.
    double m_elapsed = 0.0;
    bool m_firstTick = true;
};

/// An action that happens at once, when it is reached.
class ActionInstant : public FiniteTimeAction {
public:
    // Of the calls made while running, the instants below override update alone; step and the done
    // flag are handled here.
    void step(float dt) override;
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;

protected:
    // A flag and not elapsed time decides, because an instant's duration is 0 by default. It
    // starts false, where the base class would answer true before the action had run.
    bool m_done = false;
};

// Composition -----------------------------------------------------------------------------------------

/// Runs its members one after another. A member is stopped as soon as its slot has passed; the last one
/// that ran is stopped when the sequence ends or is stopped.
class Sequence : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    // Takes the members as separate arguments, in running order. Each must own a FiniteTimeAction,
    // so a RepeatForever, which has no duration, is refused when compiling.
    template <class... A>
    requires(OwningPtrTo<A, FiniteTimeAction>&&...)
        [[nodiscard]] static RefPtr<Sequence> create(const A&... a) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(a)...});
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

private:
    // `now` is a double like m_elapsed and m_ends, so times can be compared with the slot ends
    // without going through the float progress.
    void updateAt(double now, bool atEnd);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    // Runs parallel to m_actions. Members of 0.5, 0 and 1 seconds end at 0.5, 0.5 and 1.5: an
    // instant's slot has no length, so one step can pass several slots.
    std::vector<double> m_ends; // end time of each slot
    // -1 until a member has started, which is why m_currentStopped begins as true: there is
    // nothing to stop yet.
    int m_current = -1;         // member started last
    bool m_currentStopped = true;
};

/// Runs its members side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    requires(OwningPtrTo<A, FiniteTimeAction>&&...) [[nodiscard]] static RefPtr<Spawn> create(const A&... a) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(a)...});
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    // One flag for each entry of m_actions, because members end at different times. With members
    // of 1 and 2 seconds the spawn lasts 2, and at t = 0.5 the first is at its end while the
    // second is halfway.
    std::vector<bool> m_finished;
};

/// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

private:
    // One inner action is held, not a copy for each run, so its startWithTarget has to clear
    // whatever the run before left behind.
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1;
    unsigned m_total = 0; // finished runs
    bool m_innerRunning = false;
};

/// Runs a timed action again and again, never ending.
class RepeatForever : public Action {
public:
    // Wants an ActionInterval: a Sequence, Spawn or Repeat fits, but a bare instant, which takes
    // no time, does not compile.
    [[nodiscard]] static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Nothing but a stop ends it. It derives from Action directly and has no duration, so it
    // cannot be a member of a Sequence, Spawn or Repeat.
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> m_inner;
};

// Intervals -------------------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<DelayTime> create(float d);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    // Nothing to apply: the inherited step and isDone let the time pass.
    void update(float) override {}
};

class MoveBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<MoveBy> create(float d, const Vec2& delta);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // m_start depends on the target, so it cannot come from create and belongs to startWithTarget.
    Vec2 m_delta, m_start;
};

// Has no update of its own and moves through MoveBy's, which cannot see m_to. startWithTarget
// therefore has to turn the goal into m_delta: from 100 to 300 the delta is 200.
class MoveTo : public MoveBy {
public:
    [[nodiscard]] static RefPtr<MoveTo> create(float d, const Vec2& to);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

private:
    // Kept beside m_delta because the delta fits one start position only, while a clone must reach
    // the same goal from anywhere.
    Vec2 m_to;
};

class ScaleTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<ScaleTo> create(float d, float s);
    [[nodiscard]] static RefPtr<ScaleTo> create(float d, float sx, float sy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1.f, m_endY = 1.f, m_startX = 1.f, m_startY = 1.f;
};

// Scales by a factor but runs through ScaleTo's update, which knows only start and end.
// startWithTarget has to work out the end: a node at scale 2 with a factor of 1.5 ends at 3.
class ScaleBy : public ScaleTo {
public:
    [[nodiscard]] static RefPtr<ScaleBy> create(float d, float s);
    [[nodiscard]] static RefPtr<ScaleBy> create(float d, float sx, float sy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

private:
    // Factors and not amounts, so 1 leaves the scale as it is.
    float m_byX = 1.f, m_byY = 1.f;
};

// Turns by the full angle given, so 720 means two turns, where RotateTo takes the short way.
class RotateBy : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateBy> create(float d, float degrees);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_by = 0.f, m_start = 0.f;
};

/// Rotates the short way round to an angle.
class RotateTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateTo> create(float d, float degrees);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // m_diff is the signed turn from m_start: from 350 to 10 degrees the short way is +20, not
    // -340.
    float m_to = 0.f, m_start = 0.f, m_diff = 0.f;
};

class FadeTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<FadeTo> create(float d, uint8_t opacity);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Keep the arithmetic between these wider than a byte: 0 - 255 is -255 as an int, but put back
    // into a uint8_t it wraps to 1.
    uint8_t m_to = 255, m_from = 255;
};

// A FadeTo with a fixed end, so create takes only the duration and no field or update is added.
// The fixed end also allows a reverse, which FadeTo does not declare.
class FadeOut : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeOut> create(float d);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
};

class FadeIn : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeIn> create(float d);
    // Overridden so that a copy stays a FadeIn and keeps its reverse.
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
};

// Instants --------------------------------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

private:
    // Lives as long as the action, with whatever it captured. Capturing a RefPtr to the node that
    // holds the action makes a cycle that keeps both alive.
    std::function<void()> m_fn;
};

/// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void update(float t) override;

private:
    // Gets the node at the call, so it need not capture one, and a clone run on another node acts
    // on that node.
    std::function<void(Node*)> m_fn;
};

class Show : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;
};

// Sets the position at once, with no start to remember; MoveTo is the timed counterpart.
class Place : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Place> create(const Vec2& p);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    Vec2 m_pos;
};

// Frame animation -------------------------------------------------------------------------------------

/// One frame: an image by file name, or a texture object (which the render module understands).
struct AnimationFrame {
    std::string imageName;
    // A plain Ref keeps the render module out of this header, so whoever shows the frame has to
    // cast it to the texture type.
    RefPtr<Ref> texture;
};

/// A node that can show an animation frame (sprites do).
class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    // FrameDisplay is not a Node, so Animate has to cast its target across to this interface,
    // which can fail for nodes that show no frames.
    virtual void showAnimationFrame(const AnimationFrame& frame) = 0;
};

/// Frames at a fixed delay.
class Animation : public Ref {
public:
    [[nodiscard]] static RefPtr<Animation> create(std::vector<AnimationFrame> frames, float delayPerUnit,
                                                  unsigned loops = 1);
    /// Frames from image files.
    [[nodiscard]] static RefPtr<Animation> createWithImages(const std::vector<std::string>& files,
                                                            float delayPerUnit, unsigned loops = 1);
    // Borrowed from the animation: hold a RefPtr to it while using the list.
    const std::vector<AnimationFrame>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    unsigned getLoops() const { return m_loops; }
    void setRestoreOriginalFrame(bool r) { m_restore = r; }
    bool getRestoreOriginalFrame() const { return m_restore; }
    // Covers all loops: 4 frames of 0.1 s played 2 times last 0.8 s. No frames or 0 loops give 0.
    float getDuration() const {
        return m_delay * static_cast<float>(m_frames.size()) * static_cast<float>(m_loops);
    }

private:
    Animation() = default;
    std::vector<AnimationFrame> m_frames;
    float m_delay = 0.f;
    unsigned m_loops = 1;
    bool m_restore = false;
};

/// Plays an Animation on a node that is a FrameDisplay.
class Animate : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Animate> create(RefPtr<Animation> animation);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation.get(); }

private:
    // Shared and not copied. An Animation keeps no playing state, so several Animates can use one
    // at the same time, each with its own m_shown.
    RefPtr<Animation> m_animation;
    // Index of the frame on show. -1 matches no index, so frame 0 counts as a change at the start.
    int m_shown = -1;
};

} // namespace engine
