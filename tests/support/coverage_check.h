// Whether what a texture's coverage states is true of its pixels: every texel said to be opaque is, and
// every texel that can show lies where the coverage says something can show. A false claim would hide
// what lies beneath or leave holes.
#pragma once

#include "engine/image.h"
#include "engine/texture_coverage.h"

#include <algorithm>
#include <string>

namespace testing_support {

/// The first false claim of `stated` about `pixels` (rows from the top), or "" when all hold.
inline std::string falseCoverageClaim(const engine::TextureCoverage& stated, const engine::Image& pixels) {
    using engine::TexelRect;
    const int w = pixels.width(), h = pixels.height();
    auto alpha = [&](int x, int y) { return pixels.pixels()[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    auto where = [](const char* what, int x, int y) {
        return std::string(what) + " at texel " + std::to_string(x) + ", " + std::to_string(y);
    };
    // A sample inside an opaque rectangle reads its texels and their ring of neighbours.
    auto opaqueAround = [&](const TexelRect& r, const char* what) -> std::string {
        for (int y = std::max(0, r.y0 - 1); y < std::min(h, r.y1 + 1); ++y)
            for (int x = std::max(0, r.x0 - 1); x < std::min(w, r.x1 + 1); ++x)
                if (alpha(x, y) != 255) return where(what, x, y);
        return "";
    };
    if (!stated.opaqueCore.empty())
        if (std::string f = opaqueAround(stated.opaqueCore, "core not opaque"); !f.empty()) return f;
    for (const TexelRect& b : stated.opaqueBlocks)
        if (std::string f = opaqueAround(b, "block not opaque"); !f.empty()) return f;
    // What parts of the texture (atlas regions) say of themselves.
    for (const TexelRect& part :
         {TexelRect{0, 0, w, h}, TexelRect{0, 0, w / 2, h / 2}, TexelRect{w / 3, h / 4, w, h - 3}}) {
        for (const TexelRect& b : stated.opaqueWithin(part, 4)) {
            if (b.x0 < part.x0 || b.y0 < part.y0 || b.x1 > part.x1 || b.y1 > part.y1)
                return where("region block outside its region", b.x0, b.y0);
            if (std::string f = opaqueAround(b, "region block not opaque"); !f.empty()) return f;
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!alpha(x, y)) continue;
            const TexelRect v = stated.visible;
            if (x < v.x0 || x >= v.x1 || y < v.y0 || y >= v.y1) return where("shows outside `visible`", x, y);
            if (stated.visibleWithin({x, y, x + 1, y + 1}).empty()) return where("shows in no cell", x, y);
            // Samples in the hollow read its texels and their ring of neighbours too.
            const TexelRect c = stated.hollow;
            if (!c.empty() && x >= c.x0 - 1 && x <= c.x1 && y >= c.y0 - 1 && y <= c.y1)
                return where("shows in the hollow", x, y);
        }
    return "";
}

} // namespace testing_support
