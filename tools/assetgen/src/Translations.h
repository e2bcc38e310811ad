// Translations: a table of texts by key and language code, read from a tab-separated data file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

class Translations {
public:
    /// Reads the file; false (with a log line) when it cannot be read or has no "en" column.
    [[nodiscard]] bool load(const std::filesystem::path& file);
    /// The text of key in language code; English when there is no translation; the key when unknown.
    [[nodiscard]] std::string text(const std::string& key, const std::string& code) const;
    /// True when the language has its own text for the key.
    [[nodiscard]] bool translated(const std::string& key, const std::string& code) const;
    /// Keys in file order.
    [[nodiscard]] const std::vector<std::string>& keys() const { return m_keys; }

private:
    std::vector<std::string> m_keys;
    std::map<std::string, std::map<std::string, std::string>> m_table;
};

} // namespace assetgen
