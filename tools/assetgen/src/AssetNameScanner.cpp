// AssetNameScanner: a small lexer that skips comments and character literals, so a quote in a comment
// never starts a string; adjacent literals are joined as the compiler would.
#include "AssetNameScanner.h"

#include "PackWriter.h"
#include "PieceGeometry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace assetgen {

namespace {

// Collects asset names from source text and turns printf patterns into concrete names or regular
// expressions. scan walks the folders, passes each source file to literalsIn and gathers the
// results in a set, so a name used in several places appears once. literalsIn keeps a joined
// literal only if hasAssetExtension accepts it. expand and patternRegex work on one pattern at a
// time: the first needs a known number range, the second does not.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Counts matches that do not overlap. expand passes "%d", so a width form such as "%02d" is not
// counted as a slot.
int countOf(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}

std::string replaceFirst(std::string s, const std::string& what, const std::string& with) {
    const auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

} // namespace

// The comparison is made on a lower-case copy, so "A.PNG" counts as well.
bool AssetNameScanner::hasAssetExtension(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    for (const char* ext : {".png", ".mp3", ".json", ".atlas", ".plist", ".ttf", ".wav", ".ogg", ".fnt"})
        if (endsWith(lower, ext)) return true;
    return false;
}

std::vector<std::string> AssetNameScanner::literalsIn(const std::string& src) {
    std::vector<std::string> found;
    std::string joined;
    bool pending = false; // a literal was just closed; another may follow and join it
    size_t i = 0;
    // Ends the current run of adjacent literals. Without a pending literal it adds nothing, so it
    // may be called after every other character.
    auto flush = [&] {
        if (pending && hasAssetExtension(joined)) found.push_back(joined);
        joined.clear();
        pending = false;
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            // Stops on the line break, which counts as blank space, so literals on either side of
            // a comment still join.
            i = src.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            const auto end = src.find("*/", i + 2);
            i = end == std::string::npos ? src.size() : end + 2;
            continue;
        }
        // Skipped as a unit, so that '"' does not open a string; the backslash test keeps '\''
        // from ending early.
        if (c == '\'') {
            ++i;
            while (i < src.size() && src[i] != '\'') {
                if (src[i] == '\\') ++i;
                ++i;
            }
            ++i;
            flush();
            continue;
        }
        if (c == '"') {
            std::string text;
            ++i;
            // Stopping at the line's end keeps an unclosed quote from swallowing the rest of the
            // source.
            while (i < src.size() && src[i] != '"' && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < src.size()) {
                    const char e = src[i + 1];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                    continue;
                }
                text += src[i++];
            }
            ++i;
            joined += text;
            pending = true;
            continue;
        }
        // Blank space keeps the run open, anything else closes it: "img_" "1.png", "b.mp3" gives
        // img_1.png and b.mp3, because the comma flushes the first pair.
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) flush();
        ++i;
    }
    flush();
    return found;
}

std::set<std::string> AssetNameScanner::scan(const std::vector<std::filesystem::path>& folders) {
    std::set<std::string> names;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        // The error_code forms report failures without throwing. An error while stepping ends this
        // folder's walk, but the names found so far are kept.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".cc" && ext != ".h" && ext != ".hpp" && ext != ".c" &&
                ext != ".java")
                continue;
            std::string text;
            if (!readFile(it->path(), text)) continue;
            for (auto& name : literalsIn(text))
                names.insert(name);
        }
    }
    return names;
}

// For example, "Level_%02d.png" becomes "Level_[0-9]+\.png": the width digits are skipped, the
// conversion becomes a digit run and the dot is escaped. A per cent sign that starts no known form
// is kept as plain text.
std::string AssetNameScanner::patternRegex(const std::string& pattern) {
    std::string re;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            size_t j = i + 1;
            while (j < pattern.size() &&
                   (std::isdigit(static_cast<unsigned char>(pattern[j])) || pattern[j] == '.'))
                ++j;
            if (j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i' || pattern[j] == 'u')) {
                re += "[0-9]+";
                i = j;
                continue;
            }
            if (j < pattern.size() && pattern[j] == 's') {
                re += ".*";
                i = j;
                continue;
            }
            if (pattern[i + 1] == '%') {
                re += "%";
                ++i;
                continue;
            }
        }
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re;
}

std::vector<std::string> AssetNameScanner::expand(const std::string& pattern, bool& unknown) {
    unknown = false;
    const int slots = countOf(pattern, "%d");
    if (slots == 0) return {pattern};
    std::vector<std::string> out;
    // The slots are the grid's rows and columns, then the piece's row and column, both from 1. A
    // grid of 2 by 3 would give six names.
    if (slots == 4 && startsWith(pattern, "Puzzle_")) {
        for (const auto& g : PieceGeometry::grids())
            for (int r = 1; r <= g[0]; ++r)
                for (int c = 1; c <= g[1]; ++c) {
                    char buf[256];
                    std::snprintf(buf, sizeof buf, pattern.c_str(), g[0], g[1], r, c);
                    out.push_back(buf);
                }
        return out;
    }
    if (slots != 1) {
        unknown = true;
        return {};
    }
    // hi stays -1 until a prefix matches, which marks the range as unknown further down.
    int lo = 0, hi = -1;
    static const char* cheers[] = {"CLEVER_",    "CORRECT_",   "EXCELLENT_", "FABULOUS_",
                                   "FANTASTIC_", "lovely_",    "superb_",    "tarrific_",
                                   "too_good_",  "very_good_", "very_nice_", "wow_"};
    static const char* animals[] = {"Level_",           "Original_Image_",        "Preview_Image_",
                                    "Selected_Animal_", "Animal_Complete_vocal_", "Animal_"};
    if (startsWith(pattern, "FlagNo_")) {
        lo = 1;
        hi = 55;
    } else if (startsWith(pattern, "Animation_Playarea_") || startsWith(pattern, "Ainamation_Playarea_")) {
        lo = 1;
        hi = 10;
    } else {
        // Cheers count from 0, so a match gives 55 names, 0 to 54; the ending must match too.
        for (const char* p : cheers)
            if (startsWith(pattern, p) && endsWith(pattern, "_%d.mp3")) lo = 0, hi = 54;
        for (const char* p : animals)
            if (hi < 0 && startsWith(pattern, p)) lo = 1, hi = 24;
    }
    if (hi < 0) {
        unknown = true;
        return {};
    }
    // Both ends are included: "Level_%d.png" gives Level_1.png to Level_24.png.
    for (int n = lo; n <= hi; ++n)
        out.push_back(replaceFirst(pattern, "%d", std::to_string(n)));
    return out;
}

} // namespace assetgen
