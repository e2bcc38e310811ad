// Whole-file writes that never leave a torn file under the final name and never write through what
// someone else put there (a link, a FIFO, a device): pictures, dumps, anything the game saves for keeps.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to a new file beside `path` (`<path>.tmp-<pid>`, or `…-<n>` when that name is taken,
/// created exclusively and never through a link), flushes it to disk and renames it over `path`. A
/// regular file at `path` is replaced; anything else there (a link, FIFO, device, folder) is left alone
/// and the write fails. On failure only the temporary file is removed and `error` says why, for the
/// caller's one log line. Temporary files of processes that died while writing `path` are removed.
[[nodiscard]] bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// The steps of that write, for a writer that takes them under a lock of its own (the settings store).

/// Creates the temporary file beside `path` as above; its descriptor, or -1 with errno set. `temp` is its
/// name.
[[nodiscard]] int createTempBeside(const std::string& path, std::string& temp);
/// Writes all of `bytes` to `fd`, through short writes and interruptions; false with errno set.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);
/// Removes the temporary files beside `path` of processes that died while writing it.
void removeStaleTemps(const std::string& path);
/// Flushes the entry of `path` in its folder to disk: a rename is durable only then.
void syncFolderOf(const std::string& path);

} // namespace engine
