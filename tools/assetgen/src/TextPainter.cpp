// TextPainter: one pango layout per call; the outline is the text path stroked under the fill.
#include "TextPainter.h"

#include "CaptionFaces.h"
#include "Captions.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace assetgen {

// Sets one string as a pango layout, measures it, shrinks it if it is wider than the limit, and
// paints its glyph shapes round the centre point. The caller's transform still applies, so rotated
// text works, and the cairo state is put back at the end.
void TextPainter::centred(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                          double maxWidth, const Colour& fill, const Colour& outline, double outlineWidth,
                          const char* family, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    const std::string list =
        family ? std::string(family) : Captions::fontList(captionfaces::kDisplay.family, "");
    PangoFontDescription* desc = pango_font_description_from_string(list.c_str());
    pango_font_description_set_weight(desc, bold || !family ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double scale = 1.0;
    // Only shrinks: a layout 1060 wide with maxWidth 530 gets 0.5, and a limit of 0 or less turns
    // this off.
    if (maxWidth > 0 && w > maxWidth) scale = maxWidth / w;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, -w / 2.0, -h / 2.0);
    pango_cairo_layout_path(cr, layout);
    if (outlineWidth > 0) {
        cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a);
        // The fill hides the inner half of the stroke, hence the doubling; dividing by scale
        // cancels cairo_scale, so the visible outline keeps its width on shrunk text.
        cairo_set_line_width(cr, outlineWidth * 2 / scale);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
    cairo_fill(cr);
    cairo_restore(cr);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

} // namespace assetgen
