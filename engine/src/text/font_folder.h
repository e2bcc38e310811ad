// A folder of font files whose "fonts.txt" lists them, best first: a browser page's fonts (it has no
// fontconfig), both the cut-down ones it starts with and the whole ones that come later.
#pragma once

#include "font_source.h"

namespace engine::text {

class FontFolder : public FontSource {
public:
    /// The folder's list is read at the first question that finds it (a browser page's files may come
    /// after the first question); until then the folder answers nothing.
    explicit FontFolder(std::string folder);
    /// True while the folder's list has not been found (it is looked for again; the first miss is logged).
    bool empty();
    /// By family name and weight; any other family gets the first file of the weight, as fontconfig
    /// would give its default sans-serif.
    FontFile match(const std::string& pattern) override;
    /// Every listed file, in the list's order.
    std::vector<FontFile> fontsForChar(char32_t cp) override;
    /// 0 until the list has been read, then 1.
    unsigned generation() override;

private:
    struct Entry {
        FontFile file;
        std::string family; // lower case
        bool bold = false;
    };
    bool read(); // true once the list has been read
    std::string m_folder;
    std::vector<Entry> m_entries;
    bool m_read = false;
    bool m_missLogged = false;
};

} // namespace engine::text
