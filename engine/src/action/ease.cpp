// Eases with the classic curves.
#include "engine/ease.h"

namespace engine {

namespace easing {
namespace {
// Sets how far the back curves swing past their ends; this value gives about 10 percent.
constexpr float kBackOvershoot = 1.70158f;
}

// Dips below zero before it rises: at t = 0.42 the result is about -0.1, and it turns positive
// near t = 0.63.
float backIn(float t) {
    return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
}

float backOut(float t) {
    // Shifted to run from -1 to 0, which makes this backIn mirrored, 1 - backIn(1 - t), with its
    // peak of about 1.1 near t = 0.58.
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

float backInOut(float t) {
    // Each half is scaled down by 2, so the constant is enlarged to keep the swing near 10
    // percent. Both halves meet at 0.5.
    const float s = kBackOvershoot * 1.525f;
    t *= 2.f;
    if (t < 1.f) return (t * t * ((s + 1.f) * t - s)) / 2.f;
    t -= 2.f;
    return (t * t * ((s + 1.f) * t + s)) / 2.f + 1.f;
}

// Four parabolas of the same steepness, 2.75 squared. The first reaches 1 at t = 1 / 2.75, and the
// others dip to 0.75, 0.9375 and 0.984375. For example, t = 0.5 gives 0.765625.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) {
    return 1.f - bounceOut(1.f - t);
}

float bounceInOut(float t) {
    if (t < 0.5f) return (1.f - bounceOut(1.f - t * 2.f)) * 0.5f;
    return bounceOut(t * 2.f - 1.f) * 0.5f + 0.5f;
}
} // namespace easing

bool ActionEase::initWithAction(RefPtr<ActionInterval> action) {
    if (!action) return false;
    // The duration is read before the pointer is moved away on the next line.
    initWithDuration(action->getDuration());
    m_inner = std::move(action);
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started but never stepped: the ease keeps the clock and passes on only
    // reshaped progress.
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// Between the ends a back curve may pass values outside 0 to 1. A MoveBy of 100 under EaseBackIn
// stands near -10 at t = 0.42.
void ActionEase::update(float t) {
    // The ends are exact whatever the curve's rounding.
    m_inner->update(t >= 1.f ? 1.f : (t <= 0.f ? 0.f : ease(t)));
}

// Reversing swaps the curve as well as the inner action. To retrace the path, the reversed curve
// must be 1 - f(1 - t), which turns an In curve into its Out partner.
#define ENGINE_DEFINE_EASE(Name, fn, Reverse)                                                                \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> action) {                                               \
        if (!action) return nullptr;                                                                         \
        RefPtr<Name> e(new Name());                                                                          \
        e->initWithAction(action);                                                                           \
        return e;                                                                                            \
    }                                                                                                        \
    RefPtr<Action> Name::clone() const {                                                                     \
        return create(staticRefCast<ActionInterval>(m_inner->clone()));                                      \
    }                                                                                                        \
    RefPtr<Action> Name::reverse() const {                                                                   \
        return Reverse::create(staticRefCast<ActionInterval>(m_inner->reverse()));                           \
    }                                                                                                        \
    float Name::ease(float t) const {                                                                        \
        return easing::fn(t);                                                                                \
    }

// The third argument names that partner; the InOut curves are symmetric and name themselves.
ENGINE_DEFINE_EASE(EaseBackIn, backIn, EaseBackOut)
ENGINE_DEFINE_EASE(EaseBackOut, backOut, EaseBackIn)
ENGINE_DEFINE_EASE(EaseBackInOut, backInOut, EaseBackInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, bounceIn, EaseBounceOut)
ENGINE_DEFINE_EASE(EaseBounceOut, bounceOut, EaseBounceIn)
ENGINE_DEFINE_EASE(EaseBounceInOut, bounceInOut, EaseBounceInOut)

#undef ENGINE_DEFINE_EASE

} // namespace engine
