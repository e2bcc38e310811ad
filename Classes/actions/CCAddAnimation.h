// An instant action that queues a named animation on track 0 of a skeleton, behind what is already queued, so
// a change of animation can sit inside an action sequence.
#pragma once

#include "engine/action.h"
#include "engine/skeleton_animation.h"

class CCAddAnimation : public engine::ActionInstant {
public:
    /// The action for `node` (not retained) and a fixed animation name (not copied).
    static engine::RefPtr<CCAddAnimation> create(engine::SkeletonAnimation* node, const char* name,
                                                 bool loop);
    /// Keeps the three fields; always true.
    bool initWithAniamtion(engine::SkeletonAnimation* node, const char* name, bool loop);

    engine::RefPtr<engine::Action> clone() const override;
    void update(float t) override;

protected:
    CCAddAnimation() = default;
    ~CCAddAnimation() override = default;

private:
    engine::SkeletonAnimation* m_node = nullptr;
    const char* m_name = nullptr;
    bool m_loop = false;
};
