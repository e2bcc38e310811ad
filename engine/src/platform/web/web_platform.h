// The engine in a browser page: a WebGL 1 context on the page's canvas (the GL ES 2 renderer runs on it
// unchanged), mouse and touch as touches, Escape and Backspace as the back key, the frame loop on
// requestAnimationFrame, and the page's visibility as the app's background and foreground.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Renderer;

class WebPlatform {
public:
    struct Hooks {
        std::function<void()> background; // the page was hidden
        std::function<void()> foreground; // the page shows again
        std::function<void()> afterFrame; // after each drawn frame
    };

    /// Opens WebGL on the canvas that `canvas` selects ("#canvas") and hooks input in; false (with a
    /// log line) when the browser gives no WebGL.
    [[nodiscard]] static bool open(const std::string& canvas, Hooks hooks);
    /// Runs the frame loop from the next animation frame on; returns at once (the browser drives it).
    static void run();
    /// The renderer on the page's context (nullptr before open).
    static Renderer* renderer();
};

} // namespace engine
