// The browser drives the frames: requestAnimationFrame calls the director, and the page's visibility
// stands for the app going to the background and coming back.
#pragma once

#include <functional>

namespace engine {

class Platform;

struct WebPageHooks {
    std::function<void()> background; // the page was hidden
    std::function<void()> foreground; // the page shows again
    std::function<void()> afterFrame; // after each drawn frame
};

/// Runs the frame loop on the page from the next animation frame on, and returns at once. The platform
/// (createWebPlatform) must live as long as the page.
void runWebPage(Platform& platform, WebPageHooks hooks);

} // namespace engine
