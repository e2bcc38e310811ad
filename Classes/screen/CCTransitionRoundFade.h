// The game's scene transition: an iris that closes on the centre of the screen and opens again on the
// new scene.
#pragma once

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition_scene.h"

class CCTransitionRoundFade : public engine::TransitionScene {
public:
    /// A transition of `duration` seconds to `scene`; null without a scene.
    static engine::RefPtr<CCTransitionRoundFade> create(float duration, engine::RefPtr<engine::Scene> scene);

    std::string_view typeName() const override { return "CCTransitionRoundFade"; }
    void onEnter() override;

    /// The iris picture while the transition runs.
    engine::Sprite* getIris() const { return m_iris; }

protected:
    CCTransitionRoundFade() = default;

private:
    engine::Sprite* m_iris = nullptr;
};
