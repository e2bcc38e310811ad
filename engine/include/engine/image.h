// A decoded picture in memory (8-bit RGBA rows, first row at the top) and the PNG codec for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    struct Size {
        int width = 0, height = 0;
    };
    /// Pictures above this many pixels are refused before anything is allocated: a corrupt or hostile
    /// header can claim anything, and the largest picture the game draws is about a million pixels.
    static constexpr size_t kDefaultMaxPixels = size_t(4096) * 4096;
    /// The limit in force for every load (for every thread); tools that open larger pictures raise it.
    static size_t maxPixels();
    static void setMaxPixels(size_t pixels);

    Image() = default;
    /// A transparent black picture of the size.
    Image(int width, int height);

    /// Decodes PNG bytes of any colour type and depth to the sample values as stored: palette and grey
    /// expanded, 16 bits rounded to 8, no gamma or colour-space conversion. `name` only labels the log
    /// line on failure. Leaves the image unchanged when the data is not a readable PNG, is larger than
    /// the limits or cannot be allocated (one log line each; never throws).
    [[nodiscard]] bool loadPng(const uint8_t* data, size_t size, const std::string& name);
    /// Reads an asset through FileUtils and decodes it.
    [[nodiscard]] bool loadFromFile(const std::string& name);
    /// Reads only a PNG's header: its size, checked against the same limits as loadPng (one log line
    /// and nothing when the header is unreadable or the picture too large).
    static std::optional<Size> readPngSize(const uint8_t* data, size_t size, const std::string& name);
    /// Writes a PNG at a full path; RGB without alpha when `withAlpha` is false.
    [[nodiscard]] bool savePng(const std::string& path, bool withAlpha = true) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    /// RGBA bytes, row by row from the top, 4 × width bytes a row.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& pixels() { return m_pixels; }
    /// Whether the colour channels are already multiplied by alpha.
    bool isPremultiplied() const { return m_premultiplied; }
    void setPremultiplied(bool p) { m_premultiplied = p; }
    /// Multiplies colour by alpha (once); textures keep pixels in this form.
    void premultiply();
    /// Divides colour by alpha (once), for saving.
    void unpremultiply();
    /// Mirrors the rows (GL reads the bottom row first).
    void flipVertically();

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
    bool m_premultiplied = false;
};

} // namespace engine
