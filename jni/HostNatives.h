// The work of the natives that the host's AndroidJNI class declares, without JNI types: the exported
// methods call these once they hold the text on the engine's thread, and the desktop runner's `host`
// script line calls them in the same way.
#pragma once

#include <string>

namespace HostNatives {

/// The renderer's native init: the host's GL surface exists, `width` x `height` pixels, with its context
/// current. The first call with a size launches the game; a later one means the host made a new GL
/// context (after the background): every GL resource is made again and the running scene is kept.
void surfaceCreated(int width, int height);
/// True once surfaceCreated has launched the game.
bool launched();
/// Ends the game that surfaceCreated launched (library unload, tests).
void shutdown();

/// "ScaleMyView": the banner leaves `percent` (signed decimal text) of the height. Engine thread only.
void ScaleMyView(const std::string& percent);
/// "saveShareCallback": the host's share sheet is done; only a log line.
void saveShareCallback();

} // namespace HostNatives
