// The SDL2 window: a resizable window with a GL ES 2.0 context; the mouse is touch 0, Escape and
// Backspace are the back key. The design area is stretched over the whole window.
#include "engine/platform.h"

#include "../egl_extensions.h"
#include "../gl_frame.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <future>
#include <thread>

namespace engine {

namespace {

// The GL driver takes tens of milliseconds to load (on a machine without a GPU, Mesa with LLVM, most of
// it symbol relocation). Loaded for a display of its own on a thread while SDL connects to the window
// system, it is in memory by the time the window's display asks for it. That display goes again once the
// window has its context; the driver stays loaded for the window's.
class DriverPreload {
public:
    void start() {
        m_loaded = m_loadedPromise.get_future();
        m_thread = std::thread([this, done = m_donePromise.get_future()] {
            // Without Mesa's surfaceless platform there is no display to load it for: nothing gained.
            EGLDisplay dpy = EGL_NO_DISPLAY;
            const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (platform::hasEglExtension(clientExt, "EGL_MESA_platform_surfaceless") && getPlatformDisplay)
                dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            const bool ok = dpy != EGL_NO_DISPLAY && eglInitialize(dpy, &major, &minor);
            m_loadedPromise.set_value();
            done.wait();
            if (ok) eglTerminate(dpy);
            eglReleaseThread();
        });
    }
    /// Before the window's display loads the driver: it is loaded by then (or failed to).
    void waitLoaded() {
        if (m_loaded.valid()) m_loaded.wait();
    }
    /// The window has its context (or none could be made): the display of our own goes.
    void finish() {
        if (!m_thread.joinable()) return;
        if (!m_finished) m_donePromise.set_value();
        m_finished = true;
    }
    ~DriverPreload() {
        finish();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
    std::promise<void> m_loadedPromise, m_donePromise;
    std::future<void> m_loaded;
    bool m_finished = false;
};

class WindowPlatform : public Platform {
public:
    ~WindowPlatform() override {
        platform::removeDrawHook(m_renderer.get());
        m_renderer.reset();
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    bool open(int width, int height) {
        // Events first: their set-up opens SDL's D-Bus connection, which takes the dynamic loader's lock,
        // and would wait behind the driver's load otherwise.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            ENGINE_LOGW("window", "SDL events: %s", SDL_GetError());
            return false;
        }
        m_events = true;
        m_driver.start();
        // EGL gives GL ES contexts on X11 and Wayland alike.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ENGINE_LOGW("window", "SDL video: %s", SDL_GetError());
            return false;
        }
        m_driver.waitLoaded();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Nothing is depth-tested or stencilled: without those buffers the window's surface is colour
        // alone (SDL asks for a 16-bit depth buffer by default, a wasted 2 bytes a pixel).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        m_window = SDL_CreateWindow("Jigsaw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            ENGINE_LOGW("window", "cannot open a window: %s", SDL_GetError());
            return false;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            ENGINE_LOGW("window", "cannot create a GL ES 2 context: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        m_driver.finish();
        SDL_GL_SetSwapInterval(0); // the runner paces frames itself
        m_renderer = std::make_unique<Renderer>();
        if (!m_renderer->isValid()) return false;
        updateFrameSize();
        platform::installDrawHook(m_renderer.get(), [] { return 0u; });
        return true;
    }

    const char* name() const override { return "window"; }
    bool realTime() const override { return true; }

    bool pollEvents() override {
        auto* d = Director::getInstance();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
                    m_mouseDown = true;
                    d->injectTouchesBegan({{0, toView(e.button.x, e.button.y)}});
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_mouseDown) d->injectTouchesMoved({{0, toView(e.motion.x, e.motion.y)}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                    m_mouseDown = false;
                    d->injectTouchesEnded({{0, toView(e.button.x, e.button.y)}});
                }
                break;
            case SDL_MOUSEWHEEL: {
                const float notches =
                    float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                if (notches != 0.f) d->injectMouseWheel(toView(x, y), notches);
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                      e.key.keysym.sym == SDLK_AC_BACK))
                    d->injectBackKey();
                break;
            default:
                break;
            }
        }
        return true;
    }

    void present() override { SDL_GL_SwapWindow(m_window); }
    Size size() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        return {float(w), float(h)};
    }

    bool screenshot(const std::string& path) override {
        // The back buffer is undefined after a swap: draw the same frame again and read it before showing.
        platform::drawFrame(*m_renderer, 0, Director::getInstance()->getRunningScene());
        return platform::saveScreenshot(m_renderer->readPixels(), path);
    }

private:
    void updateFrameSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        m_pixelRatioX = ww > 0 ? float(w) / float(ww) : 1.f;
        m_pixelRatioY = wh > 0 ? float(h) / float(wh) : 1.f;
        Director::getInstance()->setFrameSize({float(w), float(h)});
    }
    Vec2 toView(int x, int y) const { return {float(x) * m_pixelRatioX, float(y) * m_pixelRatioY}; }

    DriverPreload m_driver; // declared first: it goes last, after the window's own display
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_events = false;
    std::unique_ptr<Renderer> m_renderer;
    bool m_mouseDown = false;
    float m_pixelRatioX = 1.f, m_pixelRatioY = 1.f;
};

} // namespace

std::unique_ptr<Platform> createWindowPlatform(int width, int height) {
    auto p = std::make_unique<WindowPlatform>();
    if (!p->open(width, height)) return nullptr;
    return p;
}

} // namespace engine
