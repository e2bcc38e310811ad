// Font files listed in a folder's "fonts.txt", read once with FreeType for their family and weight.
#include "font_folder.h"

#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

namespace engine::text {

namespace {
// Turns a folder's list file into entries of path, face index, lower-case family and bold flag,
// and answers font questions from them. Each public question goes through read(), which does its
// work once, at the first call that can open the list; until then the answers are those of an
// empty folder and the next call tries again. match scores the entries, while fontsForChar hands
// out all of them without looking at the character.
constexpr const char* kList = "fonts.txt";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

FontFolder::FontFolder(std::string folder) : m_folder(std::move(folder)) {
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

bool FontFolder::read() {
    if (m_read) return true;
    std::ifstream list(m_folder + kList);
    if (!list) {
        if (!m_missLogged) ENGINE_LOGW("text", "no fonts listed in %s%s (yet)", m_folder.c_str(), kList);
        m_missLogged = true;
        return false;
    }
    // Set before FreeType starts, so neither a failed start nor unreadable fonts are tried again.
    m_read = true;
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft)) {
        ENGINE_LOGE("text", "FreeType does not start: no fonts from %s", m_folder.c_str());
        return true;
    }
    std::string name;
    while (std::getline(list, name)) {
        if (name.empty() || name[0] == '#') continue;
        const std::string path = m_folder + name;
        // Starts at 1 so that face 0 is opened; that face then tells the real count, and a
        // collection of three gives entries with index 0, 1 and 2.
        FT_Long faces = 1;
        for (FT_Long i = 0; i < faces; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(ft, path.c_str(), i, &face) || !face) {
                ENGINE_LOGW("text", "cannot read font %s", path.c_str());
                break;
            }
            faces = face->num_faces;
            m_entries.push_back({{path, int(i)},
                                 lower(face->family_name ? face->family_name : ""),
                                 (face->style_flags & FT_STYLE_FLAG_BOLD) != 0});
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(ft);
    if (m_entries.empty()) ENGINE_LOGE("text", "no font of %s%s can be read", m_folder.c_str(), kList);
    return true;
}

bool FontFolder::empty() {
    read();
    return m_entries.empty();
}

unsigned FontFolder::generation() {
    return read() ? 1 : 0;
}

FontFile FontFolder::match(const std::string& pattern) {
    read();
    const auto colon = pattern.find(':');
    const std::string family = lower(pattern.substr(0, colon));
    const bool bold =
        colon != std::string::npos && lower(pattern.substr(colon + 1)).find("bold") != std::string::npos;
    const Entry* best = nullptr;
    int bestScore = -1;
    for (const Entry& e : m_entries) {
        // The right family in the wrong weight scores 2 and beats another family in the right
        // weight, which scores 1. Ties keep the earlier entry, and starting from -1 lets even a
        // score of 0 win, so only an empty list gives an empty path.
        const int score = (e.family == family ? 2 : 0) + (e.bold == bold ? 1 : 0);
        if (score > bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return best ? best->file : FontFile{};
}

std::vector<FontFile> FontFolder::fontsForChar(char32_t) {
    read();
    std::vector<FontFile> out;
    for (const Entry& e : m_entries)
        out.push_back(e.file);
    return out;
}

} // namespace engine::text
