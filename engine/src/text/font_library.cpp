// Font lookup: asset files first (through FileUtils), "Arial"-like names mapped to the metric-compatible
// Liberation fonts, everything else through the platform's font source (fontconfig on the desktop).
#include "font_library.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <hb-ft.h>

#include <algorithm>
#include <cctype>

namespace engine::text {

// Finds a FreeType and HarfBuzz face for a font name, a character or a cluster, and keeps what it
// finds. load opens a file once per path and face index, and m_faces owns the result until the
// library is destroyed, so the other containers can hold plain pointers. Lookups try faces already
// known before they ask the sources, in the order these were added. resolve and faceFor remember a
// miss as nullptr; refreshSources drops such misses when the sum of the sources' generations
// changes, so it has to run before a remembered answer is used.
void Face::setSize(float px) {
    if (px == size) return;
    size = px;
    // FreeType takes the size in 64ths of a point, and at 72 dpi a point is a pixel: 12.3 px gives
    // 787.2, plus 0.5 and cut to 787. A width of 0 means the same as the height.
    FT_Set_Char_Size(ft, 0, FT_F26Dot6(px * 64.f + 0.5f), 72, 72);
    // The HarfBuzz font holds a scale taken from the FreeType face, so without this call shaping
    // would go on at the old size.
    hb_ft_font_changed(hb);
}

FontLibrary& FontLibrary::shared() {
    static FontLibrary lib(platformFontSource());
    return lib;
}

FontLibrary::FontLibrary(std::unique_ptr<FontSource> source) {
    if (FT_Init_FreeType(&m_ft)) ENGINE_LOGE("text", "FreeType does not start");
    if (source) m_sources.push_back(std::move(source));
}

FontLibrary::~FontLibrary() {
    // hb_font_destroy gives back the face reference that load had HarfBuzz take, and FT_Done_Face
    // the library's own. Both must come before FT_Done_FreeType, which frees faces still open.
    for (auto& [k, f] : m_faces) {
        hb_font_destroy(f->hb);
        FT_Done_Face(f->ft);
    }
    m_faces.clear();
    if (m_ft) FT_Done_FreeType(m_ft);
    m_sources.clear();
}

Face* FontLibrary::load(const std::string& path, int index) {
    std::string key = path + "#" + std::to_string(index);
    if (auto it = m_faces.find(key); it != m_faces.end()) return it->second.get();
    FT_Face ft = nullptr;
    if (!m_ft || FT_New_Face(m_ft, path.c_str(), index, &ft) || !ft) {
        ENGINE_LOGE("text", "cannot load font %s", path.c_str());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(ft)) {
        // Bitmap-only fonts (colour emoji strikes) do not scale to a label's size.
        FT_Done_Face(ft);
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->ft = ft;
    face->path = path;
    face->hb = hb_ft_font_create_referenced(ft);
    // A new Face has size 0, so this does not return early, and FreeType and HarfBuzz start out at
    // the same size.
    face->setSize(12);
    Face* raw = face.get();
    m_faces[key] = std::move(face);
    return raw;
}

std::string FontLibrary::match(const std::string& pattern, int& index) {
    // The first source that gives a path wins and later ones are not asked; index is written only
    // in that case.
    for (const auto& source : m_sources) {
        FontFile f = source->match(pattern);
        if (f.path.empty()) continue;
        index = f.index;
        return f.path;
    }
    return {};
}

std::vector<FontFile> FontLibrary::fontsForChar(char32_t cp) {
    std::vector<FontFile> out;
    for (const auto& source : m_sources) {
        std::vector<FontFile> files = source->fontsForChar(cp);
        out.insert(out.end(), files.begin(), files.end());
    }
    return out;
}

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
bool isFontFileName(const std::string& name) {
    std::string l = lower(name);
    for (const char* ext : {".ttf", ".otf", ".ttc"})
        if (l.size() > 4 && l.compare(l.size() - 4, 4, ext) == 0) return true;
    return false;
}
// Families the game names, with free fonts of the same metrics.
std::string familyPattern(const std::string& name) {
    std::string l = lower(name);
    struct Alias {
        const char* from;
        const char* to;
    };
    static const Alias aliases[] = {
        {"arial", "Liberation Sans"},
        {"arial bold", "Liberation Sans:bold"},
        {"arial-boldmt", "Liberation Sans:bold"},
        {"arial rounded mt bold", "Liberation Sans:bold"},
        {"arialroundedmtbold", "Liberation Sans:bold"},
        {"helvetica", "Liberation Sans"},
        {"helvetica-bold", "Liberation Sans:bold"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"marker felt", "Liberation Sans:bold"},
    };
    for (const Alias& a : aliases)
        if (l == a.from) return a.to;
    return name;
}
} // namespace

Face* FontLibrary::resolve(const std::string& fontName) {
    // Comes before the lookup, since it may drop a remembered nullptr and so let this name be
    // searched again.
    refreshSources();
    if (auto it = m_byName.find(fontName); it != m_byName.end()) return it->second;
    Face* face = nullptr;
    std::string family = fontName;
    if (isFontFileName(fontName)) {
        auto* fu = FileUtils::getInstance();
        if (fu->isFileExist(fontName)) face = load(fu->fullPathForFilename(fontName), 0);
        if (!face) {
            // A font file the assets lack: use its base name as a family (an "Arial.ttf" still finds
            // Liberation Sans), else the default.
            std::string base = fontName.substr(fontName.find_last_of('/') + 1);
            // "fonts/Arial.ttf" gives "Arial.ttf" and then "Arial". isFontFileName has made sure
            // of a four-character ending, so the subtraction cannot wrap; "fonts/.ttf" leaves an
            // empty family, which becomes Liberation Sans below.
            family = base.substr(0, base.size() - 4);
            ENGINE_LOGW("text", "font %s is not in the assets; using a system font", fontName.c_str());
        }
    }
    if (!face) {
        std::string pattern = familyPattern(family);
        int index = 0;
        std::string path = match(pattern.empty() ? "Liberation Sans" : pattern, index);
        if (!path.empty()) face = load(path, index);
    }
    // Reached when no source had a match or the matched file did not load, such as a font with
    // bitmaps only.
    if (!face) {
        int index = 0;
        std::string path = match("Liberation Sans", index);
        if (!path.empty()) face = load(path, index);
    }
    if (!face) ENGINE_LOGE("text", "no font at all for %s", fontName.c_str());
    m_byName[fontName] = face;
    return face;
}

Face* FontLibrary::faceFor(Face* primary, char32_t cp) {
    if (primary && primary->has(cp)) return primary;
    refreshSources();
    for (Face* f : m_named)
        if (f->has(cp)) return f;
    for (Face* f : m_fallbacks)
        if (f->has(cp)) return f;
    // A face found for a character is also in m_fallbacks, where the loop above meets it, so an
    // entry that gets here is a remembered miss and spares the sources another search.
    if (auto it = m_fallbackFor.find(cp); it != m_fallbackFor.end()) return it->second;

    Face* found = nullptr;
    for (const FontFile& f : fontsForChar(cp)) {
        Face* face = load(f.path, f.index);
        if (face && face->has(cp)) {
            found = face;
            break;
        }
    }
    if (found && std::find(m_fallbacks.begin(), m_fallbacks.end(), found) == m_fallbacks.end())
        m_fallbacks.push_back(found);
    m_fallbackFor[cp] = found;
    return found;
}

Face* FontLibrary::faceForCluster(Face* primary, const char32_t* cps, size_t count) {
    // cps[0] is read whatever count says, so the caller must pass at least one character.
    Face* base = faceFor(primary, cps[0]);
    auto hasAll = [&](const Face* f) {
        for (size_t i = 0; i < count; ++i) {
            const char32_t cp = cps[i];
            // Joiners and variation selectors need no glyph of their own.
            if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F)) continue;
            if (!f->has(cp)) return false;
        }
        return true;
    };
    if (count <= 1 || !base || hasAll(base)) return base;
    if (primary && hasAll(primary)) return primary;
    for (Face* f : m_named)
        if (hasAll(f)) return f;
    for (Face* f : m_fallbacks)
        if (hasAll(f)) return f;
    // A face found here joins m_fallbacks, so the next cluster it covers is served by the loop
    // above without asking the sources.
    for (const FontFile& file : fontsForChar(cps[0])) {
        Face* f = load(file.path, file.index);
        if (f && hasAll(f)) {
            if (std::find(m_fallbacks.begin(), m_fallbacks.end(), f) == m_fallbacks.end())
                m_fallbacks.push_back(f);
            return f;
        }
    }
    return base;
}

void FontLibrary::setFallbackFamilies(const std::vector<std::string>& families) {
    refreshSources();
    // Stored after the refresh, which may itself call this method with the earlier families.
    m_families = families;
    std::vector<Face*> named;
    for (const std::string& family : families) {
        int index = 0;
        const std::string path = match(family, index);
        Face* face = path.empty() ? nullptr : load(path, index);
        // fontconfig answers every pattern with something; only the family asked for counts.
        const std::string got = face && face->ft->family_name ? lower(face->ft->family_name) : "";
        // "Liberation Sans:bold" is compared as "liberation sans", so the weight asked for plays
        // no part in the check.
        const std::string want = lower(family.substr(0, family.find(':')));
        if (!face || got != want) {
            ENGINE_LOGW("text", "fallback font %s is not installed", family.c_str());
            continue;
        }
        named.push_back(face);
    }
    if (named == m_named) return;
    m_named = std::move(named);
    m_fallbackFor.clear(); // a character's best face may be another now
}

void FontLibrary::addSource(std::unique_ptr<FontSource> source) {
    if (!source) return;
    m_sources.push_back(std::move(source));
    // A new source that reports 0 would leave the sum as it was and the refresh would return
    // early; this value forces a difference.
    m_generation = ~0u; // looked at again at the next question
    refreshSources();
}

void FontLibrary::refreshSources() {
    unsigned generation = 0;
    for (const auto& source : m_sources)
        generation += source->generation();
    if (generation == m_generation) return;
    // Stored before setFallbackFamilies runs, because that calls refreshSources again; the equal
    // sum then returns at once and ends the recursion.
    m_generation = generation;
    forgetMisses();
    // Families named while their fonts had not come yet are there now.
    if (m_named.size() < m_families.size()) setFallbackFamilies(std::vector<std::string>(m_families));
}

void FontLibrary::forgetMisses() {
    // What no font had may be in the new ones; what was found stays where it was found.
    std::erase_if(m_fallbackFor, [](const auto& entry) { return entry.second == nullptr; });
    std::erase_if(m_byName, [](const auto& entry) { return entry.second == nullptr; });
}

} // namespace engine::text
