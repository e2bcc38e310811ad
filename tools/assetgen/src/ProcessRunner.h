// ProcessRunner: runs a child program with a fixed argument vector (posix_spawn, no shell),
// feeding it standard input and collecting its standard output.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// Result of one child process run.
struct ProcessResult {
    bool started = false; ///< false when the program could not be spawned at all
    int exitCode = -1;    ///< exit status, or -1 when killed by a signal
    std::string output;   ///< everything the child wrote to standard output
    std::string errors;   ///< everything the child wrote to standard error
    [[nodiscard]] bool ok() const { return started && exitCode == 0; }
};

class ProcessRunner {
public:
    /// Runs argv[0] (looked up on PATH) with the given arguments; input is written to its stdin.
    [[nodiscard]] static ProcessResult run(const std::vector<std::string>& argv,
                                           const std::string& input = {});
    /// True when a program of that name can be found on PATH.
    [[nodiscard]] static bool onPath(const std::string& program);
};

} // namespace assetgen
