// AnimalArtist: the head is a soft-edged disc of the artwork (or a separate face emoji); the body
// keeps the neck under the disc's rim so that a tilting head never opens a gap.
#include "AnimalArtist.h"

#include <cmath>

namespace assetgen {

namespace {

/// Paints a radial alpha mask over the disc: full inside inner, fading to nothing at outer.
cairo_pattern_t* discMask(double cx, double cy, double inner, double outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, inner, cx, cy, outer);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    return p;
}

} // namespace

PixelBox opaqueBox(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) > 4) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

cairo_surface_t* AnimalArtist::recolouredBody(const AnimalInfo& a, int size) const {
    cairo_surface_t* s = m_emoji.render(a.bodyEmoji, size);
    if (s && a.tint != 0)
        EmojiLibrary::tint(s, a.tint);
    else if (s && (a.hue != 0 || a.saturation != 1 || a.lightness != 1))
        EmojiLibrary::recolour(s, a.hue, a.saturation, a.lightness);
    return s;
}

cairo_surface_t* AnimalArtist::body(const AnimalInfo& a, int size) const {
    cairo_surface_t* s = recolouredBody(a, size);
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    const double cx = a.head.cx * size, cy = a.head.cy * size, r = a.head.r * size;
    // Remove the middle of the head (all of it when a separate face covers it).
    const double inner = a.headEmoji.empty() ? 0.55 * r : 0.6 * r;
    const double outer = 0.8 * r;
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_pattern_t* mask = discMask(cx, cy, inner, outer);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

cairo_surface_t* AnimalArtist::head(const AnimalInfo& a, int size) const {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(out);
    const double cx = a.head.cx * size, cy = a.head.cy * size, r = a.head.r * size;
    bool ok = true;
    if (!a.headEmoji.empty()) {
        ok = m_emoji.draw(cr, a.headEmoji, cx - r, cy - r, 2 * r, 2 * r);
    } else {
        cairo_surface_t* src = recolouredBody(a, size);
        ok = src != nullptr;
        if (src) {
            cairo_set_source_surface(cr, src, 0, 0);
            cairo_pattern_t* mask = discMask(cx, cy, 0.85 * r, r);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_surface_destroy(src);
        }
    }
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(out);
    return out;
}

cairo_surface_t* AnimalArtist::whole(const AnimalInfo& a, int size) const {
    cairo_surface_t* b = body(a, size);
    cairo_surface_t* h = head(a, size);
    if (!b || !h) {
        if (b) cairo_surface_destroy(b);
        if (h) cairo_surface_destroy(h);
        return nullptr;
    }
    cairo_t* cr = cairo_create(b);
    cairo_set_source_surface(cr, h, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(h);
    cairo_surface_flush(b);
    return b;
}

} // namespace assetgen
