// The coverage scan: the alpha bounding box, and the clear rectangle grown from the centre.
#include "engine/texture_coverage.h"

#include <algorithm>

namespace engine {

namespace {
// A clear centre smaller than this share of the texture is not worth four strips instead of one quad.
constexpr long long kMinHollowShare = 8; // 1 / 8 of the texture
constexpr int kMinHollowSide = 32;

struct Alpha {
    const uint8_t* px;
    int w;
    uint8_t at(int x, int y) const { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; }
    bool rowClear(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x)
            if (at(x, y)) return false;
        return true;
    }
    bool columnClear(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            if (at(x, y)) return false;
        return true;
    }
};
} // namespace

TextureCoverage TextureCoverage::analyse(const Image& image) {
    TextureCoverage c;
    if (image.empty()) return c;
    const int w = image.width(), h = image.height();
    const Alpha a{image.pixels().data(), w};
    c.known = true;
    c.opaque = true;
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image.pixels().data() + size_t(y) * size_t(w) * 4;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            const uint8_t alpha = row[size_t(x) * 4 + 3];
            if (alpha != 255) c.opaque = false;
            if (alpha) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) {
            x0 = std::min(x0, first);
            x1 = std::max(x1, last + 1);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0) return c; // all clear: nothing to draw
    // Linear filtering reaches one texel out from a sample point: keep a ring of neighbours.
    c.visible = {std::max(0, x0 - 1), std::max(0, y0 - 1), std::min(w, x1 + 1), std::min(h, y1 + 1)};
    if (c.opaque) return c;

    // An empty centre: grow a clear rectangle from the middle while whole rows and columns stay clear.
    int hx0 = w / 2, hy0 = h / 2;
    if (a.at(hx0, hy0)) return c;
    int hx1 = hx0 + 1, hy1 = hy0 + 1;
    for (bool grew = true; grew;) {
        grew = false;
        if (hx0 > 0 && a.columnClear(hx0 - 1, hy0, hy1)) --hx0, grew = true;
        if (hx1 < w && a.columnClear(hx1, hy0, hy1)) ++hx1, grew = true;
        if (hy0 > 0 && a.rowClear(hy0 - 1, hx0, hx1)) --hy0, grew = true;
        if (hy1 < h && a.rowClear(hy1, hx0, hx1)) ++hy1, grew = true;
    }
    // Samples within one texel of a visible texel may pick up its colour: step in by one.
    const TexelRect hollow{hx0 + 1, hy0 + 1, hx1 - 1, hy1 - 1};
    if (hollow.x1 - hollow.x0 >= kMinHollowSide && hollow.y1 - hollow.y0 >= kMinHollowSide &&
        hollow.area() * kMinHollowShare >= (long long)w * h)
        c.hollow = hollow;
    return c;
}

} // namespace engine
