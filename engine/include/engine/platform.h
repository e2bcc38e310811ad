// Where the engine runs: one interface for every back-end (an SDL2 window, a headless GL context, no
// pixels at all). Each back-end lives in engine/src/platform/<name>/ and is a library of its own; the
// host picks one with the factory below that its library defines.
#pragma once

#include "engine/types.h"

#include <memory>
#include <string>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;
    /// Short name for the log: "window", "headless-gl", "headless".
    virtual const char* name() const = 0;
    /// True when frames should follow the wall clock.
    virtual bool realTime() const = 0;
    /// Delivers pending input to the director; false when the user closed the window.
    virtual bool pollEvents() = 0;
    /// Shows the frame the director just drew.
    virtual void present() = 0;
    /// The frame's size in pixels.
    virtual Size size() const = 0;
    /// Writes the current frame as PNG; false (with a log line) when it cannot.
    virtual bool screenshot(const std::string& path) = 0;
};

/// An SDL2 window of width x height with a GL ES 2 context; the mouse is touch 0, Escape and Backspace
/// are the back key. nullptr (with a log line) when none can open. (engine_platform_desktop)
[[nodiscard]] std::unique_ptr<Platform> createWindowPlatform(int width, int height);
/// What a headless platform does with the frames the director runs.
enum class HeadlessFrames {
    /// Draws a frame only when it is looked at (a screenshot draws the scene as it stands): fast, and no
    /// GL work piles up behind frames nobody sees.
    Watched,
    /// Draws every frame and finishes it in present(), as a window's swap does (to time real drawing).
    Every,
};

/// A headless GL context (EGL surfaceless) drawing into a framebuffer of the director's frame size;
/// nullptr (with a log line) when EGL cannot make one. (engine_platform_headless)
[[nodiscard]] std::unique_ptr<Platform>
createHeadlessPlatform(HeadlessFrames frames = HeadlessFrames::Watched);
/// The browser page's canvas (a CSS selector such as "#canvas") with a WebGL 1 context; the mouse is
/// touch 0, fingers are touches, Escape and Backspace are the back key. nullptr (with a log line) when
/// the browser gives no WebGL. (the web build's engine, engine/src/platform/web)
[[nodiscard]] std::unique_ptr<Platform> createWebPlatform(const std::string& canvas);
/// No pixels: a virtual clock and nothing drawn. Never null. (engine_platform)
[[nodiscard]] std::unique_ptr<Platform> createNullPlatform();

} // namespace engine
