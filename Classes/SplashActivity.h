// The first scene: the splash picture for a moment, then the home screen.
#pragma once

#include "engine/engine.h"

class SplashActivity : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SplashActivity> create();
    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override {}

    void Navigate(float dt);

private:
    engine::Vec2 m_touchPoint;
    engine::Size m_winSize;
};
