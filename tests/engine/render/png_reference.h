// The values a PNG stores, as 8-bit RGBA worked out by hand from the raw samples libpng reads with no
// conversion at all: the yardstick the engine's decoder is measured against.
#pragma once

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace testing_support {

// Holds straight alpha, four bytes a pixel, in rows from the top with no padding. The depth and
// colour type are those of the file, since they decide how its raw rows are unpacked.
struct StoredPicture {
    int width = 0, height = 0;
    bool interlaced = false;
    int bitDepth = 0, colourType = 0;
    std::vector<uint8_t> rgba;
};

namespace png_reference_detail {

// A cursor over the caller's bytes. It owns nothing, and `pos` never passes `size`.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

inline void onRead(png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with what is left, not adding `n` to `pos`, cannot overflow. png_error does not
    // return, so a short file never reaches the copy.
    if (n > s->size - s->pos) png_error(png, "short");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}
inline void onError(png_structp png, png_const_charp) {
    // libpng forbids an error handler to return; this lands in readRaw's setjmp, which then yields
    // 1. The message is dropped.
    png_longjmp(png, 1);
}
// Replaces libpng's own handler, which would print to standard error.
inline void onWarning(png_structp, png_const_charp) {}

// Sample i of a row at `depth` bits, most significant bits first.
inline unsigned sample(const uint8_t* row, size_t i, int depth) {
    // PNG stores 16-bit samples with the high byte first.
    if (depth == 16) return unsigned(row[i * 2]) << 8 | row[i * 2 + 1];
    if (depth == 8) return row[i];
    const size_t bit = i * size_t(depth);
    // At 2 bits, sample 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
    // Depths 1, 2 and 4 divide 8, so no sample straddles two bytes.
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// A sample of `depth` bits scaled to 8 bits, rounded to the nearest.
inline uint8_t to8(unsigned v, int depth) {
    const unsigned top = (1u << depth) - 1;
    // Adding half of `top` makes the division round. At 2 bits, 1 becomes (255 + 1) / 3 = 85; at 8
    // bits a value stays as it is; at 16 bits, 128 gives 0 and 129 gives 1. The largest product,
    // 65535 * 255, fits 32 bits.
    return uint8_t((v * 255 + top / 2) / top);
}

// Frees libpng's structures on every way out of storedPicture. The palette and transparency tables
// live inside `info`, so this must outlast the conversion of the pixels.
struct Raw {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Raw() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The buffers belong to the caller because an error jumps back into this function: a vector made
// here after setjmp would be skipped without its destructor.
inline bool readRaw(Raw& raw, Source& src, std::vector<uint8_t>& bytes, std::vector<png_bytep>& rows,
                    StoredPicture& out) {
    if (setjmp(png_jmpbuf(raw.png))) return false;
    png_set_read_fn(raw.png, &src, onRead);
    png_read_info(raw.png, raw.info);
    out.width = int(png_get_image_width(raw.png, raw.info));
    out.height = int(png_get_image_height(raw.png, raw.info));
    // Checked before the buffers are sized from the header; a picture of more than 16,777,216
    // pixels counts as unreadable.
    if (size_t(out.width) * size_t(out.height) > 4096u * 4096u) return false;
    out.bitDepth = png_get_bit_depth(raw.png, raw.info);
    out.colourType = png_get_color_type(raw.png, raw.info);
    out.interlaced = png_get_interlace_type(raw.png, raw.info) != PNG_INTERLACE_NONE;
    // Lets png_read_image merge the passes of an interlaced file into whole rows. No other
    // conversion is asked for, so samples keep the file's depth.
    png_set_interlace_handling(raw.png);
    png_read_update_info(raw.png, raw.info);
    const size_t stride = png_get_rowbytes(raw.png, raw.info);
    // `rows` will point into this block, so it must not be resized until storedPicture has read
    // the last pixel.
    bytes.assign(stride * size_t(out.height), 0);
    rows.resize(size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        rows[size_t(y)] = bytes.data() + stride * size_t(y);
    png_read_image(raw.png, rows.data());
    return true;
}

} // namespace png_reference_detail

/// The stored picture, or nothing when libpng cannot read the file at all.
inline std::optional<StoredPicture> storedPicture(const uint8_t* data, size_t size) {
    using namespace png_reference_detail;
    Raw raw;
    raw.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    raw.info = png_create_info_struct(raw.png);
    Source src{data, size, 0};
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows;
    StoredPicture pic;
    if (!readRaw(raw, src, bytes, rows, pic)) return std::nullopt;

    png_colorp palette = nullptr;
    int paletteSize = 0;
    // A missing PLTE or tRNS chunk leaves these variables null and zero, and the tests on the
    // counts below then choose the fallback.
    png_get_PLTE(raw.png, raw.info, &palette, &paletteSize);
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    png_get_tRNS(raw.png, raw.info, &transAlpha, &transCount, &transColour);

    const int d = pic.bitDepth;
    const bool colour = pic.colourType & PNG_COLOR_MASK_COLOR;
    pic.rgba.resize(size_t(pic.width) * size_t(pic.height) * 4);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* row = rows[size_t(y)];
        for (int x = 0; x < pic.width; ++x) {
            uint8_t* p = &pic.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
            const size_t i = size_t(x);
            switch (pic.colourType) {
            case PNG_COLOR_TYPE_PALETTE: {
                const unsigned k = sample(row, i, d);
                const png_color c = int(k) < paletteSize ? palette[k] : png_color{0, 0, 0};
                p[0] = c.red, p[1] = c.green, p[2] = c.blue;
                // The transparency table may be shorter than the palette: with 3 entries, index 2
                // takes its own alpha and index 5 is opaque.
                p[3] = int(k) < transCount ? transAlpha[k] : 255;
                break;
            }
            case PNG_COLOR_TYPE_GRAY: {
                const unsigned g = sample(row, i, d);
                p[0] = p[1] = p[2] = to8(g, d);
                // Compared before scaling, as only the exact stored value is clear: at 16 bits,
                // 1000 and 1001 both scale to 4.
                p[3] = transColour && transCount > 0 && g == transColour->gray ? 0 : 255;
                break;
            }
            case PNG_COLOR_TYPE_RGB: {
                const unsigned r = sample(row, i * 3, d), g = sample(row, i * 3 + 1, d),
                               b = sample(row, i * 3 + 2, d);
                p[0] = to8(r, d), p[1] = to8(g, d), p[2] = to8(b, d);
                const bool clear = transColour && transCount > 0 && r == transColour->red &&
                                   g == transColour->green && b == transColour->blue;
                p[3] = clear ? 0 : 255;
                break;
            }
            default: { // grey or colour with alpha
                // Grey with alpha has two samples a pixel: the first goes to p[0] and is copied to
                // green and blue below, the second goes to p[3].
                const size_t n = colour ? 4 : 2;
                for (size_t c = 0; c < n; ++c)
                    p[colour ? c : (c == 0 ? 0 : 3)] = to8(sample(row, i * n + c, d), d);
                if (!colour) p[1] = p[2] = p[0];
                break;
            }
            }
        }
    }
    return pic;
}

/// The largest difference of any channel between two pictures of the same size.
inline int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    // No two bytes differ by more than 255, so 256 marks pictures of unequal size and exceeds any
    // real difference.
    return a.size() == b.size() ? worst : 256;
}

} // namespace testing_support
