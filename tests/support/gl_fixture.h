// Tests on a real GL ES 2 context (EGL surfaceless, llvmpipe): one context and renderer per test program,
// a fresh director per test. WithGL adds them to any fixture; GLTest is the plain engine one.
#pragma once

#include "asset_dir.h"
#include "engine_fixture.h"

#include "engine/engine.h"
#include "engine/gl_context.h"
#include "engine/image.h"
#include "engine/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support {

/// `Base` with a GL context whose frame is `Width` x `Height` pixels, shared by the test program.
template <class Base, int Width, int Height> class WithGL : public Base {
protected:
    static constexpr int kWidth = Width, kHeight = Height;

    static void SetUpTestSuite() {
        Base::SetUpTestSuite();
        s_context = engine::HeadlessGLContext::create(kWidth, kHeight);
        if (s_context) s_renderer = std::make_unique<engine::Renderer>();
    }
    static void TearDownTestSuite() {
        s_renderer.reset();
        s_context.reset();
        Base::TearDownTestSuite();
    }
    void SetUp() override {
        Base::SetUp();
        ASSERT_TRUE(s_context) << "no headless GL context";
        ASSERT_TRUE(s_renderer && s_renderer->isValid());
        s_renderer->resetStats();
    }
    static engine::Renderer& renderer() { return *s_renderer; }

    /// Draws node trees on a cleared frame whose world is `world` (pixels by default).
    static engine::Image render(const std::vector<engine::Node*>& nodes, engine::Color4F clear = {0, 0, 0, 0},
                                engine::Size world = {float(kWidth), float(kHeight)}) {
        s_renderer->beginFrame(s_context->framebuffer(), {float(kWidth), float(kHeight)}, world);
        s_renderer->clear(clear);
        for (engine::Node* n : nodes)
            s_renderer->drawNode(*n, engine::AffineTransform::identity());
        s_renderer->flush();
        return s_context->readPixels();
    }
    static engine::Image render(engine::Node& node, engine::Color4F clear = {0, 0, 0, 0},
                                engine::Size world = {float(kWidth), float(kHeight)}) {
        return render(std::vector<engine::Node*>{&node}, clear, world);
    }

    static inline std::unique_ptr<engine::HeadlessGLContext> s_context;
    static inline std::unique_ptr<engine::Renderer> s_renderer;
};

/// EngineTest with a small GL frame.
class GLTest : public WithGL<EngineTest, 256, 192> {};

} // namespace testing_support
