// Fonts by file or family name, each loaded once, and the fallback font for a character that the chosen
// font lacks (through the font sources, cached per character).
#pragma once

#include "font_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::text {

struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    std::string path;
    float size = 0; // the size last set on it
    bool has(char32_t cp) const { return FT_Get_Char_Index(ft, cp) != 0; }
    /// Sets the pixel size (FreeType and HarfBuzz) when it differs.
    void setSize(float px);
};

class FontLibrary {
public:
    /// The library every label uses, on this platform's font source.
    static FontLibrary& shared();
    /// A library of its own on the given source (tests give it a folder of their own fonts).
    explicit FontLibrary(std::unique_ptr<FontSource> source);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    FT_Library ft() const { return m_ft; }
    /// The face for a label's font name: a font file in the assets, else a family through the font source,
    /// else Liberation Sans. Never nullptr while any font is installed.
    Face* resolve(const std::string& fontName);
    /// The first face that has the character: `primary`, the named fallbacks, fallbacks loaded before,
    /// then the font source's; nullptr when no installed font has it.
    Face* faceFor(Face* primary, char32_t cp);
    /// The face for a base character and the marks that follow it, in the same order of preference:
    /// the first that has them all, so a vowel sign never lands in another font than its consonant (which
    /// would draw it on a dotted circle). Else the face of the base alone.
    Face* faceForCluster(Face* primary, const char32_t* cps, size_t count);
    /// The families tried, in order, before any other font for a character the label's font lacks (the
    /// game names them so its text does not depend on what else is installed). Families that are not
    /// installed are logged and left out.
    void setFallbackFamilies(const std::vector<std::string>& families);
    /// Fonts that arrived later (a browser's whole fonts after the cut-down ones), tried after the
    /// sources before them. Characters that no font had are looked up again from now on.
    void addSource(std::unique_ptr<FontSource> source);

private:
    Face* load(const std::string& path, int index);
    std::string match(const std::string& pattern, int& index);
    std::vector<FontFile> fontsForChar(char32_t cp); // from every source, in order
    void refreshSources();                           // forgets the misses when a source has gained fonts
    void forgetMisses();

    FT_Library m_ft = nullptr;
    std::vector<std::unique_ptr<FontSource>> m_sources;   // the platform's first
    unsigned m_generation = 0;                            // the sources' generations, summed
    std::map<std::string, std::unique_ptr<Face>> m_faces; // by path#index
    std::map<std::string, Face*> m_byName;
    std::vector<std::string> m_families; // the families last named by setFallbackFamilies
    std::vector<Face*> m_named;          // those of them installed, in order
    std::vector<Face*> m_fallbacks;      // found through the font source, in the order they were first needed
    std::map<char32_t, Face*> m_fallbackFor; // nullptr: no font had it
};

} // namespace engine::text
