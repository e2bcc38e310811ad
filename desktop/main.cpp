// jigsaw: the game on the desktop, in a window or headless.
#include "runner.h"

#include "AppDelegate.h"

#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<AppDelegate> app;
    return desktop::runMain(
        argc, argv, [](const desktop::Options&) {},
        [&] {
            app = std::make_unique<AppDelegate>();
            app->applicationDidFinishLaunching();
        });
}
