// EmojiLibrary: librsvg renders each SVG; the file text is cached so repeated use costs one parse.
#include "EmojiLibrary.h"

#include "PackWriter.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

// Draws emoji, named by their hexadecimal code points, from SVG files or from the colour emoji
// font, and can then change their colours. draw() chooses the source through hasVectorArt():
// either loadSvg() and librsvg, or drawFromFont(). That choice holds for the whole directory, so a
// single missing SVG makes the draw fail instead of switching to the font. render() puts one emoji
// on a new surface, which recolour(), tint() and flatten() can rewrite in place through
// mapVisiblePixels(). The cache of SVG text is shared between calls and guarded by a mutex.
EmojiLibrary::EmojiLibrary(std::filesystem::path svgDir) : m_dir(std::move(svgDir)) {}

namespace {

// Only checked for existence; drawing asks pango for the font by family name.
constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

/// UTF-8 text of a code point sequence written as in the artwork's file names ("1f1e9-1f1ea").
std::string utf8Of(const std::string& code) {
    std::string out;
    size_t at = 0;
    while (at < code.size()) {
        const auto dash = code.find('-', at);
        // For the last code point dash is npos, and substr cuts the resulting huge length at the
        // end of the string.
        const unsigned cp =
            static_cast<unsigned>(std::strtoul(code.substr(at, dash - at).c_str(), nullptr, 16));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            // Four bytes carry 3, 6, 6 and 6 bits: 1f992 becomes f0 9f a6 92.
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
        if (dash == std::string::npos) break;
        at = dash + 1;
    }
    return out;
}

} // namespace

bool EmojiLibrary::hasVectorArt() const {
    // This one file decides for the whole directory.
    return !m_dir.empty() && std::filesystem::exists(m_dir / "1f992.svg");
}

bool EmojiLibrary::valid() const {
    return hasVectorArt() || std::filesystem::exists(kEmojiFont);
}

bool EmojiLibrary::drawFromFont(cairo_t* cr, const std::string& code, double x, double y, double w,
                                double h) const {
    // The font is a bitmap font with one strike of 109 pixels: set the emoji at that size, then scale
    // its ink box into the rectangle.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Noto Color Emoji");
    pango_font_description_set_absolute_size(desc, 109 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    const std::string text = utf8Of(code);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // A sequence that leaves no ink is reported as missing from the font.
    const bool ok = ink.width > 0 && ink.height > 0;
    if (ok) {
        // The factor comes from the logical box, and the smaller one keeps the proportions. A box
        // of 136 by 128 in a 68 by 68 rectangle gets 0.5, becomes 68 by 64 and is moved down by 2.
        const double k = std::min(w / logical.width, h / logical.height);
        cairo_save(cr);
        cairo_translate(cr, x + (w - logical.width * k) / 2, y + (h - logical.height * k) / 2);
        cairo_scale(cr, k, k);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    } else {
        std::fprintf(stderr, "assetgen: the colour emoji font has no %s\n", code.c_str());
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    return ok;
}

bool EmojiLibrary::loadSvg(const std::string& code, std::string& out) const {
    // The lock also covers the file read, so threads asking for the same emoji do not read it
    // twice. The caller gets its own copy of the text.
    std::lock_guard lock(m_mutex);
    auto it = m_cache.find(code);
    if (it != m_cache.end()) {
        out = it->second;
        return true;
    }
    // A failure is not cached, so the next call tries the file again.
    if (!readFile(m_dir / (code + ".svg"), out)) {
        std::fprintf(stderr, "assetgen: emoji artwork %s.svg not found in %s\n", code.c_str(), m_dir.c_str());
        return false;
    }
    m_cache[code] = out;
    return true;
}

bool EmojiLibrary::draw(cairo_t* cr, const std::string& code, double x, double y, double w, double h,
                        bool mirror) const {
    if (!hasVectorArt()) {
        if (!mirror) return drawFromFont(cr, code, x, y, w, h);
        cairo_save(cr);
        // Moving to the right edge and flipping x maps local 0 to x + w and local w to x, so the
        // mirrored emoji fills the same rectangle.
        cairo_translate(cr, x + w, y);
        cairo_scale(cr, -1, 1);
        const bool ok = drawFromFont(cr, code, 0, 0, w, h);
        cairo_restore(cr);
        return ok;
    }
    std::string svg;
    if (!loadSvg(code, svg)) return false;
    GError* error = nullptr;
    // The cache saves the file read; the text is parsed again for each draw.
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        std::fprintf(stderr, "assetgen: cannot parse %s.svg: %s\n", code.c_str(),
                     error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    cairo_save(cr);
    if (mirror) {
        cairo_translate(cr, x + w, y);
        cairo_scale(cr, -1, 1);
        // The translation already contains the position, so keeping x and y would apply it twice.
        x = 0;
        y = 0;
    }
    RsvgRectangle viewport{x, y, w, h};
    const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_restore(cr);
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot render %s.svg: %s\n", code.c_str(),
                     error ? error->message : "?");
        if (error) g_error_free(error);
    }
    g_object_unref(handle);
    return ok;
}

// The caller owns the surface and must destroy it. A failed draw gives nullptr, and the surface is
// released here.
cairo_surface_t* EmojiLibrary::render(const std::string& code, int size) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const bool ok = draw(cr, code, 0, 0, size, size);
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

namespace {
// Rewrites every visible pixel of a premultiplied ARGB32 surface: fn(pixel, alpha) gives the new pixel.
template <class Fn> void mapVisiblePixels(cairo_surface_t* surface, Fn fn) {
    // Cairo needs a flush before its pixels are accessed directly, and mark_dirty afterwards so
    // that it notices the changes.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may exceed four per pixel, so rows are found through the byte
        // pointer.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const double alpha = (p >> 24) & 0xff;
            // Besides saving work, this keeps tint() and flatten() from dividing by a zero alpha.
            if (alpha == 0) continue;
            row[x] = fn(p, alpha);
        }
    }
    cairo_surface_mark_dirty(surface);
}
} // namespace

// Rotates the hue first, then scales the distance from grey by the saturation, then multiplies by
// the lightness. Values of 0, 1 and 1 leave the picture unchanged, and a saturation of 0 gives
// pure grey.
void EmojiLibrary::recolour(cairo_surface_t* surface, double hueDegrees, double saturation,
                            double lightness) {
    // Rotation about the grey axis in RGB space: cheap and good enough for flat artwork.
    const double a = hueDegrees * M_PI / 180.0;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const double k = 1.0 / 3.0, sq = std::sqrt(1.0 / 3.0);
    double m[3][3];
    // Each row of the matrix sums to 1, so greys stay as they are. At 120 degrees it becomes a
    // plain exchange of channels in which red turns into green.
    m[0][0] = cosA + (1 - cosA) * k;
    m[0][1] = k * (1 - cosA) - sq * sinA;
    m[0][2] = k * (1 - cosA) + sq * sinA;
    m[1][0] = k * (1 - cosA) + sq * sinA;
    m[1][1] = cosA + k * (1 - cosA);
    m[1][2] = k * (1 - cosA) - sq * sinA;
    m[2][0] = k * (1 - cosA) - sq * sinA;
    m[2][1] = k * (1 - cosA) + sq * sinA;
    m[2][2] = cosA + k * (1 - cosA);
    mapVisiblePixels(surface, [&](uint32_t p, double alpha) {
        double c[3] = {static_cast<double>((p >> 16) & 0xff), static_cast<double>((p >> 8) & 0xff),
                       static_cast<double>(p & 0xff)};
        double r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2];
        const double grey = (r[0] + r[1] + r[2]) / 3.0;
        uint32_t out = static_cast<uint32_t>(alpha) << 24;
        for (int i = 0; i < 3; ++i) {
            // A premultiplied channel may not exceed its alpha, hence the upper limit. With value
            // 200, grey 100, saturation 0.5 and lightness 1.2 the result is 180, or 150 if alpha
            // is 150.
            const double v = std::clamp((grey + (r[i] - grey) * saturation) * lightness, 0.0, alpha);
            out |= static_cast<uint32_t>(std::lround(v)) << (16 - 8 * i);
        }
        return out;
    });
}

void EmojiLibrary::tint(cairo_surface_t* surface, unsigned colour) {
    const double tr = (colour >> 16) & 0xff, tg = (colour >> 8) & 0xff, tb = colour & 0xff;
    mapVisiblePixels(surface, [&](uint32_t p, double alpha) {
        // Brightness relative to a light grey, so the artwork's light parts take the colour itself,
        // its dark details (eyes, hooves) stay dark.
        const double lum = (0.3 * ((p >> 16) & 0xff) + 0.59 * ((p >> 8) & 0xff) + 0.11 * (p & 0xff)) / alpha;
        // A brightness of 0.8 gives the colour itself. For an opaque pixel at 0.4 the factor is
        // 0.5, so a channel of 200 becomes 100. The alpha factor premultiplies the result again.
        const double k = std::min(1.3, lum / 0.8) * alpha / 255.0;
        auto ch = [&](double t) { return static_cast<uint32_t>(std::lround(std::clamp(t * k, 0.0, alpha))); };
        return (static_cast<uint32_t>(alpha) << 24) | (ch(tr) << 16) | (ch(tg) << 8) | ch(tb);
    });
}

void EmojiLibrary::flatten(cairo_surface_t* surface, unsigned colour, double contrast) {
    const double tr = (colour >> 16) & 0xff, tg = (colour >> 8) & 0xff, tb = colour & 0xff;
    mapVisiblePixels(surface, [&](uint32_t p, double alpha) {
        // Brightness kept only as a faint shading, so stripes and spots of the borrowed coat fade
        // away; very dark details (eyes, hooves) keep their darkness.
        const double lum = (0.3 * ((p >> 16) & 0xff) + 0.59 * ((p >> 8) & 0xff) + 0.11 * (p & 0xff)) / alpha;
        // For an opaque pixel and contrast 0.2, brightness of 0.75 and up gives factor 1 and 0.5
        // gives 0.95. Below 0.25 the other branch applies: 0.125 gives 0.175. The jump between the
        // branches sets dark details apart from the coat.
        const double k =
            (lum < 0.25 ? lum / 0.25 * 0.35 : 1.0 - contrast * (0.75 - std::min(lum, 0.75))) * alpha / 255.0;
        auto ch = [&](double t) { return static_cast<uint32_t>(std::lround(std::clamp(t * k, 0.0, alpha))); };
        return (static_cast<uint32_t>(alpha) << 24) | (ch(tr) << 16) | (ch(tg) << 8) | ch(tb);
    });
}

} // namespace assetgen
