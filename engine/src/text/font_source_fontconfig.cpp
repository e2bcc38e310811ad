// Font files through fontconfig: a pattern's best match, and the fonts that cover a character.
#include "font_source.h"

#include <fontconfig/fontconfig.h>

namespace engine::text {

namespace {
// Answers font questions with fontconfig and turns its patterns into plain paths and face indexes.
// Both questions build a pattern, apply the configuration's rules and then the defaults, and only
// then match or sort, as fontconfig requires. match takes the single nearest font, which need not
// be of the family asked for, while fontsForChar ranks the fonts and keeps those that hold the
// character.
class FontconfigSource : public FontSource {
public:
    FontconfigSource() { FcInit(); }
    // Drops fontconfig's caches, so that leak checkers see a clean end.
    ~FontconfigSource() override { FcFini(); }
    FontFile match(const std::string& pattern) override;
    std::vector<FontFile> fontsForChar(char32_t cp) override;
};
} // namespace

std::unique_ptr<FontSource> platformFontSource() {
    return std::make_unique<FontconfigSource>();
}

FontFile FontconfigSource::match(const std::string& pattern) {
    FontFile out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
        // Points into m, so it is not freed here, and the path has to be copied into out before m
        // is destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<char*>(file);
        if (FcPatternGetInteger(m, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

std::vector<FontFile> FontconfigSource::fontsForChar(char32_t cp) {
    std::vector<FontFile> out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, FcChar32(cp));
    // The pattern takes its own reference to the set, so cs still has to be destroyed below.
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // FcFalse turns trimming off, so fonts that add no characters beyond those of earlier fonts
    // stay in the list.
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        FcCharSet* fcs = nullptr;
        // The sort only ranks, so fonts without the character are in the set too and are dropped
        // here.
        if (FcPatternGetCharSet(f, FC_CHARSET, 0, &fcs) != FcResultMatch ||
            !FcCharSetHasChar(fcs, FcChar32(cp)))
            continue;
        FcBool colour = FcFalse;
        if (FcPatternGetBool(f, FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
        FcChar8* file = nullptr;
        FontFile ff;
        if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(f, FC_INDEX, 0, &ff.index);
        ff.path = reinterpret_cast<char*>(file);
        out.push_back(std::move(ff));
    }
    if (set) FcFontSetDestroy(set);
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return out;
}

} // namespace engine::text
