// MaskGenerator: each mask is the piece's closed outline filled white with cairo's anti-aliasing.
// Neighbours trace the very same curve, so their partial coverages along a cut add up to one.
#include "MaskGenerator.h"

#include "Canvas.h"

#include <cmath>

namespace assetgen {

std::string MaskGenerator::maskPng(const PieceGeometry& geometry, int row, int column) {
    const int w = geometry.imageWidth(row, column);
    const int h = geometry.imageHeight(row, column);
    const Vec2 origin = geometry.imageOrigin(row, column);
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // Design space has y up; the image has y down with its top at origin.y + h.
    auto toImage = [&](Vec2 p) { return Vec2{p.x - origin.x, origin.y + h - p.y}; };
    const auto edges = geometry.outline(row, column);
    const Vec2 s = toImage(edges.front().start);
    cairo_move_to(cr, s.x, s.y);
    for (const auto& edge : edges) {
        for (const auto& seg : edge.segments) {
            const Vec2 a = toImage(seg.c1), b = toImage(seg.c2), p = toImage(seg.p);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, p.x, p.y);
        }
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    return canvas.png();
}

bool MaskGenerator::generate(PackWriter& pack) {
    bool ok = true;
    for (const auto& g : PieceGeometry::grids()) {
        const PieceGeometry geometry(g[0], g[1]);
        for (int r = 0; r < g[0]; ++r)
            for (int c = 0; c < g[1]; ++c)
                ok = pack.write(geometry.maskName(r, c), maskPng(geometry, r, c)) && ok;
    }
    // The marker is never drawn by the game; a soft disc makes it visible when debugging.
    Canvas dot(kDotSize, kDotSize);
    dot.fillCircle(kDotSize / 2.0, kDotSize / 2.0, kDotSize / 2.0 - 1, rgb(0xff3030, 0.6));
    dot.fillCircle(kDotSize / 2.0, kDotSize / 2.0, kDotSize / 6.0, rgb(0xffffff, 0.9));
    ok = pack.write("dot.png", dot.png()) && ok;
    return ok;
}

} // namespace assetgen
