// AssetCatalog: one name a line; '#' starts a comment line; blanks inside names are kept.
#include "AssetCatalog.h"

#include "AssetNameScanner.h"

#include <cstdio>
#include <fstream>

namespace assetgen {

// Stores the list's lines as patterns, which names() later expands through AssetNameScanner; a
// second load adds to the first.
bool AssetCatalog::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read the name list %s\n", file.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // A list with Windows line ends would otherwise leave a carriage return in each name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        m_patterns.push_back(line);
    }
    return true;
}

std::vector<std::string> AssetCatalog::names() const {
    std::vector<std::string> out;
    for (const auto& p : m_patterns) {
        bool unknown = false;
        for (auto& n : AssetNameScanner::expand(p, unknown))
            out.push_back(n);
        // Such a pattern adds no names; the rest are still expanded.
        if (unknown) std::fprintf(stderr, "assetgen: no known range for the pattern \"%s\"\n", p.c_str());
    }
    return out;
}

} // namespace assetgen
