// The headless GL platform: an EGL surfaceless context drawing into a framebuffer object of the frame
// size. Tests, screenshots and machines without a display use it.
#include "engine/platform.h"

#include "../gl_frame.h"

#include "engine/director.h"
#include "engine/gl_context.h"
#include "engine/renderer.h"

#include <GLES2/gl2.h>

namespace engine {

namespace {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(std::unique_ptr<HeadlessGLContext> ctx, HeadlessFrames frames)
        : m_context(std::move(ctx)), m_frames(frames) {
        m_renderer = std::make_unique<Renderer>();
        platform::installDrawHook(m_renderer.get(), [this] { return framebuffer(); });
        if (m_frames == HeadlessFrames::Watched) {
            // The director's frames draw nothing; screenshot() draws the scene when it is looked at.
            Director::getInstance()->setDrawHook(nullptr);
        }
    }
    ~HeadlessPlatform() override {
        platform::removeDrawHook(m_renderer.get());
        // Textures still cached belong to this context: forget their names before it goes.
        m_renderer.reset();
    }
    bool valid() const { return m_renderer && m_renderer->isValid(); }
    const char* name() const override { return "headless-gl"; }
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    // Software GL only draws what it is made to finish: without this, every frame's commands pile up.
    void present() override {
        if (m_frames == HeadlessFrames::Every)
            glFinish();
        else
            glFlush(); // work of a scene's set-up (render textures), if any
    }
    Size size() const override { return {float(m_context->width()), float(m_context->height())}; }
    bool screenshot(const std::string& path) override {
        if (m_frames == HeadlessFrames::Watched)
            platform::drawFrame(*m_renderer, framebuffer(), Director::getInstance()->getRunningScene());
        return platform::saveScreenshot(m_context->readPixels(), path);
    }

private:
    // The frame size can change (a test or the game may set it): follow it.
    unsigned framebuffer() {
        Size fs = Director::getInstance()->getFrameSize();
        if (int(fs.width) != m_context->width() || int(fs.height) != m_context->height())
            m_context->resize(int(fs.width), int(fs.height));
        return m_context->framebuffer();
    }

    std::unique_ptr<HeadlessGLContext> m_context;
    HeadlessFrames m_frames;
    std::unique_ptr<Renderer> m_renderer;
};

} // namespace

std::unique_ptr<Platform> createHeadlessPlatform(HeadlessFrames frames) {
    auto fs = Director::getInstance()->getFrameSize();
    auto ctx = HeadlessGLContext::create(int(fs.width), int(fs.height));
    if (!ctx) return nullptr;
    auto p = std::make_unique<HeadlessPlatform>(std::move(ctx), frames);
    if (!p->valid()) return nullptr;
    return p;
}

} // namespace engine
