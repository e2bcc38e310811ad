// The page's canvas is the device screen: its backing store follows its CSS size times the device
// pixel ratio, and that is the frame size the design area is stretched over. The page decides the
// canvas's shape (it keeps the 4:3 of the design area).
#include "web_platform.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr const char* kTag = "web";
// A frame after a long stall (a hidden tab, a debugger) advances the game by at most this much.
constexpr double kMaxFrameSeconds = 0.25;
// Touch ids: the mouse is touch 0, a finger its browser identifier plus this.
constexpr int kFingerIdBase = 1;

struct State {
    std::string canvas;
    WebPlatform::Hooks hooks;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<Renderer> renderer;
    double lastFrameMs = -1;
    bool mouseDown = false;
    float pixelRatio = 1.f;
};
State* g_state = nullptr;

// clang-format off
// The canvas's top-left corner in client coordinates, for mouse events taken on the window.
EM_JS(void, jsCanvasOrigin, (const char* selector, double* x, double* y), {
    var c = document.querySelector(UTF8ToString(selector));
    var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[x >> 3] = r.left;
    HEAPF64[y >> 3] = r.top;
});
// clang-format on

void updateFrameSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(g_state->canvas.c_str(), &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, int(std::lround(cssW * ratio)));
    const int h = std::max(1, int(std::lround(cssH * ratio)));
    emscripten_set_canvas_element_size(g_state->canvas.c_str(), w, h);
    g_state->pixelRatio = float(ratio);
    Director::getInstance()->setFrameSize({float(w), float(h)});
}

Vec2 fromClient(double clientX, double clientY) {
    double ox = 0, oy = 0;
    jsCanvasOrigin(g_state->canvas.c_str(), &ox, &oy);
    return {float((clientX - ox) * g_state->pixelRatio), float((clientY - oy) * g_state->pixelRatio)};
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    auto* d = Director::getInstance();
    const Vec2 p = fromClient(e->clientX, e->clientY);
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0 || g_state->mouseDown) return EM_FALSE;
        g_state->mouseDown = true;
        d->injectTouchesBegan({{0, p}});
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!g_state->mouseDown) return EM_FALSE;
        d->injectTouchesMoved({{0, p}});
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || !g_state->mouseDown) return EM_FALSE;
        g_state->mouseDown = false;
        d->injectTouchesEnded({{0, p}});
        return EM_TRUE;
    default:
        return EM_FALSE;
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    std::vector<std::pair<int, Vec2>> touches;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        touches.emplace_back(int(t.identifier) + kFingerIdBase,
                             Vec2{float(t.targetX * g_state->pixelRatio), float(t.targetY * g_state->pixelRatio)});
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

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    const std::string key = e->key;
    if (key != "Escape" && key != "Backspace" && key != "GoBack" && key != "BrowserBack") return EM_FALSE;
    Director::getInstance()->injectBackKey();
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const auto& hook = e->hidden ? g_state->hooks.background : g_state->hooks.foreground;
    if (hook) hook();
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    updateFrameSize();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    ENGINE_LOGW(kTag, "WebGL context lost; the page has to be reloaded");
    return EM_FALSE;
}

EM_BOOL onAnimationFrame(double nowMs, void*) {
    auto* d = Director::getInstance();
    double dt = g_state->lastFrameMs < 0 ? d->getAnimationInterval() : (nowMs - g_state->lastFrameMs) / 1000.0;
    g_state->lastFrameMs = nowMs;
    dt = std::clamp(dt, 0.0, kMaxFrameSeconds);
    if (d->isAnimating()) {
        d->mainLoop(float(dt));
        if (g_state->hooks.afterFrame) g_state->hooks.afterFrame();
    }
    return EM_TRUE;
}
} // namespace

bool WebPlatform::open(const std::string& canvas, Hooks hooks) {
    static State state;
    g_state = &state;
    state.canvas = canvas;
    state.hooks = std::move(hooks);

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 1; // WebGL 1 is GL ES 2
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    state.context = emscripten_webgl_create_context(canvas.c_str(), &attrs);
    if (state.context <= 0 || emscripten_webgl_make_context_current(state.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        ENGINE_LOGE(kTag, "this browser gives no WebGL on %s", canvas.c_str());
        return false;
    }
    state.renderer = std::make_unique<Renderer>();
    if (!state.renderer->isValid()) {
        ENGINE_LOGE(kTag, "the renderer does not start on WebGL");
        return false;
    }
    updateFrameSize();

    auto* d = Director::getInstance();
    Renderer* r = state.renderer.get();
    d->setRenderer(r);
    d->setDrawHook([r](Scene* scene) {
        auto* dir = Director::getInstance();
        r->beginFrame(0, dir->getFrameSize(), dir->getWinSize());
        r->clear({0, 0, 0, 1});
        if (scene) r->drawNode(*scene, AffineTransform::identity());
        r->flush();
    });

    const char* c = state.canvas.c_str();
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, onMouse);
    // Moves and lifts anywhere in the window, so that a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(c, nullptr, EM_TRUE,
                                             onContextLost);
    return true;
}

void WebPlatform::run() {
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

Renderer* WebPlatform::renderer() {
    return g_state ? g_state->renderer.get() : nullptr;
}

} // namespace engine
