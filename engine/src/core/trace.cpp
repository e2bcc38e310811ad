// The event trace, one JSON object per line, stamped with the director's game time.
#include "engine/trace.h"

#include "engine/director.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
struct TraceState {
    std::mutex mutex;
    bool open = false;
    bool memory = false;
    std::FILE* file = nullptr;
    std::string path;
    bool writeFailed = false; // a line could not be written: the file is incomplete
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

namespace {
// The trace stays at its own name as it grows (hosts and tests read it while the game runs), so it is
// opened where it is, but never through a link and never into a FIFO or device put there.
std::FILE* openTraceFile(const std::string& path, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = errno == ELOOP ? "a link is in its place" : std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    if (::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

// Called with the state locked.
bool closeFile(TraceState& s) {
    if (!s.file) return !s.writeFailed;
    bool ok = std::fflush(s.file) == 0 && ::fsync(::fileno(s.file)) == 0;
    ok = std::fclose(s.file) == 0 && ok;
    s.file = nullptr;
    if (!ok) s.writeFailed = true;
    return !s.writeFailed;
}
} // namespace

bool Trace::openFile(const std::string& path) {
    std::string why;
    {
        std::lock_guard lock(state().mutex);
        closeFile(state());
        state().writeFailed = false;
        state().file = openTraceFile(path, why);
        state().path = path;
        state().open = state().file != nullptr;
        if (state().open) state().memory = false;
    }
    if (!state().open) {
        ENGINE_LOGE("trace", "cannot open trace file %s: %s", path.c_str(), why.c_str());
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

bool Trace::close() {
    if (state().logSink) {
        Log::removeSink(state().logSink);
        state().logSink = 0;
    }
    std::string failedPath;
    {
        std::lock_guard lock(state().mutex);
        state().open = false;
        if (!closeFile(state())) failedPath = state().path;
        state().writeFailed = false;
    }
    if (!failedPath.empty()) {
        ENGINE_LOGE("trace", "trace file %s is incomplete: a write failed", failedPath.c_str());
        return false;
    }
    return true;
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
        std::string line = ev.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
        if (state().file && !state().writeFailed &&
            (std::fwrite(line.data(), 1, line.size(), state().file) != line.size() ||
             std::fflush(state().file) != 0))
            state().writeFailed = true;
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
