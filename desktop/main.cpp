// jigsaw: the game on the desktop, in a window or headless.
#include "asset_check.h"
#include "runner.h"

#include "AppDelegate.h"
#include "GameState.h"
#include "HostNatives.h"
#include "host/demoClass.h"
#include "play/RND.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

#include <atomic>
#include <memory>
#include <set>
#include <string_view>

#ifndef JIGSAW_DEFAULT_ASSETS
#define JIGSAW_DEFAULT_ASSETS "assets"
#endif

namespace {
std::atomic<int> g_unshownFileLines{0};
} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<AppDelegate> app;
    desktop::Options options;
    desktop::setHostEntry("ScaleMyView", HostNatives::ScaleMyView);
    desktop::setHostEntry("saveShareCallback", [](const std::string&) { HostNatives::saveShareCallback(); });
    const int rc = desktop::runMain(
        argc, argv,
        [&](const desktop::Options& o) {
            options = o;
            auto* files = engine::FileUtils::getInstance();
            const std::string assets = o.assetsDir.empty() ? std::string(JIGSAW_DEFAULT_ASSETS) : o.assetsDir;
            // The first files the game loads: a folder with neither holds no pack. Without one, the line
            // that says so stands for the hundreds about single files, which are only counted (the trace
            // and --verbose keep them).
            if (!desktop::checkAssetFolder(assets, {"Splash.png", "MultiLanguage.plist"}) && !o.verbose)
                engine::Log::setStderrFilter(
                    [](engine::LogLevel level, std::string_view tag, std::string_view) {
                        static const std::set<std::string_view> kFileTags = {
                            "files", "image", "atlas", "skeleton", "audio", "particle", "plist", "text"};
                        if (level < engine::LogLevel::Warn || !kFileTags.count(tag)) return true;
                        ++g_unshownFileLines;
                        return false;
                    });
            files->setSearchPaths({assets});
            if (!o.dataDir.empty()) files->setWritablePath(o.dataDir);
            if (!o.lang.empty()) engine::Device::setLanguageCode(o.lang);
            // Headless runs play on the virtual clock: sounds end in game time and traces repeat exactly.
            if (o.headless) engine::AudioEngine::setPreferredBackend("silent");
        },
        [&] {
            // No share sheet here: say where the picture is.
            demoClass::setShareWithoutHostHandler([](const std::string& path) {
                ENGINE_LOGI("runner", "shared picture saved to %s", path.c_str());
            });
            app = std::make_unique<AppDelegate>();
            app->applicationDidFinishLaunching();
            // Opening the play scene directly, for development and tests.
            if (options.scene == "play") {
                if (options.picture > 0) CurrentView = options.picture;
                if (options.rows > 0) puzzle_2_2_row = options.rows;
                if (options.columns > 0) puzzle_2_2_column = options.columns;
                engine::Director::getInstance()->replaceScene(RND::scene());
            }
        });
    engine::Log::setStderrFilter(nullptr);
    if (const int n = g_unshownFileLines.load())
        ENGINE_LOGW("runner", "%d more lines about files the pack lacks (--verbose shows them)", n);
    return rc;
}
