// The headless GL ES 2 context: EGL's Mesa surfaceless platform, which needs neither a display nor a GPU
// (llvmpipe renders on the CPU), and an FBO as the frame's colour target.
#include "engine/gl_context.h"

#include "../egl_extensions.h"

#include "engine/log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

namespace engine {

using platform::hasEglExtension;

// Builds a GL ES 2 context without a window and gives it a texture-backed framebuffer to draw
// into. create() goes from display to config to context, makes it current, and only then lets
// resize() allocate the GL objects; a failed step logs its reason and returns null. Later calls to
// resize() reuse the same framebuffer and texture names with new storage, and readPixels() copies
// the result into an Image. resize() and readPixels() issue plain GL calls, so this context must
// be current on the calling thread.
std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(int width, int height) {
    // May be null where EGL cannot be queried without a display; hasEglExtension() treats that as
    // not found.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasEglExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        ENGINE_LOGE("gl", "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        ENGINE_LOGE("gl", "eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        ENGINE_LOGE("gl", "cannot initialise the surfaceless EGL display (0x%x)", unsigned(eglGetError()));
        return nullptr;
    }
    // From here on an early return runs the destructor, which tests the handles and so copes with
    // a half-built object.
    std::unique_ptr<HeadlessGLContext> ctx(new HeadlessGLContext());
    ctx->m_display = dpy;
    // eglCreateContext() follows the API bound to the thread, which other code may have set to
    // desktop GL.
    eglBindAPI(EGL_OPENGL_ES_API);
    // EGL_SURFACE_TYPE defaults to windows, which a surfaceless display has none of.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call succeeds even when nothing matches, so the count has to be tested as well.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may offer configs without colour sizes; any ES2 one will do for an FBO.
        const EGLint anyES2[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(dpy, anyES2, &config, 1, &count) || count == 0) {
            ENGINE_LOGE("gl", "no EGL config for GL ES 2");
            return nullptr;
        }
    }
    // Without the version attribute EGL would make an ES 1 context.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        ENGINE_LOGE("gl", "cannot create a GL ES 2 context (0x%x)", unsigned(eglGetError()));
        return nullptr;
    }
    ctx->m_context = context;
    if (!ctx->makeCurrent()) return nullptr;
    ctx->resize(width, height);
    // Tests the framebuffer that resize() has just left bound.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ENGINE_LOGE("gl", "the headless framebuffer is incomplete");
        return nullptr;
    }
    return ctx;
}

HeadlessGLContext::~HeadlessGLContext() {
    auto dpy = static_cast<EGLDisplay>(m_display);
    // GL deletes names in whichever context is current, so with another one current these calls
    // would hit that context's objects. Destroying the context frees its own objects anyway.
    if (m_context && eglGetCurrentContext() == static_cast<EGLContext>(m_context)) {
        if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
        if (m_colour) glDeleteTextures(1, &m_colour);
    }
    if (dpy) {
        // A context that is still current is only marked for destruction, so it is released first.
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context) eglDestroyContext(dpy, static_cast<EGLContext>(m_context));
        // The display stays initialised: EGL shares it per process and terminating it would pull it from
        // under any other context the process holds.
    }
}

bool HeadlessGLContext::makeCurrent() {
    if (!eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(m_context))) {
        ENGINE_LOGE("gl", "cannot make the headless context current (0x%x)", unsigned(eglGetError()));
        return false;
    }
    return true;
}

void HeadlessGLContext::resize(int width, int height) {
    // At least 1 by 1, since a zero-sized attachment makes the framebuffer incomplete.
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    if (!m_fbo) glGenFramebuffers(1, &m_fbo);
    if (!m_colour) glGenTextures(1, &m_colour);
    glBindTexture(GL_TEXTURE_2D, m_colour);
    // Allocates new storage without filling it: the old picture is lost and the contents are
    // undefined until something is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
    glViewport(0, 0, m_width, m_height);
}

Image HeadlessGLContext::readPixels() const {
    Image img(m_width, m_height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // Rows must be packed without gaps to fit the image. With an alignment of 8 left set
    // elsewhere, a 3-pixel row of 12 bytes would take up 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels().data());
    // GL returns the bottom row first, while the image is wanted top row first.
    img.flipVertically();
    img.setPremultiplied(true);
    return img;
}

} // namespace engine
