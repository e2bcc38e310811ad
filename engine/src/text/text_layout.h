// Lays out and rasterises a label's text: paragraphs, runs by font, script and direction, shaping,
// line wrapping, right-to-left ordering, fill and outline.
#pragma once

#include "engine/image.h"
#include "engine/label.h"
#include "engine/types.h"

#include <string>
#include <vector>

namespace engine::text {

class FontLibrary;

struct LayoutRequest {
    std::string utf8;
    std::string fontName;
    float fontSize = 12;
    float wrapWidth = 0; // 0: no wrapping
    TextHAlignment align = TextHAlignment::Left;
    int outline = 0;
    Color4B fill{255, 255, 255, 255};
    Color4B outlineColor{0, 0, 0, 255};
    bool measureOnly = false;       // lay out for textSize (and missing) only: no glyph is drawn
    FontLibrary* library = nullptr; // nullptr: the shared one every label uses
};

struct LayoutResult {
    Image image;              // premultiplied; empty for empty text
    Size textSize;            // the text's box, outline included
    std::vector<float> charX; // per source character (logical order): its left x in the image, or -1
    int missing = 0;          // characters no font has
    int dottedCircles = 0;    // dotted circles drawn for marks cut off from their base
};

LayoutResult layoutText(const LayoutRequest& request);

/// UTF-8 to code points; bad bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& s);

} // namespace engine::text
