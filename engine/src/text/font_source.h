// Where the font library finds font files beyond the assets: fontconfig on the desktop, the page's own
// font folder in a browser (which has no fontconfig). One implementation is linked per platform.
#pragma once

#include <string>
#include <vector>

namespace engine::text {

struct FontFile {
    std::string path;
    int index = 0; // the face in a collection
};

void fontSourceInit();
/// Drops the source's caches (at exit, so that leak checkers see a clean end).
void fontSourceDone();
/// The best file for a fontconfig-style pattern ("Liberation Sans", "Liberation Sans:bold"); an empty
/// path when there is none.
FontFile matchFontPattern(const std::string& pattern);
/// Files that may hold the character, best first, colour bitmap fonts left out. The caller checks each.
std::vector<FontFile> fontsForChar(char32_t cp);

} // namespace engine::text
