// The page's canvas is the device screen: its backing store follows its CSS size times the device
// pixel ratio, and that is the frame size the design area is stretched over. The page decides the
// canvas's shape (it keeps the 4:3 of the design area). Input arrives through the browser's callbacks,
// which queue it with the director as it comes.
#include "engine/platform.h"

#include "../gl_frame.h"
#include "web_page.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
constexpr const char* kTag = "web";
// A frame after a long stall (a hidden tab, a debugger) advances the game by at most this much.
constexpr double kMaxFrameSeconds = 0.25;
// Touch ids: the mouse is touch 0, a finger its browser identifier plus this.
constexpr int kFingerIdBase = 1;

// clang-format off
// The canvas's top-left corner in client coordinates, for mouse events taken on the window.
EM_JS(void, jsCanvasOrigin, (const char* selector, double* x, double* y), {
    var c = document.querySelector(UTF8ToString(selector));
    var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[x >> 3] = r.left;
    HEAPF64[y >> 3] = r.top;
});
// clang-format on

class WebPlatform : public Platform {
public:
    explicit WebPlatform(std::string canvas) : m_canvas(std::move(canvas)) {}
    // The order matters: the draw hook goes before the renderer it points at, and the renderer
    // before the WebGL context its GL objects belong to. A failed context creation leaves a handle
    // of zero or less, which must not be destroyed.
    ~WebPlatform() override {
        platform::removeDrawHook(m_renderer.get());
        m_renderer.reset();
        if (m_context > 0) emscripten_webgl_destroy_context(m_context);
    }

    // Builds in dependency order: context, renderer, frame size, draw hook, input callbacks. On
    // false the object may be half built, and the destructor releases what was made.
    bool open() {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 1; // WebGL 1 is GL ES 2
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_FALSE;
        m_context = emscripten_webgl_create_context(m_canvas.c_str(), &attrs);
        // The context must be current before the renderer is constructed, because GL calls act on
        // the current context.
        if (m_context <= 0 || emscripten_webgl_make_context_current(m_context) != EMSCRIPTEN_RESULT_SUCCESS) {
            ENGINE_LOGE(kTag, "this browser gives no WebGL on %s", m_canvas.c_str());
            return false;
        }
        m_renderer = std::make_unique<Renderer>();
        if (!m_renderer->isValid()) {
            ENGINE_LOGE(kTag, "the renderer does not start on WebGL");
            return false;
        }
        updateFrameSize();
        platform::installDrawHook(m_renderer.get(), [] { return 0u; });

        const char* c = m_canvas.c_str();
        // Each callback keeps the raw `this` as its user data, so the object must stay at one
        // address while events can arrive. Moving the unique_ptr that owns it is fine.
        emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
        // Moves and lifts anywhere in the window, so that a drag that leaves the canvas still ends.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
        emscripten_set_webglcontextlost_callback(c, this, EM_TRUE, onContextLost);
        return true;
    }

    const char* name() const override { return "web"; }
    bool realTime() const override { return true; }
    bool pollEvents() override { return true; } // the browser's callbacks queue input as it comes
    void present() override {}                  // the browser shows the canvas after the frame
    Size size() const override { return m_size; }
    bool screenshot(const std::string& path) override {
        return platform::saveScreenshot(m_renderer->readPixels(), path);
    }

private:
    // Sets three things that must agree: the canvas's backing store, the ratio used to scale
    // input, and the director's frame size.
    void updateFrameSize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(m_canvas.c_str(), &cssW, &cssH);
        const double ratio = emscripten_get_device_pixel_ratio();
        // Rounded to whole device pixels: 333 CSS pixels at a ratio of 1.5 are 499.5, so 500. A
        // canvas without layout measures 0 and becomes 1, so the frame size is never zero.
        const int w = std::max(1, int(std::lround(cssW * ratio)));
        const int h = std::max(1, int(std::lround(cssH * ratio)));
        emscripten_set_canvas_element_size(m_canvas.c_str(), w, h);
        m_pixelRatio = float(ratio);
        m_size = {float(w), float(h)};
        Director::getInstance()->setFrameSize(m_size);
    }

    // Turns window coordinates into frame pixels from the canvas's top-left corner. With the
    // canvas at x = 100 and a ratio of 2, clientX 300 gives (300 - 100) * 2 = 400. The corner is
    // asked for on each event because scrolling or layout can move it.
    Vec2 fromClient(double clientX, double clientY) const {
        double ox = 0, oy = 0;
        jsCanvasOrigin(m_canvas.c_str(), &ox, &oy);
        return {float((clientX - ox) * m_pixelRatio), float((clientY - oy) * m_pixelRatio)};
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        auto* d = Director::getInstance();
        const Vec2 at = p->fromClient(e->clientX, e->clientY);
        switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Only the main button acts as a finger, and a second press while it is held is
            // dropped, so touch 0 never begins twice without an end.
            if (e->button != 0 || p->m_mouseDown) return EM_FALSE;
            p->m_mouseDown = true;
            d->injectTouchesBegan({{0, at}});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // Hovering has no counterpart in touch, so moves count only during a drag that began
            // on the canvas.
            if (!p->m_mouseDown) return EM_FALSE;
            d->injectTouchesMoved({{0, at}});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !p->m_mouseDown) return EM_FALSE;
            p->m_mouseDown = false;
            d->injectTouchesEnded({{0, at}});
            return EM_TRUE;
        default:
            return EM_FALSE;
        }
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        std::vector<std::pair<int, Vec2>> touches;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The browser's list also holds fingers that are down but did not take part in this
            // event; passing them on would end or move the wrong touches.
            if (!t.isChanged) continue;
            // Finger 0 becomes touch 1, clear of the mouse's 0. The target coordinates are already
            // relative to the canvas, so only the pixel ratio is applied.
            touches.emplace_back(int(t.identifier) + kFingerIdBase, Vec2{float(t.targetX * p->m_pixelRatio),
                                                                         float(t.targetY * p->m_pixelRatio)});
        }
        if (touches.empty()) return EM_TRUE;
        auto* d = Director::getInstance();
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            d->injectTouchesBegan(touches);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            d->injectTouchesMoved(touches);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            d->injectTouchesEnded(touches);
            break;
        default:
            d->injectTouchesCancelled(touches);
            break;
        }
        return EM_TRUE; // no emulated mouse events after a touch
    }

    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
        // A held key repeats, but counts as one press of back.
        if (e->repeat) return EM_FALSE;
        const std::string key = e->key;
        // Other keys are left to the browser. For these, returning true also stops the browser's
        // own action, such as leaving the page.
        if (key != "Escape" && key != "Backspace" && key != "GoBack" && key != "BrowserBack") return EM_FALSE;
        Director::getInstance()->injectBackKey();
        return EM_TRUE;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebPlatform*>(self)->updateFrameSize();
        return EM_FALSE;
    }

    // Returning false leaves the browser's default in place, under which a lost context is not
    // restored.
    static EM_BOOL onContextLost(int, const void*, void*) {
        ENGINE_LOGW(kTag, "WebGL context lost; the page has to be reloaded");
        return EM_FALSE;
    }

    std::string m_canvas;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context = 0;
    std::unique_ptr<Renderer> m_renderer;
    Size m_size;
    float m_pixelRatio = 1.f;
    // True from a main-button press on the canvas until its release anywhere in the window.
    bool m_mouseDown = false;
};

// Shared by the page-level callbacks, which are registered without user data and so reach the
// platform and hooks through this one global.
struct Page {
    Platform* platform = nullptr;
    WebPageHooks hooks;
    // Timestamp of the previous animation frame in milliseconds; negative until the first one has
    // run.
    double lastFrameMs = -1;
};
Page g_page;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const auto& hook = e->hidden ? g_page.hooks.background : g_page.hooks.foreground;
    if (hook) hook();
    return EM_FALSE;
}

EM_BOOL onAnimationFrame(double nowMs, void*) {
    auto* d = Director::getInstance();
    // The first frame has no predecessor and takes the director's nominal interval. After that,
    // timestamps 1000 and 1016 give 0.016 s, while a gap of 5 s is cut to 0.25 s below.
    double dt = g_page.lastFrameMs < 0 ? d->getAnimationInterval() : (nowMs - g_page.lastFrameMs) / 1000.0;
    // Stored even when the director is not animating, so the time spent paused is not added to the
    // first step after resuming.
    g_page.lastFrameMs = nowMs;
    dt = std::clamp(dt, 0.0, kMaxFrameSeconds);
    if (d->isAnimating() && g_page.platform->pollEvents()) {
        d->mainLoop(float(dt));
        g_page.platform->present();
        if (g_page.hooks.afterFrame) g_page.hooks.afterFrame();
    }
    // Keeps the loop scheduled through a pause; returning false would end it for good.
    return EM_TRUE;
}
} // namespace

std::unique_ptr<Platform> createWebPlatform(const std::string& canvas) {
    auto p = std::make_unique<WebPlatform>(canvas);
    if (!p->open()) return nullptr;
    return p;
}

// Call once, since each call starts another frame loop. The platform and hooks are stored first
// because the callbacks use them without checking that the platform is set.
void runWebPage(Platform& platform, WebPageHooks hooks) {
    g_page.platform = &platform;
    g_page.hooks = std::move(hooks);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

} // namespace engine
