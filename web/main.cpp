// jigsaw in a browser page: the same game and engine as on the desktop, on the page's canvas. The page
// (shell.html, with the stage loader stages.js) loads the first stage of the asset pack, then this
// launches the game once the browser's storage has given back the settings and the files of the
// current language are in; the other stages come while the game runs (engine::AssetStages). For tests and for
// the curious, the page can read the running scene's node tree and the event trace (jigsaw_scene_dump,
// jigsaw_trace).
#include "AppDelegate.h"
#include "LanguageCodes.h"
#include "MultiLanguage.h"
#include "scene_dump.h"
#include "screen/FilesReady.h"

#include "engine/asset_stages.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/trace.h"

#include "engine/platform.h"

#include "platform/web/web_page.h"
#include "platform/web/web_storage.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
constexpr const char* kAssets = "/assets";
constexpr const char* kDataFolder = "/data/";
constexpr const char* kCanvas = "#canvas";
constexpr const char* kHomeScreen = "Main_Screen";
// The whole fonts (the page starts with fonts cut down to the game's texts) and the stage they come in.
constexpr const char* kFontsStage = "fonts";
constexpr const char* kWholeFonts = "/fonts/full/";

std::unique_ptr<engine::Platform> g_platform;
std::unique_ptr<AppDelegate> g_app;
bool g_homeShown = false;
bool g_wholeFonts = false;

// clang-format off
EM_JS(char*, jsBrowserLanguage, (), {
    var text = (typeof navigator !== "undefined" && navigator.language) || "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, jsNotify, (const char* what), {
    if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(what));
});
// 0 ready, 1 on its way (or not asked for yet), 2 failed.
EM_JS(int, jsStageState, (const char* stage), {
    return Module.jigsawStages.state(UTF8ToString(stage));
});
EM_JS(void, jsStageRequest, (const char* stage), {
    Module.jigsawStages.request(UTF8ToString(stage));
});
// clang-format on

char* copyOut(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// After each frame: the page learns when the home screen has drawn its first frame (the start-up time it
// shows), and the whole fonts join the cut-down ones once they are in.
void afterFrame() {
    engine::WebStorage::persistIfChanged();
    if (!g_wholeFonts && engine::AssetStages::isReady(kFontsStage)) {
        g_wholeFonts = true;
        engine::Label::addFontFolder(kWholeFonts);
    }
    if (g_homeShown) return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Layer* layer = scene ? scene->getMainLayer() : nullptr;
    if (layer && layer->getClassName() == kHomeScreen) {
        g_homeShown = true;
        jsNotify("home");
    }
}

void launch();

// The home screen shows the current language's title: the game starts once that language's files are
// in (or could not come: the home screen then lacks its title picture, and the page says why).
void launchWhenLanguageReady(void*) {
    constexpr int kPollMs = 16;
    if (engine::AssetStages::state(languageFiles(CurrentLanguageNumber())) ==
        engine::AssetStages::State::Loading) {
        emscripten_async_call(launchWhenLanguageReady, nullptr, kPollMs);
        return;
    }
    launch();
}

void launch() {
    g_app = std::make_unique<AppDelegate>();
    g_app->applicationDidFinishLaunching();
    engine::WebPageHooks hooks;
    hooks.background = [] { g_app->applicationDidEnterBackground(); };
    hooks.foreground = [] { g_app->applicationWillEnterForeground(); };
    hooks.afterFrame = afterFrame;
    engine::runWebPage(*g_platform, std::move(hooks));
    jsNotify("launched");
}
} // namespace

extern "C" {
/// The running scene's node tree as JSON text (free it with free()).
EMSCRIPTEN_KEEPALIVE char* jigsaw_scene_dump() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return copyOut((scene ? desktop::dumpNode(*scene) : nlohmann::json(nullptr)).dump());
}

/// How many characters of a text no font of the page can draw now (the page's check of its fonts).
EMSCRIPTEN_KEEPALIVE int jigsaw_missing_glyphs(const char* utf8) {
    return engine::Label::createWithSystemFont(utf8 ? utf8 : "", "Arial", 24)->getMissingGlyphCount();
}

/// The page has offered the shared picture: what the Android host reports with "saveShareCallback".
EMSCRIPTEN_KEEPALIVE void jigsaw_share_done() {
    ENGINE_LOGD("AndroidJNI", "Sharing Done");
}

/// The trace's events from the `from`-th on, as a JSON array (free it with free()).
EMSCRIPTEN_KEEPALIVE char* jigsaw_trace(int from) {
    nlohmann::json out = nlohmann::json::array();
    const auto events = engine::Trace::events();
    for (size_t i = from > 0 ? size_t(from) : 0; i < events.size(); ++i)
        out.push_back(events[i]);
    return copyOut(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
}

int main() {
    engine::Trace::openMemory();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({kAssets});
    files->setWritablePath(kDataFolder);
    if (char* lang = jsBrowserLanguage()) {
        engine::Device::setLanguageCode(lang);
        std::free(lang);
    }
    g_platform = engine::createWebPlatform(kCanvas);
    if (!g_platform) {
        jsNotify("no-webgl");
        return 1;
    }
    engine::AssetStages::setSource({[](const std::string& stage) {
                                        switch (jsStageState(stage.c_str())) {
                                        case 0:
                                            return engine::AssetStages::State::Ready;
                                        case 2:
                                            return engine::AssetStages::State::Failed;
                                        default:
                                            return engine::AssetStages::State::Loading;
                                        }
                                    },
                                    [](const std::string& stage) { jsStageRequest(stage.c_str()); }});
    // The device language's files are asked for at once; the stored language, when the player picked
    // one, is known once the storage is mounted.
    engine::AssetStages::request(languageFiles(DeviceLanguageNumber()));
    engine::WebStorage::mount(kDataFolder, [] {
        engine::AssetStages::request(languageFiles(CurrentLanguageNumber()));
        launchWhenLanguageReady(nullptr);
    });
    return 0;
}
