// What the runner needs of a window or a headless context: events, presenting a frame, screenshots.
#pragma once

#include "options.h"

#include <memory>
#include <string>

namespace desktop {

class Platform {
public:
    virtual ~Platform() = default;
    /// Short name for the log: "window", "headless-gl", "headless".
    virtual const char* name() const = 0;
    /// True when frames should follow the wall clock.
    virtual bool realTime() const = 0;
    /// Delivers window events to the director; false when the user closed the window.
    virtual bool pollEvents() = 0;
    /// Shows the frame the director just drew.
    virtual void present() = 0;
    /// Writes the current frame as PNG; false (with a log line) when it cannot.
    virtual bool screenshot(const std::string& path) = 0;
};

/// Picks the platform for the options: a window when one can open, else headless (saying so).
std::unique_ptr<Platform> createPlatform(const Options& options);
/// The platform without pixels: a virtual clock, nothing drawn (the fallback when no GL can be made).
std::unique_ptr<Platform> createNullPlatform();

} // namespace desktop
