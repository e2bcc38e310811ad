// TextPainter: sets text with pango (shaping and font fallback for every script of the 55 languages).
#pragma once

#include "Canvas.h"

#include <string>

namespace assetgen {

class TextPainter {
public:
    /// Draws text centred on (cx, cy), shrunk to fit maxWidth, with a fill and an outline. Without a
    /// family: the captions' display face in bold, other scripts from the named fallbacks.
    static void centred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                        double maxWidth, const Colour& fill, const Colour& outline, double outlineWidth,
                        const char* family = nullptr, bool bold = false);
};

} // namespace assetgen
