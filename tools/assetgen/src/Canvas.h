// Canvas: an ARGB cairo surface with the few drawing helpers the painters share, saved as PNG bytes.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

/// An RGBA colour with components in [0, 1].
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

/// Colour from 0xRRGGBB and an alpha.
Colour rgb(unsigned hex, double alpha = 1.0);

/// PNG file bytes of any image surface (PngEncoder: no time stamp, so equal pixels give equal bytes).
std::string pngBytes(cairo_surface_t* surface);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] cairo_t* cr() const { return m_cr; }
    [[nodiscard]] cairo_surface_t* surface() const { return m_surface; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }

    /// PNG file bytes (no time stamp, so equal pixels give equal bytes).
    [[nodiscard]] std::string png() const;

    void setColour(const Colour& c) const;
    void fillRect(double x, double y, double w, double h, const Colour& c) const;
    void roundedRect(double x, double y, double w, double h, double radius) const;
    void fillRoundedRect(double x, double y, double w, double h, double radius, const Colour& fill,
                         const Colour& stroke, double strokeWidth) const;
    void fillCircle(double cx, double cy, double r, const Colour& c) const;
    void fillEllipse(double cx, double cy, double rx, double ry, const Colour& c) const;
    /// Vertical gradient over the whole canvas, top colour first.
    void verticalGradient(const Colour& top, const Colour& bottom) const;
    /// Draws another surface scaled into the rectangle.
    void drawSurface(cairo_surface_t* image, double x, double y, double w, double h,
                     double alpha = 1.0) const;

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

} // namespace assetgen
