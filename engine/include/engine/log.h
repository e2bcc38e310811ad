// One logger for the engine and the game: a tag, a level and printf-style text, to standard error and
// to any extra sink (the runner's trace).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view tag, std::string_view text)>;

    /// Writes one line. The format follows printf.
    static void write(LogLevel level, const char* tag, const char* fmt, ...)
        __attribute__((format(printf, 3, 4)));
    static void writeText(LogLevel level, std::string_view tag, std::string_view text);

    /// Adds a sink that sees every line; returns its handle for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int handle);

    /// Lines below this level are not written to standard error (sinks still see them).
    static void setStderrLevel(LogLevel level);
    /// Lines for which `filter` answers false are not written to standard error (sinks still see them);
    /// an empty filter writes every line at the level.
    using StderrFilter = std::function<bool(LogLevel, std::string_view tag, std::string_view text)>;
    static void setStderrFilter(StderrFilter filter);

    /// While one lives on a thread, the lines written there are kept instead of written: a worker's
    /// lines belong to the engine thread that waits for its result (sinks are not thread-safe), which
    /// writes them with replay().
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        struct Line {
            LogLevel level;
            std::string tag, text;
        };
        /// The lines kept so far; the capture starts afresh.
        std::vector<Line> take();
        /// Writes kept lines (on the thread that calls it).
        static void replay(const std::vector<Line>& lines);

    private:
        std::vector<Line> m_lines;
        Capture* m_outer;
        friend class Log;
    };
};

} // namespace engine

#define ENGINE_LOGD(tag, ...) ::engine::Log::write(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOGI(tag, ...) ::engine::Log::write(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOGW(tag, ...) ::engine::Log::write(::engine::LogLevel::Warn, tag, __VA_ARGS__)
#define ENGINE_LOGE(tag, ...) ::engine::Log::write(::engine::LogLevel::Error, tag, __VA_ARGS__)
