// Translations: lines starting with '#' are comments; the first other line names the columns.
#include "Translations.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

// Reads a tab-separated table into a map from key to language code to text, and answers lookups
// from it. load() takes the first line that is neither blank nor a comment as the column codes and
// files each later line under its first cell; text() and translated() then only read.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    // Empty cells between tabs are kept, so later cells stay in their columns.
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    return cells;
}

} // namespace

bool Translations::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<std::string> columns;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto cells = splitTabs(line);
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        if (cells.empty()) continue;
        m_keys.push_back(cells[0]);
        auto& row = m_table[cells[0]];
        // Cells beyond the header are dropped, and empty ones are not stored, which lets text()
        // fall back to English.
        for (size_t i = 1; i < cells.size() && i < columns.size(); ++i)
            if (!cells[i].empty()) row[columns[i]] = cells[i];
    }
    // Checked after reading, so rows are already stored when this fails.
    if (columns.size() < 2 || columns[1] != "en") {
        std::fprintf(stderr, "assetgen: %s has no English column\n", file.c_str());
        return false;
    }
    return true;
}

bool Translations::translated(const std::string& key, const std::string& code) const {
    auto it = m_table.find(key);
    return it != m_table.end() && it->second.count(code) != 0;
}

std::string Translations::text(const std::string& key, const std::string& code) const {
    auto it = m_table.find(key);
    if (it == m_table.end()) return key;
    auto jt = it->second.find(code);
    if (jt != it->second.end()) return jt->second;
    jt = it->second.find("en");
    return jt != it->second.end() ? jt->second : key;
}

} // namespace assetgen
