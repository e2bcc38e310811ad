// The event trace, one JSON object per line, stamped with the director's game time.
#include "engine/trace.h"

#include "engine/director.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <mutex>

namespace engine {

namespace {
struct TraceState {
    std::mutex mutex;
    bool open = false;
    bool memory = false;
    std::ofstream file;
    std::vector<nlohmann::json> events;
    int logSink = 0;
};
TraceState& state() {
    static TraceState s;
    return s;
}
const char* levelText(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warn:
        return "warn";
    case LogLevel::Error:
        return "error";
    }
    return "";
}
void attachLogSink() {
    if (state().logSink) return;
    state().logSink = Log::addSink([](LogLevel level, std::string_view tag, std::string_view text) {
        Trace::record("log",
                      {{"tag", std::string(tag)}, {"text", std::string(text)}, {"level", levelText(level)}});
    });
}
} // namespace

bool Trace::openFile(const std::string& path) {
    {
        std::lock_guard lock(state().mutex);
        state().file = std::ofstream(path, std::ios::trunc);
        if (!state().file) {
            state().open = false;
        } else {
            state().open = true;
            state().memory = false;
        }
    }
    if (!state().open) {
        ENGINE_LOGE("trace", "cannot open trace file %s", path.c_str());
        return false;
    }
    attachLogSink();
    return true;
}

void Trace::openMemory() {
    {
        std::lock_guard lock(state().mutex);
        state().open = true;
        state().memory = true;
        state().events.clear();
    }
    attachLogSink();
}

void Trace::close() {
    if (state().logSink) {
        Log::removeSink(state().logSink);
        state().logSink = 0;
    }
    std::lock_guard lock(state().mutex);
    state().open = false;
    if (state().file.is_open()) state().file.close();
}

bool Trace::isOpen() {
    std::lock_guard lock(state().mutex);
    return state().open;
}

void Trace::record(const std::string& kind, const nlohmann::json& fields) {
    std::lock_guard lock(state().mutex);
    if (!state().open) return;
    nlohmann::json ev = nlohmann::json::object();
    // Microseconds are plenty, and keep float noise out of the file.
    ev["t"] = std::round(Director::getInstance()->getTotalTime() * 1e6) / 1e6;
    ev["kind"] = kind;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ev[it.key()] = it.value();
    }
    if (state().memory) {
        state().events.push_back(std::move(ev));
    } else {
        // Invalid UTF-8 from a host string must not throw out of the logger.
        state().file << ev.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        state().file.flush();
    }
}

std::vector<nlohmann::json> Trace::events() {
    std::lock_guard lock(state().mutex);
    return state().events;
}

void Trace::clearEvents() {
    std::lock_guard lock(state().mutex);
    state().events.clear();
}

} // namespace engine
