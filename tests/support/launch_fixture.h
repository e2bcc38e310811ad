// A launch on the virtual clock: fresh game state, an empty settings store in a folder of its own, the
// silent audio back-end, and the trace in memory.
#pragma once

#include "GameState.h"
#include "engine_fixture.h"
#include "game_world.h"

#include "engine/trace.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class LaunchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_world.open(std::string("launch-") + info->test_suite_name() + "-" + info->name(), std::nullopt);
        engine::Trace::openMemory();
    }
    void TearDown() override {
        engine::Trace::close();
        m_world.release();
        EngineTest::TearDown();
        m_world.close();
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

    testing_support::GameWorld m_world;
};
