// A test fixture on the virtual clock: a fresh director for every test, exact frame stepping, and touches
// given in design units, delivered in view space as the platform delivers them, one frame each.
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
    /// A point in design units (the scene's space) in view space, where touches are reported.
    static engine::Vec2 view(engine::Vec2 design) {
        return engine::Director::getInstance()->convertToUI(design);
    }
    /// A touch goes down, moves or lifts at a design point; then one frame runs.
    static void down(engine::Vec2 p, int id = 1) {
        engine::Director::getInstance()->injectTouchesBegan({{id, view(p)}});
        step();
    }
    static void move(engine::Vec2 p, int id = 1) {
        engine::Director::getInstance()->injectTouchesMoved({{id, view(p)}});
        step();
    }
    static void up(engine::Vec2 p, int id = 1) {
        engine::Director::getInstance()->injectTouchesEnded({{id, view(p)}});
        step();
    }
    static void tap(engine::Vec2 p, int id = 1) {
        down(p, id);
        up(p, id);
    }
    /// Drags from `from` to `to` in `steps` moves, then lifts.
    static void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10, int id = 1) {
        down(from, id);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (float(i) / float(steps)), id);
        up(to, id);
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
