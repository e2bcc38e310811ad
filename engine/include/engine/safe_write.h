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

} // namespace engine
