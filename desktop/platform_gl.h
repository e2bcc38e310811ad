// Shared pieces of the GL platforms: drawing a frame of the running scene, and the back-ends.
#pragma once

#include "options.h"
#include "platform.h"

#include "engine/layer.h"
#include "engine/renderer.h"

#include <functional>
#include <memory>

namespace desktop {

/// Clears the framebuffer and draws the scene with the design area stretched over the frame.
void drawFrame(engine::Renderer& renderer, unsigned framebuffer, engine::Scene* scene);
/// Makes the renderer the director's and draws every frame into the framebuffer the function names.
void installDrawHook(engine::Renderer* renderer, std::function<unsigned()> framebuffer);

/// An SDL2 window with a GL ES 2 context; nullptr (with a log line) when none can open.
std::unique_ptr<Platform> createWindowPlatform(const Options& options);
/// The EGL surfaceless context; nullptr when EGL cannot make one.
std::unique_ptr<Platform> createHeadlessGLPlatform();

}  // namespace desktop
