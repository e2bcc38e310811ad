// Drawing a frame of the running scene into a GL framebuffer, shared by the GL back-ends (window and
// headless). Header-only so that each back-end library stands alone.
#pragma once

#include "engine/director.h"
#include "engine/image.h"
#include "engine/layer.h"
#include "engine/renderer.h"

#include <functional>
#include <string>

namespace engine::platform {

/// Clears the framebuffer and draws the scene with the design area stretched over the frame.
inline void drawFrame(Renderer& renderer, unsigned framebuffer, Scene* scene) {
    auto* d = Director::getInstance();
    renderer.beginFrame(framebuffer, d->getFrameSize(), d->getWinSize());
    renderer.clear({0, 0, 0, 1});
    if (scene) renderer.drawNode(*scene, AffineTransform::identity());
    renderer.flush();
}

/// Saves a frame read back from GL as an opaque RGB PNG. The frame's alpha is whatever blending left
/// there; made opaque, the colours are saved exactly as they were shown.
[[nodiscard]] inline bool saveScreenshot(Image frame, const std::string& path) {
    for (size_t i = 3; i < frame.pixels().size(); i += 4)
        frame.pixels()[i] = 255;
    return frame.savePng(path, false);
}

/// Makes the renderer the director's and draws every frame into the framebuffer the function names.
inline void installDrawHook(Renderer* renderer, std::function<unsigned()> framebuffer) {
    auto* d = Director::getInstance();
    d->setRenderer(renderer);
    d->setDrawHook([renderer, framebuffer](Scene* scene) { drawFrame(*renderer, framebuffer(), scene); });
}

/// Undoes installDrawHook when the director still draws through this renderer.
inline void removeDrawHook(Renderer* renderer) {
    auto* d = Director::getInstance();
    if (d->getRenderer() == renderer) {
        d->setRenderer(nullptr);
        d->setDrawHook(nullptr);
    }
}

} // namespace engine::platform
