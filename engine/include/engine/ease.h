// Eases: wrap a timed action and reshape its progress with the classic curves (back overshoot 1.70158).
#pragma once

#include "engine/action.h"

namespace engine {

namespace easing {
// Back curves leave the 0..1 range: with s = 1.70158 the classic t\*t\*((s + 1)\*t - s) gives
// about -0.088 at t = 0.5, so a wrapped action must cope with progress below 0 or above 1.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// Bounce curves stay within 0..1 but run backwards between bounces, so progress is not monotonic.
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);
} // namespace easing

// Being an ActionInterval itself, an ease fits wherever a timed action does, even inside another
// ease.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    bool initWithAction(RefPtr<ActionInterval> action);
    virtual float ease(float t) const = 0;
    // Owning reference; getInnerAction() hands out a plain pointer that does not extend its life.
    RefPtr<ActionInterval> m_inner;
};

// Declares only: every name needs its own create, clone, reverse and ease definitions. The class's
// closing semicolon is included, so uses take none.
#define ENGINE_DECLARE_EASE(Name)                                                                            \
    class Name : public ActionEase {                                                                         \
    public:                                                                                                  \
        [[nodiscard]] static RefPtr<Name> create(RefPtr<ActionInterval> action);                             \
        RefPtr<Action> clone() const override;                                                               \
        RefPtr<Action> reverse() const override;                                                             \
                                                                                                             \
    protected:                                                                                               \
        float ease(float t) const override;                                                                  \
    };

ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)

#undef ENGINE_DECLARE_EASE

} // namespace engine
