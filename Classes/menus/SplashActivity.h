// The first scene: the splash picture for a moment, then the home screen.
#pragma once

#include "engine/engine.h"
#include "engine/texture.h"

#include <vector>

class SplashActivity : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SplashActivity> create();
    bool init() override;

    /// Touches only record where they are; the back key does nothing.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override {}

    /// Leaves for the home screen, without a transition.
    void Navigate(float dt);

    engine::Vec2 getTouchPoint() const { return m_touchPoint; }
    engine::Node* getSplashPicture() const { return m_splash; }
    /// The home screen's pictures, loading behind the splash from its second frame on.
    const std::vector<engine::RefPtr<engine::Texture2D>>& getHomePictures() const { return m_homePictures; }

private:
    engine::Vec2 m_touchPoint;
    engine::Size m_winSize;
    engine::Node* m_splash = nullptr;
    std::vector<engine::RefPtr<engine::Texture2D>> m_homePictures;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
};
