// Counts log lines that mention a text, while it lives.
#pragma once

#include "engine/log.h"

#include <atomic>
#include <string>

namespace testing_support {

class LogCounter {
public:
    explicit LogCounter(std::string needle) : m_needle(std::move(needle)) {
        m_sink = engine::Log::addSink([this](engine::LogLevel, std::string_view, std::string_view text) {
            if (text.find(m_needle) != std::string_view::npos) ++m_count;
        });
    }
    ~LogCounter() { engine::Log::removeSink(m_sink); }
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;
    int count() const { return m_count; }

private:
    std::string m_needle;
    int m_sink = 0;
    std::atomic<int> m_count{0}; // sinks run on the thread that logs
};

} // namespace testing_support
