// The base of the scene transitions (the game's round fade derives from it).
#pragma once

#include "engine/layer.h"

#include <string_view>

namespace engine {

/// A scene that shows an outgoing and an incoming scene for a while, then leaves the incoming one running.
class TransitionScene : public Scene {
public:
    std::string_view typeName() const override { return "TransitionScene"; }
    Scene* getInScene() const { return m_in.get(); }
    Scene* getOutScene() const { return m_out.get(); }
    float getDuration() const { return m_duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    /// Ends the transition: the incoming scene becomes the running scene.
    void finish();
    /// Hides the outgoing scene and shows the incoming one.
    void hideOutShowIn();

protected:
    friend class Director;
    TransitionScene() = default;
    bool initWithDuration(float t, RefPtr<Scene> scene);
    RefPtr<Scene> m_in;
    RefPtr<Scene> m_out;
    float m_duration = 0.f;
    bool m_inOnTop = true;
};

} // namespace engine
