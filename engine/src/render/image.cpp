// PNG decoding with libpng's full read interface (the sample values as stored), encoding with its
// simplified interface, and pixel conversions.
#include "engine/image.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/safe_write.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <new>

namespace engine {

namespace {
// A side longer than this is refused whatever the pixel limit.
constexpr png_uint_32 kMaxImageSide = 16384;

std::atomic<size_t> s_maxPixels{Image::kDefaultMaxPixels};

// One decode: libpng's state, the bytes it reads and the message of the error that stopped it. It
// lives in a frame above the setjmp functions below, so a long jump never skips its destructor.
class PngReader {
public:
    PngReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
        if (!m_info) std::strcpy(m_message, "out of memory");
    }
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool ready() const { return m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    const char* message() const { return m_message; }

    static void onRead(png_structp png, png_bytep out, size_t n) {
        auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
        if (n > self->m_size - self->m_pos) png_error(png, "file ends early");
        std::memcpy(out, self->m_data + self->m_pos, n);
        self->m_pos += n;
    }

private:
    // libpng's own handlers print to standard error; the caller logs one line instead.
    static void onError(png_structp png, png_const_charp message) {
        auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
        std::strncpy(self->m_message, message ? message : "", sizeof self->m_message - 1);
        png_longjmp(png, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    char m_message[160] = {};
};

// Reads the chunks before the image data into the reader's info and, when `decode` is set, asks for
// 8-bit RGBA rows holding the values as stored: palette and low-bit grey expanded, tRNS or an opaque
// filler as alpha, 16 bits rounded to 8, grey copied to RGB, interlace passes combined. Ancillary
// chunks are skipped, so gAMA, sRGB, iCCP and the like change nothing.
bool readHeader(PngReader& r, bool decode) {
    png_structp png = r.png();
    png_infop info = r.info();
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &r, PngReader::onRead);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    if (!decode) return true;
    const png_byte colour = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != size_t(png_get_image_width(png, info)) * 4)
        png_error(png, "unexpected row layout after conversion");
    return true;
}

bool readRows(PngReader& r, png_bytep* rows) {
    if (setjmp(png_jmpbuf(r.png()))) return false;
    // What follows the image data is metadata the game does not use, so the file is not read further.
    png_read_image(r.png(), rows);
    return true;
}

// Checks the header's size against the limits (one log line when refused).
bool sizeAllowed(const PngReader& r, const std::string& name) {
    const png_uint_32 w = png_get_image_width(r.png(), r.info());
    const png_uint_32 h = png_get_image_height(r.png(), r.info());
    const size_t limit = Image::maxPixels();
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || size_t(w) * h > limit) {
        ENGINE_LOGE("image", "%s: unsupported PNG size %ux%u (at most %u a side and %zu pixels)",
                    name.c_str(), w, h, kMaxImageSide, limit);
        return false;
    }
    return true;
}

bool openHeader(PngReader& r, const uint8_t* data, size_t size, const std::string& name, bool decode) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        ENGINE_LOGE("image", "%s: not a readable PNG%s", name.c_str(), size ? ": not a PNG file" : "");
        return false;
    }
    if (!r.ready() || !readHeader(r, decode)) {
        ENGINE_LOGE("image", "%s: not a readable PNG%s%s", name.c_str(), r.message()[0] ? ": " : "",
                    r.message());
        return false;
    }
    return sizeAllowed(r, name);
}

// An allocation failure ends the one load, never the game.
void logOutOfMemory(const std::string& name) noexcept {
    try {
        ENGINE_LOGE("image", "%s: not enough memory to load the image", name.c_str());
    } catch (...) {
    }
}
} // namespace

size_t Image::maxPixels() {
    return s_maxPixels.load(std::memory_order_relaxed);
}

void Image::setMaxPixels(size_t pixels) {
    s_maxPixels.store(pixels, std::memory_order_relaxed);
}

Image::Image(int width, int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4, 0) {}

std::optional<Image::Size> Image::readPngSize(const uint8_t* data, size_t size, const std::string& name) {
    try {
        PngReader r(data, size);
        if (!openHeader(r, data, size, name, false)) return std::nullopt;
        return Size{int(png_get_image_width(r.png(), r.info())),
                    int(png_get_image_height(r.png(), r.info()))};
    } catch (const std::bad_alloc&) {
        logOutOfMemory(name);
        return std::nullopt;
    }
}

bool Image::loadPng(const uint8_t* data, size_t size, const std::string& name) {
    try {
        PngReader r(data, size);
        if (!openHeader(r, data, size, name, true)) return false;
        // Allocated only now that the header has passed the limits.
        const int w = int(png_get_image_width(r.png(), r.info()));
        const int h = int(png_get_image_height(r.png(), r.info()));
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        std::vector<png_bytep> rows(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            rows[size_t(y)] = pixels.data() + size_t(y) * w * 4;
        if (!readRows(r, rows.data())) {
            ENGINE_LOGE("image", "%s: corrupt PNG: %s", name.c_str(), r.message());
            return false;
        }
        m_width = w;
        m_height = h;
        m_pixels = std::move(pixels);
        m_premultiplied = false;
        return true;
    } catch (const std::bad_alloc&) {
        logOutOfMemory(name);
        return false;
    }
}

bool Image::loadFromFile(const std::string& name) {
    try {
        auto data = FileUtils::getInstance()->getDataFromFile(name);
        if (!data) {
            ENGINE_LOGE("image", "%s: cannot load image", name.c_str());
            return false;
        }
        return loadPng(data->data(), data->size(), name);
    } catch (const std::bad_alloc&) {
        logOutOfMemory(name);
        return false;
    }
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    if (empty()) {
        ENGINE_LOGE("image", "%s: nothing to save", path.c_str());
        return false;
    }
    Image straight = *this;
    straight.unpremultiply();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(m_width);
    img.height = png_uint_32(m_height);
    std::vector<uint8_t> rgb;
    const void* buffer = straight.m_pixels.data();
    if (withAlpha) {
        img.format = PNG_FORMAT_RGBA;
    } else {
        img.format = PNG_FORMAT_RGB;
        rgb.resize(size_t(m_width) * m_height * 3);
        for (size_t i = 0, n = size_t(m_width) * m_height; i < n; ++i)
            std::memcpy(&rgb[i * 3], &straight.m_pixels[i * 4], 3);
        buffer = rgb.data();
    }
    // Encoded in memory and written whole beside the final name: a kill mid-save leaves the old picture
    // or none, never a torn one, and nothing is written through a link or into a FIFO at that name.
    png_alloc_size_t bytes = 0;
    if (!png_image_write_get_memory_size(img, bytes, 0, buffer, 0, nullptr)) {
        ENGINE_LOGE("image", "%s: cannot encode PNG: %s", path.c_str(), img.message);
        return false;
    }
    std::string encoded(bytes, '\0');
    if (!png_image_write_to_memory(&img, encoded.data(), &bytes, 0, buffer, 0, nullptr)) {
        ENGINE_LOGE("image", "%s: cannot encode PNG: %s", path.c_str(), img.message);
        return false;
    }
    encoded.resize(bytes);
    std::string why;
    if (!writeFileReplacing(path, encoded, why)) {
        ENGINE_LOGE("image", "%s: cannot write PNG: %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

void Image::premultiply() {
    if (m_premultiplied) return;
    // Every texture passes through here as it loads, so opaque and clear pixels (most of any picture)
    // take a short path; the rest use an exact integer form of (c * a + 127) / 255.
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        const unsigned a = m_pixels[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            m_pixels[i] = m_pixels[i + 1] = m_pixels[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned t = m_pixels[i + c] * a + 128;
            m_pixels[i + c] = uint8_t((t + (t >> 8)) >> 8);
        }
    }
    m_premultiplied = true;
}

void Image::unpremultiply() {
    if (!m_premultiplied) return;
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        unsigned a = m_pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            m_pixels[i + c] = uint8_t(std::min(255u, (m_pixels[i + c] * 255 + a / 2) / a));
    }
    m_premultiplied = false;
}

void Image::flipVertically() {
    const size_t row = size_t(m_width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = &m_pixels[size_t(y) * row];
        uint8_t* b = &m_pixels[size_t(m_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

} // namespace engine
