// Fill saving beyond single quads. The occlusion cut: what an opaque picture hides of the quads queued
// before it is left out of them before they go to GL, so that those pixels are filled once; rectangles
// only, on whole target pixels. A quad that lies on whole pixels itself is cut into smaller quads; any
// other quad (a cut elsewhere would sample its texture with other roundings) goes whole once for each
// rectangle of what stays visible, cut by scissor. Quads drawn in parts work the same way: the same
// vertices each time, cut by scissor, so that the frame comes out the same to the byte wherever the
// quad lies.
#include "engine/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// An opaque part smaller than this (in target pixels, each way) hides too little to be worth cutting.
constexpr float kMinOccluderPixels = 32.f;
// An opaque part smaller than this (in pixels) saves less blending than its extra draw call costs.
constexpr long long kMinOpaquePartPixels = 96 * 96;

// A strip of a rim cut in two must leave out at least this many more pixels than trimmed whole.
constexpr long long kMinPixelsPerSplit = 32 * 32;
// Where a strip may be cut: at k / kSplitTries of its thickness.
constexpr int kSplitTries = 8;
// A quad left whole but cut by scissor goes in at most this many parts, each a draw call of its own.
constexpr size_t kMaxScissorParts = 32;
// And each part past the first must save at least this many pixels: a draw call costs about as much.
constexpr long long kMinPixelsPerExtraPart = 32 * 32;

using PixelRect = Renderer::PixelRect;

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

long long area(const PixelRect& r) {
    return r.empty() ? 0 : (long long)(r.x1 - r.x0) * (r.y1 - r.y0);
}

// `region` less the `holes`, as few disjoint rectangles as vertical bands allow: the region is cut at
// every hole's left and right edge, each band keeps the rows no hole spanning it covers, and
// neighbouring bands that keep the same rows are one rectangle.
std::vector<PixelRect> subtract(const PixelRect& region, const std::vector<PixelRect>& holes) {
    std::vector<PixelRect> inside;
    std::vector<int> xs{region.x0, region.x1};
    for (const PixelRect& h : holes) {
        const PixelRect c = intersect(h, region);
        if (c.empty()) continue;
        inside.push_back(c);
        xs.push_back(c.x0);
        xs.push_back(c.x1);
    }
    if (inside.empty()) return {region};
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<PixelRect> out, open; // `open`: the rectangles of the band before, still growing
    std::vector<std::pair<int, int>> covered, kept, keptBefore;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const int x0 = xs[i], x1 = xs[i + 1];
        covered.clear();
        for (const PixelRect& h : inside)
            if (h.x0 <= x0 && h.x1 >= x1) covered.emplace_back(h.y0, h.y1);
        std::sort(covered.begin(), covered.end());
        kept.clear();
        int y = region.y0;
        for (const auto& [c0, c1] : covered) {
            if (c0 > y) kept.emplace_back(y, c0);
            y = std::max(y, c1);
        }
        if (y < region.y1) kept.emplace_back(y, region.y1);
        if (kept == keptBefore) {
            for (PixelRect& r : open)
                r.x1 = x1;
            continue;
        }
        out.insert(out.end(), open.begin(), open.end());
        open.clear();
        for (const auto& [k0, k1] : kept)
            open.push_back({x0, k0, x1, k1});
        keptBefore = kept;
    }
    out.insert(out.end(), open.begin(), open.end());
    return out;
}

// An upright quad of one colour whose texture coordinates follow x and y: what can be cut in parts.
bool uprightQuad(const Renderer::Vertex* v) {
    const auto& bl = v[0];
    const auto& br = v[1];
    const auto& tl = v[2];
    const auto& tr = v[3];
    auto sameColour = [&](const Renderer::Vertex& o) {
        return o.r == bl.r && o.g == bl.g && o.b == bl.b && o.a == bl.a;
    };
    return bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x && bl.x < br.x && bl.y < tl.y &&
           bl.v == br.v && tl.v == tr.v && bl.u == tl.u && br.u == tr.u && sameColour(br) && sameColour(tl) &&
           sameColour(tr);
}

// The part of an upright quad between world x0..x1 and y0..y1, its texture coordinates interpolated.
void subQuad(const Renderer::Vertex* q, float x0, float x1, float y0, float y1, Renderer::Vertex* out) {
    const float qx0 = q[0].x, qx1 = q[1].x, qy0 = q[0].y, qy1 = q[2].y;
    auto u = [&](float x) {
        return x == qx0 ? q[0].u : x == qx1 ? q[1].u : q[0].u + (q[1].u - q[0].u) * ((x - qx0) / (qx1 - qx0));
    };
    auto v = [&](float y) {
        return y == qy0 ? q[0].v : y == qy1 ? q[2].v : q[0].v + (q[2].v - q[0].v) * ((y - qy0) / (qy1 - qy0));
    };
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        out[i] = q[0];
        out[i].x = xs[i];
        out[i].y = ys[i];
        out[i].u = u(xs[i]);
        out[i].v = v(ys[i]);
    }
}
// Fewer draw calls for a little more fill: two parts become their bounding box when it holds fewer
// than kMinPixelsPerExtraPart pixels besides them. What else the box takes in lies under an opaque
// core drawn later (or in another part: harmless only when the parts are drawn without blending, so a
// blended part's box must keep clear of the others).
void mergeSlivers(std::vector<PixelRect>& parts, bool unblended) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j) {
                const PixelRect box{std::min(parts[i].x0, parts[j].x0), std::min(parts[i].y0, parts[j].y0),
                                    std::max(parts[i].x1, parts[j].x1), std::max(parts[i].y1, parts[j].y1)};
                if (area(box) - area(parts[i]) - area(parts[j]) >= kMinPixelsPerExtraPart) continue;
                bool clear = true;
                for (size_t k = 0; k < parts.size() && clear && !unblended; ++k)
                    clear = k == i || k == j || intersect(box, parts[k]).empty();
                if (!clear) continue;
                parts[i] = box;
                parts.erase(parts.begin() + ptrdiff_t(j));
                merged = true;
            }
    }
}
} // namespace

void Renderer::addOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m) {
    // Upright or a quarter turn: either keeps a rectangle a rectangle on the target's axes.
    const bool upright = m.b == 0.f && m.c == 0.f, quarterTurn = m.a == 0.f && m.d == 0.f;
    if (m_scissorOn || !(upright || quarterTurn)) return;
    if (q.bl.color.a != 255 || q.br.color.a != 255 || q.tl.color.a != 255 || q.tr.color.a != 255) return;
    // In node space first: there the quad's texture coordinates follow x and y.
    Vertex v[4];
    const TexturedVertex* src[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i)
        v[i] = {src[i]->pos.x, src[i]->pos.y, 0, 0, 0, 255, src[i]->uv.x, src[i]->uv.y};
    // Flips put the corners in another order; the rectangle is what matters.
    if (v[0].x > v[1].x) std::swap(v[0], v[1]), std::swap(v[2], v[3]);
    if (v[0].y > v[2].y) std::swap(v[0], v[2]), std::swap(v[1], v[3]);
    if (!uprightQuad(v)) return;
    // The opaque core in texture coordinates, then in world coordinates along the quad.
    const TexelRect& core = texture->getCoverage().opaqueCore;
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    auto worldAt = [](float t, float t0, float t1, float w0, float w1) {
        return w0 + (w1 - w0) * ((t - t0) / (t1 - t0));
    };
    auto span = [&](float c0, float c1, float t0, float t1, float w0, float w1, float& out0, float& out1) {
        // The core's part of the quad's range of texture coordinates, mapped to world.
        const float lo = std::max(c0, std::min(t0, t1)), hi = std::min(c1, std::max(t0, t1));
        if (hi <= lo) return false;
        const float a = worldAt(lo, t0, t1, w0, w1), b = worldAt(hi, t0, t1, w0, w1);
        out0 = std::min(a, b);
        out1 = std::max(a, b);
        return true;
    };
    float nx0, nx1, ny0, ny1;
    if (!span(float(core.x0) / tw, float(core.x1) / tw, v[0].u, v[1].u, v[0].x, v[1].x, nx0, nx1)) return;
    if (!span(float(core.y0) / th, float(core.y1) / th, v[0].v, v[2].v, v[0].y, v[2].y, ny0, ny1)) return;
    const Vec2 a = m.apply({nx0, ny0}), b = m.apply({nx1, ny1});
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                y1 = std::max(a.y, b.y);
    // Inward to whole target pixels: a pixel hidden is one whose centre lies well inside the core.
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    const float px0 = std::ceil(x0 * sx), px1 = std::floor(x1 * sx);
    const float py0 = std::ceil(y0 * sy), py1 = std::floor(y1 * sy);
    if (px1 - px0 < kMinOccluderPixels || py1 - py0 < kMinOccluderPixels) return;
    m_occluders.push_back({m_vertices.size(), Rect(px0 / sx, py0 / sy, (px1 - px0) / sx, (py1 - py0) / sy)});
}

void Renderer::cutOccluded() {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    vertices.reserve(m_vertices.size());
    indices.reserve(m_indices.size());
    auto startBatch = [&](const Batch& like, bool clipped, const PixelRect& clip) {
        batches.push_back(
            {like.texture, like.blend, vertices.size(), indices.size(), 0, like.quads, clipped, clip});
    };
    // Into the last batch if it draws the same way (and has room), else into a new one.
    auto emitQuad = [&](const Batch& like, const Vertex* q, bool clipped, const PixelRect& clip) {
        const Batch& last = batches.back();
        if (last.texture != like.texture || !(last.blend == like.blend) || !last.quads ||
            last.clipped != clipped || (clipped && !(last.clip == clip)) ||
            vertices.size() - last.firstVertex + 4 > kMaxBatchVertices)
            startBatch(like, clipped, clip);
        const auto base = uint16_t(vertices.size() - batches.back().firstVertex);
        vertices.insert(vertices.end(), q, q + 4);
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + i));
        batches.back().indexCount += 6;
    };
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    auto onWholePixels = [&](const Vertex* q) {
        for (int i = 0; i < 4; ++i)
            if (q[i].x * sx != std::floor(q[i].x * sx) || q[i].y * sy != std::floor(q[i].y * sy))
                return false;
        return true;
    };
    // The target pixels an occluder hides (its rectangle lies on pixel edges).
    std::vector<PixelRect> hidden;
    hidden.reserve(m_occluders.size());
    for (const Occluder& o : m_occluders)
        hidden.push_back({int(std::lround(o.world.getMinX() * sx)), int(std::lround(o.world.getMinY() * sy)),
                          int(std::lround(o.world.getMaxX() * sx)),
                          int(std::lround(o.world.getMaxY() * sy))});
    // Every batch carries its clip: one without is limited by the target only.
    const PixelRect scissor{0, 0, int(t.pixels.width), int(t.pixels.height)};
    std::vector<PixelRect> holes;
    // A quad that cannot be cut without changing its pixels: drawn whole under a scissor for each part
    // that stays visible, when that saves enough; true when it went (or nothing of it can show).
    auto emitScissored = [&](const Batch& b, const Vertex* q, size_t first) {
        PixelRect region = b.clipped ? b.clip : scissor;
        if (!b.clipped) {
            float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
            for (int i = 1; i < 4; ++i)
                x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x), y0 = std::min(y0, q[i].y),
                y1 = std::max(y1, q[i].y);
            region = intersect(region, {int(std::floor(x0 * sx)), int(std::floor(y0 * sy)),
                                        int(std::ceil(x1 * sx)), int(std::ceil(y1 * sy))});
        }
        holes.clear();
        for (size_t i = 0; i < m_occluders.size(); ++i)
            if (m_occluders[i].firstVertex > first && !intersect(hidden[i], region).empty())
                holes.push_back(hidden[i]);
        if (holes.empty()) return false;
        std::vector<PixelRect> parts = subtract(region, holes);
        mergeSlivers(parts, b.blend == BlendFunc::kDisable);
        long long kept = 0;
        for (const PixelRect& p : parts)
            kept += area(p);
        if (parts.size() > kMaxScissorParts ||
            area(region) - kept <
                kMinPixelsPerExtraPart * (long long)(parts.size() - (parts.empty() ? 0 : 1)))
            return false;
        for (const PixelRect& p : parts)
            emitQuad(b, q, true, p);
        return true;
    };
    for (const Batch& b : m_batches) {
        const size_t end = &b == &m_batches.back() ? m_vertices.size() : (&b + 1)->firstVertex;
        if (!b.quads) {
            // Meshes go as they are.
            startBatch(b, b.clipped, b.clip);
            vertices.insert(vertices.end(), m_vertices.begin() + ptrdiff_t(b.firstVertex),
                            m_vertices.begin() + ptrdiff_t(end));
            indices.insert(indices.end(), m_indices.begin() + ptrdiff_t(b.firstIndex),
                           m_indices.begin() + ptrdiff_t(b.firstIndex + b.indexCount));
            batches.back().indexCount = b.indexCount;
            continue;
        }
        startBatch(b, b.clipped, b.clip);
        for (size_t first = b.firstVertex; first + 4 <= end; first += 4) {
            const Vertex* q = &m_vertices[first];
            if (b.clipped || !onWholePixels(q)) {
                if (!emitScissored(b, q, first)) emitQuad(b, q, b.clipped, b.clip);
                continue;
            }
            // The parts of the quad no later opaque picture hides, cut out rectangle by rectangle.
            std::vector<std::array<Vertex, 4>> parts{{q[0], q[1], q[2], q[3]}};
            for (const Occluder& o : m_occluders) {
                if (o.firstVertex <= first) continue;
                std::vector<std::array<Vertex, 4>> kept;
                for (const auto& p : parts) {
                    const float qx0 = p[0].x, qx1 = p[1].x, qy0 = p[0].y, qy1 = p[2].y;
                    const float ix0 = std::max(qx0, o.world.getMinX()),
                                ix1 = std::min(qx1, o.world.getMaxX());
                    const float iy0 = std::max(qy0, o.world.getMinY()),
                                iy1 = std::min(qy1, o.world.getMaxY());
                    if (!uprightQuad(p.data()) || ix1 <= ix0 || iy1 <= iy0) {
                        kept.push_back(p);
                        continue;
                    }
                    const float strips[4][4] = {{qx0, qx1, qy0, iy0},  // below
                                                {qx0, qx1, iy1, qy1},  // above
                                                {qx0, ix0, iy0, iy1},  // left
                                                {ix1, qx1, iy0, iy1}}; // right
                    for (const auto& r : strips) {
                        if (r[1] <= r[0] || r[3] <= r[2]) continue;
                        std::array<Vertex, 4> piece;
                        subQuad(p.data(), r[0], r[1], r[2], r[3], piece.data());
                        kept.push_back(piece);
                    }
                }
                parts = std::move(kept);
            }
            for (const auto& p : parts)
                emitQuad(b, p.data(), false, {});
        }
    }
    std::erase_if(batches, [](const Batch& b) { return b.indexCount == 0; });
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_batches = std::move(batches);
}

Renderer::PixelRect Renderer::toPixels(const Rect& world, bool inward) const {
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    auto lo = [inward](float v) { return int(inward ? std::ceil(v) : std::floor(v)); };
    auto hi = [inward](float v) { return int(inward ? std::floor(v) : std::ceil(v)); };
    return {lo(world.getMinX() * sx), lo(world.getMinY() * sy), hi(world.getMaxX() * sx),
            hi(world.getMaxY() * sy)};
}

void Renderer::drawQuadInParts(Texture2D* texture, BlendFunc blend, const TexturedQuad& quad,
                               const AffineTransform& m, const Rect& shown, const Rect& opaque,
                               const std::function<Rect(const Rect&)>& showsWithin) {
    const bool upright = m.b == 0.f && m.c == 0.f, quarterTurn = m.a == 0.f && m.d == 0.f;
    if (!m_fillSaving || !m_valid || !(upright || quarterTurn)) {
        drawQuads(texture, blend, &quad, 1, m);
        return;
    }
    auto world = [&m](const Rect& r) {
        const Vec2 a = m.apply({r.getMinX(), r.getMinY()}), b = m.apply({r.getMaxX(), r.getMaxY()});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    // Pixels outside `shown` are left as they are; so are those off the target or outside its scissor.
    const PixelRect shownPx = intersect(toPixels(world(shown), false), scissorPixels());
    if (shownPx.empty()) return;
    PixelRect core = opaque.size.width > 0 && opaque.size.height > 0
                         ? intersect(toPixels(world(opaque), true), shownPx)
                         : PixelRect{};
    if (!core.empty() && (long long)(core.x1 - core.x0) * (core.y1 - core.y0) < kMinOpaquePartPixels)
        core = {};
    PixelRect parts[8];
    size_t n = 0;
    m_clipping = true;
    if (core.empty()) {
        parts[n++] = shownPx;
    } else {
        m_clip = core;
        const size_t first = m_vertices.size();
        drawQuads(texture, BlendFunc::kDisable, &quad, 1, m);
        const Target& t = m_targets.empty() ? m_frame : m_targets.back();
        const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
        if (core.x1 - core.x0 >= kMinOccluderPixels && core.y1 - core.y0 >= kMinOccluderPixels)
            m_occluders.push_back(
                {first, Rect(float(core.x0) / sx, float(core.y0) / sy, float(core.x1 - core.x0) / sx,
                             float(core.y1 - core.y0) / sy)});
        // The rim around the opaque part: below, above, left, right.
        const PixelRect strips[4] = {{shownPx.x0, shownPx.y0, shownPx.x1, core.y0},
                                     {shownPx.x0, core.y1, shownPx.x1, shownPx.y1},
                                     {shownPx.x0, core.y0, core.x0, core.y1},
                                     {core.x1, core.y0, shownPx.x1, core.y1}};
        if (showsWithin) {
            // Each strip trimmed to what can show of it; and if cutting it across its thickness
            // trims far more (a tab that covers part of the edge), in two.
            const AffineTransform toNode = m.inverse();
            auto trim = [&](const PixelRect& p) {
                if (p.empty()) return PixelRect{};
                const Rect node = toNode.applyToRect(Rect(float(p.x0) / sx, float(p.y0) / sy,
                                                          float(p.x1 - p.x0) / sx, float(p.y1 - p.y0) / sy));
                const Rect shows = showsWithin(node);
                if (shows.size.width <= 0 || shows.size.height <= 0) return PixelRect{};
                return intersect(toPixels(world(shows), false), p);
            };
            for (size_t s = 0; s < 4; ++s) {
                const PixelRect& r = strips[s];
                const PixelRect whole = trim(r);
                if (whole.empty()) continue;
                const bool across = s < 2; // strips below and above are cut between rows
                PixelRect best[2] = {whole, {}};
                long long bestArea = area(whole);
                for (int k = 1; k < kSplitTries; ++k) {
                    PixelRect a = r, b = r;
                    if (across)
                        a.y1 = b.y0 = r.y0 + (r.y1 - r.y0) * k / kSplitTries;
                    else
                        a.x1 = b.x0 = r.x0 + (r.x1 - r.x0) * k / kSplitTries;
                    const PixelRect ta = trim(a), tb = trim(b);
                    const long long split = area(ta) + area(tb);
                    if (split + kMinPixelsPerSplit < bestArea) best[0] = ta, best[1] = tb, bestArea = split;
                }
                for (const PixelRect& p : best)
                    if (!p.empty()) parts[n++] = p;
            }
        } else {
            for (const PixelRect& r : strips)
                if (!r.empty()) parts[n++] = r;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        m_clip = parts[i];
        drawQuads(texture, blend, &quad, 1, m);
    }
    m_clipping = false;
}

} // namespace engine
