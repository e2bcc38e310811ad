// AssetCatalog: the complete list of names the game loads, read from the data file that lists them
// as the game's code writes them (literal names and %d patterns).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

class AssetCatalog {
public:
    /// Reads the list; false (with a log line) when the file cannot be read.
    [[nodiscard]] bool load(const std::filesystem::path& file);
    [[nodiscard]] const std::vector<std::string>& patterns() const { return m_patterns; }
    /// Every concrete file name, patterns expanded.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    std::vector<std::string> m_patterns;
};

} // namespace assetgen
