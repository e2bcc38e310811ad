// GL context loss as Android does it in the background: the app is paused, its context destroyed, a new
// context made and the renderer's native init called a second time. The game must draw the same frame
// as before, from shaders, textures and render textures made again in the new context.
#include "GameState.h"
#include "HostNatives.h"
#include "play/RND.h"

#include "engine_fixture.h"
#include "game_world.h"

#include "engine/application.h"
#include "engine/gl_context.h"
#include "engine/host_surface.h"
#include "engine/image.h"
#include "engine/renderer.h"

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace engine;
using testing_support::kFrame;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class ContextLoss : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_world.open("context", 7);
        m_context = HeadlessGLContext::create(kWidth, kHeight);
        ASSERT_TRUE(m_context) << "no headless GL context";
        HostNatives::surfaceCreated(kWidth, kHeight);
        ASSERT_TRUE(HostSurface::renderer()) << "the first native init makes a renderer";
    }
    void TearDown() override {
        HostNatives::shutdown();
        m_world.release(); // the textures go while their context stands
        EngineTest::TearDown();
        m_context.reset();
        m_world.close();
    }

    // A frame as the host's GL thread runs it: its own target bound, then the engine's step.
    void frame(float dt) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_context->framebuffer());
        Director::getInstance()->mainLoop(dt);
    }
    void runUntil(double t) {
        while (Director::getInstance()->getTotalTime() + 1e-6 < t)
            frame(kFrame);
    }
    // The frame of the present state, time standing still.
    Image still() {
        frame(0.f);
        return m_context->readPixels();
    }

    // What Android does between onPause and the next onSurfaceCreated.
    void loseContext() {
        HostSurface::keepGPUPixels(); // nativeOnPause, on the GL thread while the context lives
        Application::getInstance()->applicationDidEnterBackground();
        m_context.reset(); // every GL object of the game is gone with it
        m_context = HeadlessGLContext::create(kWidth, kHeight);
        ASSERT_TRUE(m_context);
        // Names the game held in the old context now name other objects, or nothing.
        GLuint squatters[64];
        glGenTextures(64, squatters);
        HostNatives::surfaceCreated(kWidth, kHeight);
        Application::getInstance()->applicationWillEnterForeground();
    }

    void expectSameFrame(const Image& before, const Image& after, const std::string& what) {
        ASSERT_EQ(before.width(), after.width());
        ASSERT_EQ(before.height(), after.height());
        size_t differing = 0;
        for (size_t i = 0; i < before.pixels().size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(int(before.pixels()[i + c]) - int(after.pixels()[i + c])) > 1) {
                    ++differing;
                    break;
                }
        EXPECT_EQ(differing, 0u) << what << ": pixels differ after the context was made again (see "
                                 << (m_world.dir().parent_path() / ("context-" + what + "-*.png")).string()
                                 << ")";
        if (differing) {
            (void)before.savePng((m_world.dir().parent_path() / ("context-" + what + "-before.png")).string(),
                                 false);
            (void)after.savePng((m_world.dir().parent_path() / ("context-" + what + "-after.png")).string(),
                                false);
        }
    }

    // A frame worth comparing: not one colour.
    static size_t colours(const Image& img) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i < img.pixels().size() && seen.size() < 1000; i += 4 * 97)
            seen.insert(uint32_t(img.pixels()[i]) << 16 | uint32_t(img.pixels()[i + 1]) << 8 |
                        img.pixels()[i + 2]);
        return seen.size();
    }

    void checkLossKeepsTheFrame(const std::string& what) {
        const Scene* scene = Director::getInstance()->getRunningScene();
        Image before = still();
        ASSERT_GT(colours(before), 50u) << what << ": the frame shows little";
        loseContext();
        EXPECT_EQ(Director::getInstance()->getRunningScene(), scene) << "no scene is made again";
        expectSameFrame(before, still(), what);
    }

    testing_support::GameWorld m_world;
    std::unique_ptr<HeadlessGLContext> m_context;
};

TEST_F(ContextLoss, TheHomeScreenDrawsTheSameFrame) {
    runUntil(2.0);
    checkLossKeepsTheFrame("home");
}

// Pieces are render textures cut on the GPU: their pixels must outlive the context.
TEST_F(ContextLoss, APuzzleInPlayDrawsTheSameFrame) {
    runUntil(0.5);
    CurrentView = 9;
    puzzle_2_2_row = 3;
    puzzle_2_2_column = 3;
    Director::getInstance()->replaceScene(RND::scene());
    runUntil(4.5);
    checkLossKeepsTheFrame("play");
    // And the game goes on drawing in the new context: a second loss is no different.
    runUntil(5.0);
    checkLossKeepsTheFrame("play-again");
}

} // namespace
