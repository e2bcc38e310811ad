// PackWriter: writes files into the pack folder, leaving a file untouched when its bytes would not
// change, so that an update of an up-to-date pack rewrites nothing.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace assetgen {

class PackWriter {
public:
    explicit PackWriter(std::filesystem::path root);

    /// Writes name (relative to the pack root) with the given bytes; false (and a log line) on error.
    bool write(const std::string& name, const std::string& bytes);
    /// True when the file exists in the pack.
    [[nodiscard]] bool exists(const std::string& name) const;
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    /// Every name written (or confirmed unchanged) in this run.
    [[nodiscard]] std::set<std::string> names() const;
    [[nodiscard]] int changedCount() const { return m_changed.load(); }
    [[nodiscard]] int failureCount() const { return m_failures.load(); }

private:
    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::set<std::string> m_names;
    std::atomic<int> m_changed{0};
    std::atomic<int> m_failures{0};
};

/// Reads a whole file; empty optional-like result signalled by the bool.
bool readFile(const std::filesystem::path& path, std::string& out);

} // namespace assetgen
