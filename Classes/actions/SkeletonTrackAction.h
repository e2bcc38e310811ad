// What the game's two skeleton-animation actions share: an instant action on track 0 of a skeleton (not
// retained), with a fixed animation name (not copied) and its loop flag; each says what it does there.
#pragma once

#include "engine/action.h"
#include "engine/skeleton_animation.h"

template <class Derived> class SkeletonTrackAction : public engine::ActionInstant {
public:
    /// The action for `node` and the animation `name`.
    static engine::RefPtr<Derived> create(engine::SkeletonAnimation* node, const char* name, bool loop) {
        engine::RefPtr<Derived> action(new Derived());
        action->initWithAniamtion(node, name, loop);
        return action;
    }
    /// Keeps the three fields; always true.
    bool initWithAniamtion(engine::SkeletonAnimation* node, const char* name, bool loop) {
        m_node = node;
        m_name = name;
        m_loop = loop;
        return true;
    }
    engine::RefPtr<engine::Action> clone() const override { return create(m_node, m_name, m_loop); }

protected:
    SkeletonTrackAction() = default;

    engine::SkeletonAnimation* m_node = nullptr;
    const char* m_name = nullptr;
    bool m_loop = false;
};
