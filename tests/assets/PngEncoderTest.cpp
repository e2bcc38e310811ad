// PngEncoder against cairo's own PNG writer: the same straight-alpha values and the same colour type
// once decoded, for every alpha and a spread of premultiplied colours.
#include "PngEncoder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace assetgen;

namespace {

struct Decoded {
    bool ok = false;
    int colourType = -1;
    std::vector<unsigned char> rgba;
};

Decoded decode(const std::string& png) {
    Decoded d;
    if (png.size() < 33) return d;
    d.colourType = static_cast<unsigned char>(png[25]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return d;
    image.format = PNG_FORMAT_RGBA;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr) != 0;
    return d;
}

std::string cairoPng(cairo_surface_t* s) {
    std::string bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

/// A surface whose native ARGB words come from `pixel(x, y)`.
cairo_surface_t* surface(cairo_format_t format, int w, int h,
                         const std::function<uint32_t(int, int)>& pixel) {
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            std::memcpy(data + y * stride + x * 4, &v, 4);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

TEST(PngEncoder, DecodesToCairosValuesAndColourTypeForEveryAlpha) {
    struct Case {
        const char* name;
        cairo_format_t format;
        int width, height;
        std::function<uint32_t(int, int)> pixel;
        int colourType;
    };
    const Case cases[] = {
        // Every alpha against premultiplied colours from black to the full value, where the
        // un-premultiplying's rounding shows; transparent pixels keep no colour.
        {"translucent", CAIRO_FORMAT_ARGB32, 256, 5,
         [](int x, int y) {
             const uint32_t a = static_cast<uint32_t>(x), k = static_cast<uint32_t>(y) * 255 / 4;
             return argb(a, a * k / 255, a * (255 - k) / 255, a / 2);
         },
         6},
        // Opaque everywhere: written as RGB, as cairo does.
        {"opaque", CAIRO_FORMAT_ARGB32, 37, 9,
         [](int x, int y) {
             return argb(255, static_cast<uint32_t>(x * 7), static_cast<uint32_t>(y * 28), 3);
         },
         2},
        // One translucent pixel is enough to keep the alpha channel.
        {"one translucent pixel", CAIRO_FORMAT_ARGB32, 7, 3,
         [](int x, int y) { return x == 6 && y == 2 ? argb(254, 200, 100, 0) : argb(255, 10, 20, 30); }, 6},
        // RGB24's unused byte must not leak into the picture.
        {"rgb24", CAIRO_FORMAT_RGB24, 5, 4,
         [](int x, int y) {
             return argb(static_cast<uint32_t>(x * 50), 250, static_cast<uint32_t>(y * 60), 9);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* s = surface(c.format, c.width, c.height, c.pixel);
        const Decoded ours = decode(PngEncoder::encode(s));
        const Decoded theirs = decode(cairoPng(s));
        cairo_surface_destroy(s);
        ASSERT_TRUE(ours.ok);
        ASSERT_TRUE(theirs.ok);
        EXPECT_EQ(ours.colourType, c.colourType);
        EXPECT_EQ(theirs.colourType, c.colourType);
        EXPECT_EQ(ours.rgba, theirs.rgba);
    }
}

TEST(PngEncoder, OtherFormatsGoThroughCairoAndABrokenSurfaceGivesNothing) {
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 9, 4);
    const std::string png = PngEncoder::encode(a8);
    EXPECT_EQ(png, cairoPng(a8));
    EXPECT_TRUE(decode(png).ok);
    cairo_surface_destroy(a8);
    EXPECT_TRUE(PngEncoder::encode(nullptr).empty());
    // A surface cairo could not make (an absurd size) is an error surface: no bytes, no crash.
    cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 5);
    EXPECT_TRUE(PngEncoder::encode(broken).empty());
    cairo_surface_destroy(broken);
}
