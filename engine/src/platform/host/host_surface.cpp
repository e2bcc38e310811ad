// The host's GL surface: one renderer in the context the host keeps current on its GL thread, made
// again whenever the host reports a new context.
#include "engine/host_surface.h"

#include "platform/gl_frame.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <GLES2/gl2.h>

#include <memory>

namespace engine::HostSurface {

namespace {
constexpr const char* kTag = "surface";

std::unique_ptr<Renderer>& current() {
    static std::unique_ptr<Renderer> renderer;
    return renderer;
}

// The host binds its own target before each frame (0 on Android, an FBO in a headless host).
unsigned boundFramebuffer() {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return unsigned(fbo);
}

void drop(bool contextLost) {
    std::unique_ptr<Renderer>& r = current();
    if (!r) return;
    platform::removeDrawHook(r.get());
    if (contextLost) r->abandonContext();
    r.reset();
}
} // namespace

bool contextCreated() {
    const bool again = current() != nullptr;
    drop(/*contextLost=*/true);
    // Without a current context GL answers nothing (a null string), so GL itself tells: the surface
    // needs no EGL of its own, and neither does the library a host loads.
    if (glGetString(GL_VERSION) == nullptr) {
        ENGINE_LOGI(kTag, "no GL context is current: frames are not drawn");
        return false;
    }
    auto r = std::make_unique<Renderer>();
    if (!r->isValid()) {
        ENGINE_LOGE(kTag, "no renderer in the new GL context: frames are not drawn");
        return false;
    }
    platform::installDrawHook(r.get(), boundFramebuffer);
    current() = std::move(r);
    if (again)
        ENGINE_LOGI(kTag, "GL context created again: shaders rebuilt, textures upload again when drawn");
    return true;
}

void keepGPUPixels() {
    if (current()) Texture2D::readBackAllFromGPU();
}

void release() {
    drop(/*contextLost=*/false);
}

Renderer* renderer() {
    return current().get();
}

} // namespace engine::HostSurface
