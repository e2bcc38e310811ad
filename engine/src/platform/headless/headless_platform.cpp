// The headless GL platform: an EGL surfaceless context drawing into a framebuffer object of the frame
// size. Tests, screenshots and machines without a display use it.
#include "engine/platform.h"

#include "../gl_frame.h"

#include "engine/director.h"
#include "engine/gl_context.h"
#include "engine/renderer.h"

namespace engine {

namespace {

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(std::unique_ptr<HeadlessGLContext> ctx) : m_context(std::move(ctx)) {
        m_renderer = std::make_unique<Renderer>();
        HeadlessGLContext* c = m_context.get();
        platform::installDrawHook(m_renderer.get(), [c] {
            // The frame size can change (a test or the game may set it): follow it.
            Size fs = Director::getInstance()->getFrameSize();
            if (int(fs.width) != c->width() || int(fs.height) != c->height())
                c->resize(int(fs.width), int(fs.height));
            return c->framebuffer();
        });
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
    void present() override {}
    Size size() const override { return {float(m_context->width()), float(m_context->height())}; }
    bool screenshot(const std::string& path) override {
        Image img = m_context->readPixels();
        for (size_t i = 3; i < img.pixels().size(); i += 4)
            img.pixels()[i] = 255;
        return img.savePng(path, false);
    }

private:
    std::unique_ptr<HeadlessGLContext> m_context;
    std::unique_ptr<Renderer> m_renderer;
};

} // namespace

std::unique_ptr<Platform> createHeadlessPlatform() {
    auto fs = Director::getInstance()->getFrameSize();
    auto ctx = HeadlessGLContext::create(int(fs.width), int(fs.height));
    if (!ctx) return nullptr;
    auto p = std::make_unique<HeadlessPlatform>(std::move(ctx));
    if (!p->valid()) return nullptr;
    return p;
}

} // namespace engine
