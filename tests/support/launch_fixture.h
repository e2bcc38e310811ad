// A launch on the virtual clock: fresh game state, an empty settings store in a folder of its own, the
// silent audio back-end, and the trace in memory.
#pragma once

#include "GameState.h"
#include "engine_fixture.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/file_utils.h"
#include "engine/trace.h"
#include "engine/user_default.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class LaunchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetGameState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / ("jigsaw-launch-" + std::to_string(getpid()) + "-" +
                                                          info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        engine::FileUtils::getInstance()->setWritablePath(m_dir.string() + "/");
        engine::FileUtils::getInstance()->setSearchPaths({JIGSAW_ASSET_DIR});
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::setPreferredBackend("silent");
        engine::Device::setLanguageCode("en");
        engine::Trace::openMemory();
    }
    void TearDown() override {
        engine::Trace::close();
        engine::AudioEngine::end();
        engine::UserDefault::destroyInstance();
        engine::Device::setLanguageCode("");
        engine::FileUtils::getInstance()->setSearchPaths({});
        EngineTest::TearDown();
        std::filesystem::remove_all(m_dir);
    }

    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    /// The trace events of one kind, oldest first.
    static std::vector<nlohmann::json> events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (auto& e : engine::Trace::events()) {
            if (e.value("kind", "") == kind) out.push_back(e);
        }
        return out;
    }
    /// True when a log line with exactly this text was written.
    static bool logged(const std::string& text) {
        for (auto& e : events("log")) {
            if (e.value("text", "") == text) return true;
        }
        return false;
    }

    std::filesystem::path m_dir;
};
