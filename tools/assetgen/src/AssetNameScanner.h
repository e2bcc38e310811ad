// AssetNameScanner: finds the data file names that source code loads (string literals ending in an
// asset extension, printf patterns included) and expands "%d" patterns over the game's ranges.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class AssetNameScanner {
public:
    /// String literals with an asset extension found in one source text (escapes decoded).
    static std::vector<std::string> literalsIn(const std::string& source);
    /// Scans every C, C++ and Java source below the folders (missing folders are skipped).
    static std::set<std::string> scan(const std::vector<std::filesystem::path>& folders);
    /// Expands a name: itself when it has no "%d", else every name its ranges give. unknown is set when
    /// the pattern's ranges are not known (the caller then only asks that some expansion exists).
    static std::vector<std::string> expand(const std::string& pattern, bool& unknown);
    /// An ECMAScript regular expression matching the names a printf pattern can produce
    /// (%d and its width forms: digits, %s: anything, %%: a per cent sign, other text literally).
    static std::string patternRegex(const std::string& pattern);
    /// True when the name ends in an extension of the pack's data files.
    static bool hasAssetExtension(const std::string& name);
};

} // namespace assetgen
