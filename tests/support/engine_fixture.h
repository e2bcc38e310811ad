// A test fixture on the virtual clock: a fresh director for every test, and exact frame stepping.
#pragma once

#include "engine/engine.h"

#include <gtest/gtest.h>

namespace testing_support {

inline constexpr float kFrame = 1.f / 60.f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        m_liveAtStart = engine::Ref::liveObjects();
    }
    void TearDown() override {
        engine::Director::reset();
        // Releasing the scene frees its whole tree.
        EXPECT_EQ(engine::Ref::liveObjects(), m_liveAtStart) << "reference-counted objects leaked";
    }
    /// Runs n frames of dt seconds.
    static void step(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            engine::Director::getInstance()->mainLoop(dt);
    }
    /// Runs frames until the game time reaches t (within a microsecond).
    static void runUntil(double t, float dt = kFrame) {
        auto* d = engine::Director::getInstance();
        while (d->getTotalTime() + 1e-6 < t)
            d->mainLoop(dt);
    }
    /// A running scene with one layer, ready for tests.
    static engine::Layer* runLayerScene() {
        auto scene = engine::Scene::create();
        auto layer = engine::Layer::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        return layer.get();
    }

private:
    int64_t m_liveAtStart = 0;
};

} // namespace testing_support
