// The GL surface of a host that owns the GL context and calls in on its GL thread (Android's
// GLSurfaceView): the engine draws every frame through a renderer made in that context, into the
// framebuffer the host has bound when the frame begins. Such a host loses its context in the background
// and makes a new one when it comes back; the renderer is then made again in the new context.
#pragma once

namespace engine {

class Renderer;

namespace HostSurface {

/// The host has a new context current: its first surface, or a new one after the old context was lost.
/// A renderer of a lost context is dropped without a GL call (its names mean nothing in this context)
/// and a new one is made: shaders are compiled again, and textures and render textures upload again
/// from their CPU copies or their files when they are next drawn. False (with a log line; nothing is
/// drawn) when no context is current or the renderer cannot be made.
bool contextCreated();

/// The context is still current but may be lost (the app is going to the background): pixels that live
/// only on the GPU (render textures drawn since their last read-back) are copied to the CPU, so that a
/// new context can show them.
void keepGPUPixels();

/// Destroys the renderer while its context is still current (library unload, tests).
void release();

/// The renderer the frames are drawn with, or nullptr.
Renderer* renderer();

} // namespace HostSurface
} // namespace engine
