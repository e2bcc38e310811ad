// The coverage scan: the alpha bounding box, and the clear or opaque rectangle grown from the centre.
#include "engine/texture_coverage.h"

#include <algorithm>

namespace engine {

namespace {
// A clear centre smaller than this share of the texture is not worth four strips instead of one quad.
constexpr long long kMinHollowShare = 8; // 1 / 8 of the texture
constexpr int kMinHollowSide = 32;

struct Alpha {
    const uint8_t* px;
    int w, h;
    uint8_t at(int x, int y) const { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; }
    template <class Keep> bool row(int y, int x0, int x1, Keep keep) const {
        for (int x = x0; x < x1; ++x)
            if (!keep(at(x, y))) return false;
        return true;
    }
    template <class Keep> bool column(int x, int y0, int y1, Keep keep) const {
        for (int y = y0; y < y1; ++y)
            if (!keep(at(x, y))) return false;
        return true;
    }
    // The rectangle of texels that `keep` accepts, grown from the middle while whole rows and columns
    // are accepted, stepped in by one texel (linear filtering reaches one texel out); empty when too
    // small to be worth it.
    template <class Keep> TexelRect grow(Keep keep) const {
        int x0 = w / 2, y0 = h / 2;
        if (!keep(at(x0, y0))) return {};
        int x1 = x0 + 1, y1 = y0 + 1;
        for (bool grew = true; grew;) {
            grew = false;
            if (x0 > 0 && column(x0 - 1, y0, y1, keep)) --x0, grew = true;
            if (x1 < w && column(x1, y0, y1, keep)) ++x1, grew = true;
            if (y0 > 0 && row(y0 - 1, x0, x1, keep)) --y0, grew = true;
            if (y1 < h && row(y1, x0, x1, keep)) ++y1, grew = true;
        }
        const TexelRect r{x0 + 1, y0 + 1, x1 - 1, y1 - 1};
        if (r.x1 - r.x0 < kMinHollowSide || r.y1 - r.y0 < kMinHollowSide ||
            r.area() * kMinHollowShare < (long long)w * h)
            return {};
        return r;
    }
};
} // namespace

TextureCoverage TextureCoverage::analyse(const Image& image) {
    TextureCoverage c;
    if (image.empty()) return c;
    const int w = image.width(), h = image.height();
    const Alpha a{image.pixels().data(), w, h};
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
    if (c.opaque) {
        c.opaqueCore = {0, 0, w, h}; // clamped at the edges: every sample is opaque
        return c;
    }

    // An empty centre (a frame), or an opaque one (a picture with soft edges).
    c.hollow = a.grow([](uint8_t alpha) { return alpha == 0; });
    if (c.hollow.empty()) c.opaqueCore = a.grow([](uint8_t alpha) { return alpha == 255; });
    return c;
}

TextureCoverage TextureCoverage::flippedVertically(int height) const {
    auto flip = [height](const TexelRect& r) {
        return r.empty() ? r : TexelRect{r.x0, height - r.y1, r.x1, height - r.y0};
    };
    TextureCoverage c = *this;
    c.visible = flip(visible);
    c.hollow = flip(hollow);
    c.opaqueCore = flip(opaqueCore);
    return c;
}

TextureCoverage TextureCoverage::withoutOpacity() const {
    TextureCoverage c = *this;
    c.opaque = false;
    c.opaqueCore = {};
    return c;
}

} // namespace engine
