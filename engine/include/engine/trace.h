// The event trace: one JSON object per line with the game time ("t") and a "kind", so that a whole
// play-through can be checked by a machine. Off until a file or a memory buffer is opened.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace engine {

class Trace {
public:
    /// Starts writing to a file (truncated; never through a link or into a special file). Returns false
    /// and logs when it cannot be opened.
    [[nodiscard]] static bool openFile(const std::string& path);
    /// Keeps events in memory instead (tests read them with events()).
    static void openMemory();
    /// Stops recording. False (and one log line) when a line of the file could not be written.
    static bool close();
    static bool isOpen();

    /// Records one event; `fields` must be a JSON object. "t" and "kind" are added.
    static void record(const std::string& kind, const nlohmann::json& fields);
    /// Events kept by openMemory, oldest first.
    static std::vector<nlohmann::json> events();
    static void clearEvents();
};

} // namespace engine
