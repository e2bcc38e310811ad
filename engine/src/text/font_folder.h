// A folder of font files whose "fonts.txt" lists them, best first: a browser page's fonts (it has no
// fontconfig), both the cut-down ones it starts with and the whole ones that come later.
#pragma once

#include "font_source.h"

namespace engine::text {

class FontFolder : public FontSource {
public:
    /// Reads the folder's list once; a folder without one (or with no readable font) is logged and
    /// stays empty.
    explicit FontFolder(std::string folder);
    bool empty() const { return m_entries.empty(); }
    /// By family name and weight; any other family gets the first file of the weight, as fontconfig
    /// would give its default sans-serif.
    FontFile match(const std::string& pattern) override;
    /// Every listed file, in the list's order.
    std::vector<FontFile> fontsForChar(char32_t cp) override;

private:
    struct Entry {
        FontFile file;
        std::string family; // lower case
        bool bold = false;
    };
    std::vector<Entry> m_entries;
};

} // namespace engine::text
