// Font files listed in a folder's "fonts.txt", read once with FreeType for their family and weight.
#include "font_folder.h"

#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <fstream>

namespace engine::text {

namespace {
constexpr const char* kList = "fonts.txt";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

FontFolder::FontFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::ifstream list(folder + kList);
    FT_Library ft = nullptr;
    if (list && !FT_Init_FreeType(&ft)) {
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
                m_entries.push_back({{path, int(i)},
                                     lower(face->family_name ? face->family_name : ""),
                                     (face->style_flags & FT_STYLE_FLAG_BOLD) != 0});
                FT_Done_Face(face);
            }
        }
        FT_Done_FreeType(ft);
    }
    if (m_entries.empty()) ENGINE_LOGE("text", "no fonts listed in %s%s", folder.c_str(), kList);
}

FontFile FontFolder::match(const std::string& pattern) {
    const auto colon = pattern.find(':');
    const std::string family = lower(pattern.substr(0, colon));
    const bool bold =
        colon != std::string::npos && lower(pattern.substr(colon + 1)).find("bold") != std::string::npos;
    const Entry* best = nullptr;
    int bestScore = -1;
    for (const Entry& e : m_entries) {
        const int score = (e.family == family ? 2 : 0) + (e.bold == bold ? 1 : 0);
        if (score > bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return best ? best->file : FontFile{};
}

std::vector<FontFile> FontFolder::fontsForChar(char32_t) {
    std::vector<FontFile> out;
    for (const Entry& e : m_entries)
        out.push_back(e.file);
    return out;
}

} // namespace engine::text
