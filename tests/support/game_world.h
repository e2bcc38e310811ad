// The world a game test plays in: fresh game state, an empty data folder of its own for the settings
// store, the asset pack on the search path, silent audio, a device language and seeded random numbers.
// A fixture opens it after the engine fixture's set-up; it lets go in two steps, so that a fixture can
// drop textures and sounds while the director (or a GL context) still stands and the folder after.
#pragma once

#include "GameState.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/file_utils.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "engine/user_default.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace testing_support {

class GameWorld {
public:
    /// Opens the world in an empty folder "jigsaw-`name`-<pid>" in the temporary folder; `seed`, when
    /// given, seeds the game's random numbers. A "/" in the name (a parameterised test's) becomes "_":
    /// one folder, so that close() leaves nothing behind.
    void open(std::string name, std::optional<unsigned> seed, const std::string& language = "en") {
        ResetGameState();
        std::replace(name.begin(), name.end(), '/', '_');
        m_dir =
            std::filesystem::temp_directory_path() / ("jigsaw-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({JIGSAW_ASSET_DIR});
        files->setWritablePath(m_dir.string());
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::setPreferredBackend("silent");
        engine::Device::setLanguageCode(language);
        if (seed) engine::Random::shared().seed(*seed);
    }
    /// Drops the textures, the audio engine, the settings store, the device language and the search path.
    void release() {
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::AudioEngine::end();
        engine::UserDefault::destroyInstance();
        engine::Device::setLanguageCode("");
        engine::FileUtils::getInstance()->setSearchPaths({});
    }
    /// Removes the folder and resets the game state.
    void close() {
        std::filesystem::remove_all(m_dir);
        ResetGameState();
    }

    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

} // namespace testing_support
