// The writable folder in a browser: IndexedDB through Emscripten's IDBFS. The folder lives in memory
// and is copied to the browser's storage after each change, so a reload finds the settings again.
#pragma once

#include <functional>
#include <string>

namespace engine {

class WebStorage {
public:
    /// Mounts the browser's storage at `folder` and loads what it kept; `ready` runs once that is done
    /// (also when the browser keeps nothing: the folder then stays in memory for this visit).
    static void mount(const std::string& folder, std::function<void()> ready);
    /// Copies the folder to the browser's storage when a file in it changed since the last copy. Cheap
    /// when nothing changed: call it after every frame.
    static void persistIfChanged();
};

} // namespace engine
