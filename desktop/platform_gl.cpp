// The headless GL platform (EGL surfaceless, an FBO of the frame size) and the choice between it, the
// SDL2 window and the null platform.
#include "platform.h"
#include "platform_gl.h"

#include "engine/director.h"
#include "engine/gl_context.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <cstdlib>

namespace desktop {

// Draws the director's scenes through a renderer and chooses the back-end that shows them. The
// hook set here asks for the framebuffer anew at each draw, so a resized target is picked up, then
// hands it to drawFrame. HeadlessGLPlatform owns a context and a renderer and installs the hook
// over them; the hook holds a bare renderer pointer, so it must be removed before the renderer
// dies.
void installDrawHook(engine::Renderer* renderer, std::function<unsigned()> framebuffer) {
    auto* d = engine::Director::getInstance();
    d->setRenderer(renderer);
    d->setDrawHook([renderer, framebuffer](engine::Scene* scene) { drawFrame(*renderer, framebuffer(), scene); });
}

// The clear comes before the scene test, so a null scene still gives a black frame instead of the
// previous picture.
void drawFrame(engine::Renderer& renderer, unsigned framebuffer, engine::Scene* scene) {
    auto* d = engine::Director::getInstance();
    renderer.beginFrame(framebuffer, d->getFrameSize(), d->getWinSize());
    renderer.clear({0, 0, 0, 1});
    if (scene) renderer.drawNode(*scene, engine::AffineTransform::identity());
    renderer.flush();
}

namespace {

class HeadlessGLPlatform : public Platform {
public:
    HeadlessGLPlatform(std::unique_ptr<engine::HeadlessGLContext> ctx) : m_context(std::move(ctx)) {
        m_renderer = std::make_unique<engine::Renderer>();
        // The parameter ctx is empty after the move, so the hook takes the pointer from the
        // member, which keeps the context alive.
        engine::HeadlessGLContext* c = m_context.get();
        installDrawHook(m_renderer.get(), [c] {
            // The frame size can change (a test or the game may set it): follow it.
            engine::Size fs = engine::Director::getInstance()->getFrameSize();
            // Resizes only when the whole-pixel size differs, and before framebuffer() is read, so
            // the name returned belongs to the new size.
            if (int(fs.width) != c->width() || int(fs.height) != c->height()) c->resize(int(fs.width), int(fs.height));
            return c->framebuffer();
        });
    }
    ~HeadlessGLPlatform() override {
        auto* d = engine::Director::getInstance();
        // Detaches only if the director still uses this renderer, so one installed since then
        // stays in place.
        if (d->getRenderer() == m_renderer.get()) {
            d->setRenderer(nullptr);
            d->setDrawHook(nullptr);
        }
        // Textures still cached belong to this context: forget their names before it goes.
        m_renderer.reset();
    }
    bool valid() const { return m_renderer && m_renderer->isValid(); }
    const char* name() const override { return "headless-gl"; }
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    void present() override {}
    bool screenshot(const std::string& path) override {
        engine::Image img = m_context->readPixels();
        // Sets every fourth byte, 3, 7, 11 and so on, to 255, making each pixel's alpha opaque.
        for (size_t i = 3; i < img.pixels().size(); i += 4) img.pixels()[i] = 255;
        return img.savePng(path, false);
    }

private:
    std::unique_ptr<engine::HeadlessGLContext> m_context;
    std::unique_ptr<engine::Renderer> m_renderer;
};

}  // namespace

// Takes its size from the director, so the frame size must be set beforehand. If the renderer is
// not valid, the platform's destructor takes the hook out again before nullptr is returned.
std::unique_ptr<Platform> createHeadlessGLPlatform() {
    auto fs = engine::Director::getInstance()->getFrameSize();
    auto ctx = engine::HeadlessGLContext::create(int(fs.width), int(fs.height));
    if (!ctx) return nullptr;
    auto p = std::make_unique<HeadlessGLPlatform>(std::move(ctx));
    if (!p->valid()) return nullptr;
    return p;
}

std::unique_ptr<Platform> createPlatform(const Options& options) {
    // Only the presence of a variable counts; one set to an empty string is still taken as a
    // display.
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options.headless) {
        if (!haveDisplay) ENGINE_LOGI("runner", "no display: running headless");
        else if (auto w = createWindowPlatform(options)) return w;
        else ENGINE_LOGW("runner", "no window could open: running headless");
    }
    if (auto h = createHeadlessGLPlatform()) return h;
    ENGINE_LOGW("runner", "no GL context could be made: running headless without pixels");
    return createNullPlatform();
}

}  // namespace desktop
