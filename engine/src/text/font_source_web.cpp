// Fonts in a browser: the page's data holds a font folder ("/fonts") with the fonts cut down to the
// game's texts; the whole fonts come later (the page adds their folder when they are in).
#include "font_folder.h"

namespace engine::text {

std::unique_ptr<FontSource> platformFontSource() {
    return std::make_unique<FontFolder>("/fonts/");
}

} // namespace engine::text
