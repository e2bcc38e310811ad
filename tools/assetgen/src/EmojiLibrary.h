// EmojiLibrary: renders the vector emoji artwork (Twemoji SVG files, named by code point) at any size,
// or, where that artwork is not installed, the same emoji from Debian's colour emoji font.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace assetgen {

class EmojiLibrary {
public:
    explicit EmojiLibrary(std::filesystem::path svgDir);

    /// True when the vector artwork is installed.
    [[nodiscard]] bool hasVectorArt() const;
    /// True when emoji can be drawn at all: vector artwork or the colour emoji font.
    [[nodiscard]] bool valid() const;
    /// Renders the emoji (e.g. "1f992") into a new square surface of the given side; the caller owns it.
    /// Returns nullptr (after one log line) when the file is missing or unreadable.
    [[nodiscard]] cairo_surface_t* render(const std::string& code, int size) const;
    /// Draws the emoji into the rectangle of an existing context, optionally mirrored left to right.
    bool draw(cairo_t* cr, const std::string& code, double x, double y, double w, double h,
              bool mirror = false) const;
    /// Rotates the hue of every pixel by degrees and scales saturation: used to recolour related animals.
    static void recolour(cairo_surface_t* surface, double hueDegrees, double saturation, double lightness);
    /// Paints every pixel in one colour (0xRRGGBB) by its brightness: turns grey artwork into a coat.
    static void tint(cairo_surface_t* surface, unsigned colour);
    /// Paints every pixel in one colour (0xRRGGBB) keeping only `contrast` of the shading: a plain coat.
    static void flatten(cairo_surface_t* surface, unsigned colour, double contrast);

private:
    [[nodiscard]] bool loadSvg(const std::string& code, std::string& out) const;
    [[nodiscard]] bool drawFromFont(cairo_t* cr, const std::string& code, double x, double y, double w,
                                    double h) const;

    std::filesystem::path m_dir;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, std::string> m_cache;
};

} // namespace assetgen
