// jigsaw: the game on the desktop, in a window or headless.
#include "runner.h"

#include "AppDelegate.h"

#include "engine/file_utils.h"

#include <memory>

#ifndef JIGSAW_DEFAULT_ASSETS
#define JIGSAW_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
    std::unique_ptr<AppDelegate> app;
    return desktop::runMain(
        argc, argv,
        [](const desktop::Options& o) {
            auto* files = engine::FileUtils::getInstance();
            files->setSearchPaths({o.assetsDir.empty() ? std::string(JIGSAW_DEFAULT_ASSETS) : o.assetsDir});
            if (!o.dataDir.empty()) files->setWritablePath(o.dataDir);
        },
        [&] {
            app = std::make_unique<AppDelegate>();
            app->applicationDidFinishLaunching();
        });
}
