// PngEncoder: rows are un-premultiplied exactly as cairo does it, so a picture decodes to the values
// it always had; filter type 0 on every row, because the pack's flat, mostly transparent art packs
// smaller unfiltered than with libpng's adaptive filters (measured on the whole pack).
#include "PngEncoder.h"

#include <libdeflate.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace assetgen {

namespace {

// libdeflate's level 6: at 8 and above the time grows fast for a few per cent of size.
constexpr int kLevel = 6;

void putU32(std::string& s, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    s.append(b, 4);
}

void putChunk(std::string& png, const char* type, const void* data, size_t size) {
    putU32(png, static_cast<uint32_t>(size));
    const size_t start = png.size();
    png.append(type, 4);
    png.append(static_cast<const char*>(data), size);
    putU32(png, libdeflate_crc32(0, png.data() + start, size + 4));
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* compressor() {
    // One per worker thread: a compressor is not safe to share, and setting one up costs more than
    // compressing a small icon.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(
        libdeflate_alloc_compressor(kLevel));
    return c.get();
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string cairoPng(cairo_surface_t* surface) {
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface, appendToString, &bytes) != CAIRO_STATUS_SUCCESS) return {};
    return bytes;
}

/// Straight-alpha RGBA (or RGB) rows, each led by its filter byte, from cairo's native-endian
/// premultiplied ARGB words.
std::vector<unsigned char> rows(const unsigned char* data, int width, int height, int stride, bool alpha) {
    const size_t channels = alpha ? 4 : 3;
    const size_t rowBytes = 1 + channels * static_cast<size_t>(width);
    std::vector<unsigned char> out(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
        unsigned char* o = out.data() + rowBytes * static_cast<size_t>(y);
        *o++ = 0;
        for (int x = 0; x < width; ++x, in += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            const uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (!alpha) {
                o[0] = static_cast<unsigned char>(r);
                o[1] = static_cast<unsigned char>(g);
                o[2] = static_cast<unsigned char>(b);
                o += 3;
                continue;
            }
            const uint32_t a = pixel >> 24;
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
            } else if (a == 255) {
                o[0] = static_cast<unsigned char>(r);
                o[1] = static_cast<unsigned char>(g);
                o[2] = static_cast<unsigned char>(b);
                o[3] = 255;
            } else {
                // cairo's rounding, so a translucent edge decodes to the value it always had.
                o[0] = static_cast<unsigned char>((r * 255 + a / 2) / a);
                o[1] = static_cast<unsigned char>((g * 255 + a / 2) / a);
                o[2] = static_cast<unsigned char>((b * 255 + a / 2) / a);
                o[3] = static_cast<unsigned char>(a);
            }
            o += 4;
        }
    }
    return out;
}

bool opaque(const unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x, in += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            if ((pixel >> 24) != 0xff) return false;
        }
    }
    return true;
}

} // namespace

std::string PngEncoder::encode(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return cairoPng(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0) return cairoPng(surface);
    const bool alpha = format == CAIRO_FORMAT_ARGB32 && !opaque(data, width, height, stride);
    const std::vector<unsigned char> raw = rows(data, width, height, stride, alpha);
    libdeflate_compressor* c = compressor();
    if (!c) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fprintf(stderr,
                         "assetgen: libdeflate could not set up a compressor; using cairo's PNG writer\n");
        return cairoPng(surface);
    }
    std::vector<unsigned char> z(libdeflate_zlib_compress_bound(c, raw.size()));
    const size_t zSize = libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size());
    if (zSize == 0) return cairoPng(surface);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    // 8 bits per channel, RGB(A), deflate, adaptive-filter method, not interlaced.
    header += {8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    putChunk(png, "IHDR", header.data(), header.size());
    // A white background, as cairo's writer names one.
    const unsigned char white[6] = {0, 0xff, 0, 0xff, 0, 0xff};
    putChunk(png, "bKGD", white, sizeof white);
    putChunk(png, "IDAT", z.data(), zSize);
    putChunk(png, "IEND", "", 0);
    return png;
}

} // namespace assetgen
