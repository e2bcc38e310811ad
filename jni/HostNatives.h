// The work of the natives that the host's AndroidJNI class declares, without JNI types: the exported
// methods call these once they hold the text on the engine's thread, and the desktop runner's `host`
// script line calls them in the same way.
#pragma once

#include <string>

namespace HostNatives {

/// "ScaleMyView": the banner leaves `percent` (signed decimal text) of the height. Engine thread only.
void ScaleMyView(const std::string& percent);
/// "saveShareCallback": the host's share sheet is done; only a log line.
void saveShareCallback();

} // namespace HostNatives
