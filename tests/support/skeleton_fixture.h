// Shared set-up for the skeleton tests: the fixture folder as the asset path and a log line recorder.
#pragma once

#include "engine_fixture.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/skeleton_animation.h"

#include <string>
#include <vector>

namespace testing_support {

// Loads skeletons from the fixture folder on a fresh director and keeps each line logged between
// set-up and tear-down, so a test can check both the posed bones and the messages that loading
// produced.
class SkeletonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {JIGSAW_SOURCE_DIR "/tests/engine/skeleton/fixtures"});
        m_sink = engine::Log::addSink([this](engine::LogLevel, std::string_view tag, std::string_view text) {
            m_lines.push_back(std::string(tag) + ": " + std::string(text));
        });
    }
    void TearDown() override {
        // The sink's callback holds `this`, so it must go before the fixture does; what the
        // director's reset logs is not recorded.
        engine::Log::removeSink(m_sink);
        EngineTest::TearDown();
    }
    /// Log lines whose text contains `part`.
    int linesWith(const std::string& part) const {
        int n = 0;
        // Adds 0 or 1 per line, however often `part` occurs in it; the stored "tag: " prefix is
        // searched too.
        for (const std::string& l : m_lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    static engine::RefPtr<engine::SkeletonAnimation> load(const char* json, const char* atlas,
                                                          float scale = 1.f) {
        return engine::SkeletonAnimation::createWithFile(json, atlas, scale);
    }
    static const engine::Bone& bone(const engine::SkeletonAnimation& node, const char* name) {
        return node.getSkeleton()->bones()[size_t(node.getSkeletonData()->findBone(name))];
    }

    std::vector<std::string> m_lines;

private:
    int m_sink = -1;
};

} // namespace testing_support
