// How long the play scene takes to build (3 x 3: loading, the nine cuts on a headless GL context, labels,
// particles) compared with decoding the same PNG files alone, in one run. Prints medians and the ratio.
#include "GameState.h"
#include "RND.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_context.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The PNG files a fresh 3 x 3 play scene of picture `view` loads, read from the texture cache.
std::vector<std::string> filesLoaded(int view) {
    TextureCache::getInstance()->removeAllTextures();
    CurrentView = view;
    auto scene = RND::scene();
    std::vector<std::string> names;
    const auto& dirs = FileUtils::getInstance()->getSearchPaths();
    (void)dirs;
    for (const auto& entry : std::filesystem::directory_iterator(dirs.front())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && TextureCache::getInstance()->getTextureForKey(name))
            names.push_back(name);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : JIGSAW_ASSET_DIR;
    FileUtils::getInstance()->setSearchPaths({assets});
    FileUtils::getInstance()->setWritablePath((std::filesystem::temp_directory_path() / "jigsaw-bench").string());
    Log::setStderrLevel(LogLevel::Error);
    AudioEngine::setPreferredBackend("silent");
    auto context = HeadlessGLContext::create(1024, 768);
    if (!context) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }
    Renderer renderer;
    puzzle_2_2_row = puzzle_2_2_column = 3;

    const int views[] = {1, 13};
    for (int view : views) {
        const auto files = filesLoaded(view);
        if (files.size() < 10) {
            std::fprintf(stderr, "picture %d: only %zu PNG files found in %s; is the asset pack built?\n", view,
                         files.size(), assets.c_str());
            return 1;
        }
        std::vector<double> build, decode;
        for (int round = 0; round < kRounds; ++round) {
            // The scene empties the texture cache itself as it starts, so every build loads afresh.
            auto t0 = Clock::now();
            {
                auto scene = RND::scene();
                if (!scene || !scene->getMainLayer()) return 1;
            }
            auto t1 = Clock::now();
            for (const auto& f : files) {
                Image img;
                if (!img.loadFromFile(f)) return 1;
            }
            auto t2 = Clock::now();
            build.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            decode.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        const double b = median(build), d = median(decode);
        std::printf("picture %2d, 3 x 3: build %.2f ms, decode of its %zu PNG files %.2f ms, ratio %.2f (aim < 1.5)\n",
                    view, b, files.size(), d, b / d);
    }
    TextureCache::getInstance()->removeAllTextures();
    Director::reset();
    return 0;
}
