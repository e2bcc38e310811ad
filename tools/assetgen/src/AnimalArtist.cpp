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

namespace {

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void source(cairo_t* cr, unsigned hex, double alpha = 1) {
    cairo_set_source_rgba(cr, ((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0,
                          alpha);
}

/// Dark bands across a tail: painted only where the artwork already is (ATOP), inside the tail's disc.
void ringTail(cairo_t* cr, const UnitCircle& tail, double size, unsigned hex, int rings, bool hanging) {
    cairo_save(cr);
    cairo_arc(cr, tail.cx * size, tail.cy * size, tail.r * size * 1.15, 0, 2 * M_PI);
    // A hanging tail (the lemur's) runs on below its curl, down the back of the body.
    if (hanging)
        cairo_rectangle(cr, (tail.cx - 0.06) * size, tail.cy * size, 0.2 * size, (1 - tail.cy) * size * 0.8);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    source(cr, hex);
    const double top = (tail.cy - tail.r) * size, step = (tail.r * 2 + (1 - tail.cy) * 0.8) * size / rings;
    for (int i = 0; i < rings; ++i)
        cairo_rectangle(cr, 0, top + i * step + step * 0.5, size, step * 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
}

/// Darkens everything below a line (socks, hooves), only where the artwork is.
void socks(cairo_t* cr, double fromY, double size, unsigned hex) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    source(cr, hex);
    cairo_rectangle(cr, 0, fromY * size, size, size);
    cairo_fill(cr);
    cairo_restore(cr);
}

/// A chameleon on its own: body with a crest, a curled tail, a helmet head with a turret eye and four
/// gripping legs; in the unit square, facing left, feet on the bottom line.
void drawChameleon(cairo_t* cr, double size) {
    cairo_save(cr);
    cairo_scale(cr, size, size);
    const unsigned skin = 0x5cb83a, dark = 0x2f7d25, belly = 0xd8e85a;
    // Legs: short bent limbs (hip, knee, mitten foot) under a low body.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double legs[4] = {0.34, 0.44, 0.62, 0.72};
    for (int i = 0; i < 4; ++i) {
        const bool far = i == 1 || i == 2;
        const double knee = i < 2 ? -0.05 : 0.05;
        source(cr, far ? dark : skin);
        cairo_set_line_width(cr, 0.05);
        cairo_move_to(cr, legs[i], 0.7);
        cairo_line_to(cr, legs[i] + knee, 0.84);
        cairo_line_to(cr, legs[i], 0.95);
        cairo_stroke(cr);
        ellipsePath(cr, legs[i], 0.965, 0.04, 0.022);
        cairo_fill(cr);
    }
    // Everything else sits lower, on the legs.
    cairo_translate(cr, 0, 0.14);
    // Tail curling into a spiral behind the body, clear of the near hind leg's knee: touching, the two
    // would be one piece of artwork and the curl would lift the leg with it.
    source(cr, skin);
    cairo_set_line_width(cr, 0.075);
    cairo_move_to(cr, 0.72, 0.5);
    cairo_curve_to(cr, 0.86, 0.46, 0.96, 0.56, 0.93, 0.68);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.042);
    cairo_move_to(cr, 0.93, 0.68);
    cairo_curve_to(cr, 0.925, 0.79, 0.83, 0.79, 0.835, 0.705);
    cairo_curve_to(cr, 0.84, 0.635, 0.905, 0.645, 0.895, 0.705);
    cairo_stroke(cr);
    // Body: an arched oval with a saw-tooth crest along the back.
    source(cr, skin);
    ellipsePath(cr, 0.52, 0.5, 0.25, 0.14);
    cairo_fill(cr);
    cairo_move_to(cr, 0.3, 0.42);
    for (int i = 0; i <= 9; ++i) {
        const double x = 0.3 + i * 0.045, y = 0.4 - 0.06 * std::sin(M_PI * i / 9.0);
        cairo_line_to(cr, x + 0.022, y - 0.04);
        cairo_line_to(cr, x + 0.045, y);
    }
    cairo_line_to(cr, 0.72, 0.46);
    cairo_close_path(cr);
    cairo_fill(cr);
    source(cr, belly, 0.8);
    ellipsePath(cr, 0.52, 0.6, 0.17, 0.025);
    cairo_fill(cr);
    source(cr, dark, 0.7);
    for (int i = 0; i < 4; ++i) {
        ellipsePath(cr, 0.4 + i * 0.08, 0.48, 0.022, 0.07, 0.25);
        cairo_fill(cr);
    }
    // Head: a pointed helmet (casque) over the jaw.
    source(cr, skin);
    cairo_move_to(cr, 0.06, 0.46);
    cairo_curve_to(cr, 0.1, 0.36, 0.2, 0.3, 0.32, 0.26);
    cairo_curve_to(cr, 0.33, 0.36, 0.33, 0.46, 0.3, 0.54);
    cairo_curve_to(cr, 0.2, 0.56, 0.1, 0.53, 0.06, 0.46);
    cairo_fill(cr);
    source(cr, dark);
    cairo_set_line_width(cr, 0.012);
    cairo_move_to(cr, 0.07, 0.47);
    cairo_curve_to(cr, 0.14, 0.5, 0.22, 0.5, 0.28, 0.48);
    cairo_stroke(cr);
    // The turret eye: a cone of skin with a small dark pupil looking forwards.
    source(cr, dark);
    cairo_arc(cr, 0.19, 0.42, 0.06, 0, 2 * M_PI);
    cairo_fill(cr);
    source(cr, 0x8fd860);
    cairo_arc(cr, 0.19, 0.42, 0.048, 0, 2 * M_PI);
    cairo_fill(cr);
    source(cr, 0x1a1a1a);
    cairo_arc(cr, 0.17, 0.42, 0.016, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

cairo_surface_t* AnimalArtist::recolouredBody(const AnimalInfo& a, int size) const {
    if (a.coat == Coat::Chameleon) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(s);
        drawChameleon(cr, size);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return s;
    }
    cairo_surface_t* s = m_emoji.render(a.bodyEmoji, size);
    if (!s) return nullptr;
    if (a.tint != 0)
        EmojiLibrary::tint(s, a.tint);
    else if (a.hue != 0 || a.saturation != 1 || a.lightness != 1)
        EmojiLibrary::recolour(s, a.hue, a.saturation, a.lightness);
    cairo_t* cr = cairo_create(s);
    switch (a.coat) {
    case Coat::Lion:
        // Plain tawny fur and the tuft at the tail's tip; the mane comes with the face.
        EmojiLibrary::flatten(s, 0xe0a94a, 0.1);
        source(cr, 0x7a4416);
        ellipsePath(cr, 0.935 * size, 0.06 * size, 0.05 * size, 0.055 * size);
        cairo_fill(cr);
        break;
    case Coat::Fox:
        // A fox's red coat, black socks, and a full brush with a white tip instead of a dog's curl.
        EmojiLibrary::flatten(s, 0xe8742a, 0.35);
        socks(cr, 0.86, size, 0x3a2216);
        source(cr, 0xe8742a);
        ellipsePath(cr, 0.9 * size, 0.3 * size, 0.075 * size, 0.16 * size, 0.5);
        cairo_fill(cr);
        source(cr, 0xfaf3e8);
        ellipsePath(cr, 0.965 * size, 0.17 * size, 0.04 * size, 0.055 * size, 0.5);
        cairo_fill(cr);
        break;
    case Coat::Raccoon:
        // Grey fur, dark paws and the ringed tail.
        EmojiLibrary::flatten(s, 0x9a9a9a, 0.35);
        socks(cr, 0.88, size, 0x3c3c3c);
        ringTail(cr, a.tail, size, 0x333333, 6, false);
        break;
    case Coat::Lemur:
        // Grey-brown fur, a long black-and-white ringed tail.
        EmojiLibrary::flatten(s, 0xa39a92, 0.35);
        ringTail(cr, a.tail, size, 0x222222, 7, true);
        break;
    default:
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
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
    if (ok && a.coat == Coat::Lemur) {
        // The lemur's pale face with its dark eye patches and nose.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        source(cr, 0xffffff, 0.35);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        source(cr, 0x2a2420, 0.85);
        ellipsePath(cr, cx - 0.25 * r, cy - 0.05 * r, 0.22 * r, 0.17 * r); // the eye's patch, side on
        cairo_fill(cr);
        ellipsePath(cr, cx - 0.85 * r, cy + 0.25 * r, 0.12 * r, 0.09 * r);
        cairo_fill(cr);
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
