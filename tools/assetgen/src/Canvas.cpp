// Canvas: thin RAII wrapper over cairo.
#include "Canvas.h"

#include "PngEncoder.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Draws filled shapes, gradients and scaled images on an ARGB32 cairo surface that the Canvas
// creates and frees together with its context. The drawing methods share that context, so each
// call paints over the earlier ones. roundedRect only lays down a path, which fillRoundedRect
// fills and strokes, and fillCircle goes through fillEllipse. The finished surface leaves as PNG
// bytes through PngEncoder.
Colour rgb(unsigned hex, double alpha) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)) {}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

std::string pngBytes(cairo_surface_t* surface) {
    return PngEncoder::encode(surface);
}

std::string Canvas::png() const {
    return pngBytes(m_surface);
}

void Canvas::setColour(const Colour& c) const {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
}

void Canvas::fillRect(double x, double y, double w, double h, const Colour& c) const {
    setColour(c);
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_fill(m_cr);
}

void Canvas::roundedRect(double x, double y, double w, double h, double radius) const {
    // The radius is capped at half the shorter side: 30 on a 100 by 40 box becomes 20, giving
    // round ends.
    const double r = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(m_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(m_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(m_cr);
}

void Canvas::fillRoundedRect(double x, double y, double w, double h, double radius, const Colour& fill,
                             const Colour& stroke, double strokeWidth) const {
    // Cairo centres a stroke on its path, so the path moves in by half the width: with a stroke of
    // 4 it moves in by 2 and the outer edge meets the given box.
    const double inset = strokeWidth / 2;
    roundedRect(x + inset, y + inset, w - strokeWidth, h - strokeWidth, radius);
    setColour(fill);
    if (strokeWidth > 0) {
        cairo_fill_preserve(m_cr);
        setColour(stroke);
        cairo_set_line_width(m_cr, strokeWidth);
        cairo_stroke(m_cr);
    } else {
        cairo_fill(m_cr);
    }
}

void Canvas::fillCircle(double cx, double cy, double r, const Colour& c) const {
    fillEllipse(cx, cy, r, r, c);
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, const Colour& c) const {
    // A scale of 0 would put the cairo context into an error state and stop all later drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, rx, ry);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, so the fill uses the ellipse without the scaling staying in
    // force.
    cairo_restore(m_cr);
    setColour(c);
    cairo_fill(m_cr);
}

void Canvas::verticalGradient(const Colour& top, const Colour& bottom) const {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, m_height);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(m_cr, p);
    cairo_paint(m_cr);
    cairo_pattern_destroy(p);
}

void Canvas::drawSurface(cairo_surface_t* image, double x, double y, double w, double h, double alpha) const {
    if (!image) return;
    const int iw = cairo_image_surface_get_width(image);
    const int ih = cairo_image_surface_get_height(image);
    if (iw <= 0 || ih <= 0) return;
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    // Width and height scale separately, so a 200 by 100 image drawn at 100 by 100 is squeezed
    // sideways.
    cairo_scale(m_cr, w / iw, h / ih);
    cairo_set_source_surface(m_cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(m_cr, alpha);
    cairo_restore(m_cr);
}

} // namespace assetgen
