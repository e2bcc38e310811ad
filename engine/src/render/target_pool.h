// GL objects of render targets kept for the next target instead of being deleted: a replay cuts the very
// same pieces again, and the re-cuts after a join use their piece's size, so a kept texture of that size
// is reused with no allocation (no fresh pages to fault in, none to hand back in a scene's frames). Names
// of a context that is gone are forgotten, never deleted. Render code only, on the engine thread.
#pragma once

#include <cstddef>

namespace engine::targetpool {

/// A kept texture name of exactly this size in the current context, or 0. Its pixels are stale: the
/// caller clears them.
unsigned takeTexture(int width, int height);
/// Keeps a texture of the current context (deleting the oldest beyond the pool's byte budget).
void giveTexture(unsigned name, int width, int height);
/// A framebuffer name of the current context, kept or new.
unsigned takeFramebuffer();
/// Keeps a framebuffer of the current context (its attachment is left as it is).
void giveFramebuffer(unsigned name);
/// Deletes everything kept in the current context (a reset, the end of a renderer).
void clear();
/// Bytes of the textures kept now.
size_t keptBytes();

} // namespace engine::targetpool
