// Where the font library finds font files beyond the assets: fontconfig on the desktop, the page's own
// font folder in a browser (which has no fontconfig). One platform source is linked per platform; more
// sources (fonts that arrive while the game runs) can be added to the library later.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine::text {

struct FontFile {
    std::string path;
    int index = 0; // the face in a collection
};

class FontSource {
public:
    virtual ~FontSource() = default;
    /// The best file for a fontconfig-style pattern ("Liberation Sans", "Liberation Sans:bold"); an empty
    /// path when there is none.
    virtual FontFile match(const std::string& pattern) = 0;
    /// Files that may hold the character, best first, colour bitmap fonts left out. The caller checks each.
    virtual std::vector<FontFile> fontsForChar(char32_t cp) = 0;
    /// Goes up when the source gains fonts after its first answers (a folder whose files arrive late);
    /// the library then looks up again what it could not find.
    virtual unsigned generation() { return 0; }
};

/// This platform's own source of fonts.
std::unique_ptr<FontSource> platformFontSource();

} // namespace engine::text
