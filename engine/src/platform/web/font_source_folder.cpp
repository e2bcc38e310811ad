// Font files in a browser: the page's data holds a font folder ("/fonts") whose "fonts.txt" lists the
// files best first. A pattern matches by family name and weight; any other family gets the first
// file of the weight, as fontconfig would give its default sans-serif. The page's first files hold the
// fonts cut down to the game's texts; the whole fonts come later into "/fonts/full" (with their own
// list), and from then on draw the characters the cut-down ones lack.
#include "text/font_source.h"

#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

namespace engine::text {

namespace {
constexpr const char* kFontFolder = "/fonts/";
constexpr const char* kFullFolder = "/fonts/full/";
constexpr const char* kList = "fonts.txt";

struct Entry {
    FontFile file;
    std::string family; // lower case
    bool bold = false;
};
std::vector<Entry> g_entries;
bool g_scanned = false;
std::vector<Entry> g_fullEntries;
bool g_fullScanned = false;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The fonts a folder's list names, in its order.
std::vector<Entry> readList(const std::string& folder) {
    std::vector<Entry> entries;
    std::ifstream list(folder + kList);
    if (!list) return entries;
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft)) return entries;
    std::string name;
    while (std::getline(list, name)) {
        if (name.empty() || name[0] == '#') continue;
        const std::string path = folder + name;
        FT_Long faces = 1;
        for (FT_Long i = 0; i < faces; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(ft, path.c_str(), i, &face) || !face) {
                ENGINE_LOGW("text", "cannot read font %s", path.c_str());
                break;
            }
            faces = face->num_faces;
            entries.push_back({{path, int(i)},
                               lower(face->family_name ? face->family_name : ""),
                               (face->style_flags & FT_STYLE_FLAG_BOLD) != 0});
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(ft);
    return entries;
}

void scan() {
    if (g_scanned) return;
    g_scanned = true;
    g_entries = readList(kFontFolder);
    if (g_entries.empty()) ENGINE_LOGE("text", "no fonts listed in %s%s", kFontFolder, kList);
}

// The whole fonts, once they have arrived.
const std::vector<Entry>& fullEntries() {
    if (!g_fullScanned && std::ifstream(std::string(kFullFolder) + kList)) {
        g_fullScanned = true;
        g_fullEntries = readList(kFullFolder);
    }
    return g_fullEntries;
}
} // namespace

void fontSourceInit() {
    scan();
}

void fontSourceDone() {
    g_entries.clear();
    g_scanned = false;
    g_fullEntries.clear();
    g_fullScanned = false;
}

FontFile matchFontPattern(const std::string& pattern) {
    scan();
    const auto colon = pattern.find(':');
    const std::string family = lower(pattern.substr(0, colon));
    const bool bold =
        colon != std::string::npos && lower(pattern.substr(colon + 1)).find("bold") != std::string::npos;
    const Entry* best = nullptr;
    int bestScore = -1;
    for (const Entry& e : g_entries) {
        const int score = (e.family == family ? 2 : 0) + (e.bold == bold ? 1 : 0);
        if (score > bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return best ? best->file : FontFile{};
}

std::vector<FontFile> fontsForChar(char32_t) {
    scan();
    std::vector<FontFile> out;
    for (const std::vector<Entry>* list : {&std::as_const(g_entries), &fullEntries()})
        for (const Entry& e : *list)
            out.push_back(e.file);
    return out;
}

} // namespace engine::text
