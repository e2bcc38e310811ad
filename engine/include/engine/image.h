// A decoded picture in memory (8-bit RGBA rows, first row at the top) and the PNG codec for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    Image() = default;
    /// A transparent black picture of the size.
    Image(int width, int height);

    /// Decodes PNG bytes (any PNG colour type and depth); `name` only labels the log line on failure.
    /// Leaves the image unchanged when the data is not a readable PNG.
    [[nodiscard]] bool loadPng(const uint8_t* data, size_t size, const std::string& name);
    /// Reads an asset through FileUtils and decodes it.
    [[nodiscard]] bool loadFromFile(const std::string& name);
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

}  // namespace engine
