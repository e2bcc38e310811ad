// The logger: formats once, writes to standard error and hands the line to every sink.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {
// Holds the sinks, the standard error threshold and the filter that all threads share under one
// mutex. write() formats a line and passes it to writeText(), which gives it to the calling
// thread's open Capture, if there is one, or else to standard error and the sinks. The level and
// filter apply to standard error alone; sinks get every line that is not captured.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextHandle = 1;
    LogLevel stderrLevel = LogLevel::Debug;
    Log::StderrFilter stderrFilter;
};
// Built on first use, so logging also works from constructors that run before main.
LogState& state() {
    static LogState s;
    return s;
}
// The innermost open capture of this thread; lines from other threads are not diverted by it.
thread_local Log::Capture* t_capture = nullptr;
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Warn:
        return "W";
    case LogLevel::Error:
        return "E";
    }
    return "?";
}
} // namespace

void Log::write(LogLevel level, const char* tag, const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length it needed, not what it wrote: for a 3000-character line n is
    // 3000, and the view is cut to the 2047 that fit.
    writeText(level, tag ? tag : "", std::string_view(buf, std::min<size_t>(size_t(n), sizeof buf - 1)));
}

void Log::writeText(LogLevel level, std::string_view tag, std::string_view text) {
    if (t_capture) {
        t_capture->m_lines.push_back({level, std::string(tag), std::string(text)});
        return;
    }
    // Copied under the lock and called outside it, so a sink or filter may itself log or add and
    // remove sinks without a deadlock.
    std::vector<Sink> sinks;
    LogLevel threshold;
    StderrFilter filter;
    {
        std::lock_guard lock(state().mutex);
        for (auto& [h, s] : state().sinks)
            sinks.push_back(s);
        threshold = state().stderrLevel;
        filter = state().stderrFilter;
    }
    if (level >= threshold && (!filter || filter(level, tag, text))) {
        std::fprintf(stderr, "%s/%.*s: %.*s\n", levelName(level), int(tag.size()), tag.data(),
                     int(text.size()), text.data());
    }
    for (auto& s : sinks)
        s(level, tag, text);
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int h = state().nextHandle++;
    state().sinks.emplace_back(h, std::move(sink));
    return h;
}

void Log::removeSink(int handle) {
    std::lock_guard lock(state().mutex);
    std::erase_if(state().sinks, [&](auto& p) { return p.first == handle; });
}

// Captures nest: each remembers the one it covers and restores it when destroyed, so they must end
// in reverse order, on the thread that made them.
Log::Capture::Capture() : m_outer(t_capture) {
    t_capture = this;
}

Log::Capture::~Capture() {
    t_capture = m_outer;
}

std::vector<Log::Capture::Line> Log::Capture::take() {
    return std::exchange(m_lines, {});
}

void Log::Capture::replay(const std::vector<Line>& lines) {
    // Goes through writeText(), so an open capture on the replaying thread collects these lines
    // again.
    for (const Line& l : lines)
        writeText(l.level, l.tag, l.text);
}

void Log::setStderrFilter(StderrFilter filter) {
    std::lock_guard lock(state().mutex);
    state().stderrFilter = std::move(filter);
}

void Log::setStderrLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

} // namespace engine
