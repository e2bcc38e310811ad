// TextPainter: sets text with pango (shaping and font fallback for every script of the 55 languages).
#pragma once

#include "Canvas.h"

#include <string>

namespace assetgen {

class TextPainter {
public:
    /// The playful display face used for titles and captions; other scripts fall back through fontconfig.
    static constexpr const char* kDisplayFamily =
        "Leckerli One, Noto Sans, Noto Sans Arabic, Noto Sans Devanagari, "
        "Noto Sans Thai, WenQuanYi Micro Hei";

    /// Draws text centred on (cx, cy), shrunk to fit maxWidth, with a fill and an outline.
    static void centred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                        double maxWidth, const Colour& fill, const Colour& outline, double outlineWidth,
                        const char* family = kDisplayFamily, bool bold = false);
};

} // namespace assetgen
