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
// Unless it is a long strip (a frame's side) at least this thick, with as many pixels.
constexpr int kMinOccluderSide = 6;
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

// A blended quad smaller than this (in pixels) is drawn whole: trimming it saves too little.
constexpr long long kMinTrimmedPixels = 48 * 48;
// A trimmed quad's outline is followed in bands of this many target rows, in at most this many parts.
constexpr int kTrimBand = 16;
constexpr size_t kMaxTrimParts = 12;
// A quad that samples less than 1 / kRegionShare of its texture (an atlas region) hides what the
// opaque cells inside that part say, in at most this many rectangles.
constexpr long long kRegionShare = 2;
constexpr size_t kMaxRegionOccluders = 3;
// A frame (a picture with a clear centre) hides what lies under its sides, strips at least this thick.
constexpr size_t kMaxFrameStrips = 8;
constexpr int kMinStripTexels = 8;
constexpr int kMinRegionTexels = 32;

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
// The largest axis-aligned box centred in a parallelogram, as its half sizes: the parallelogram is
// c + a e1 + b e2 with |a|, |b| <= 1/2, so each of its two constraints bounds the box's corners
// linearly, and the best box meets one of them at its own best or both at once.
bool boxInParallelogram(Vec2 e1, Vec2 e2, float& hx, float& hy) {
    const float det = e1.x * e2.y - e2.x * e1.y;
    if (std::abs(det) < 1e-6f) return false;
    // Rows of the inverse: a = (e2.y x - e2.x y) / det, b = (-e1.y x + e1.x y) / det.
    const float a1 = std::abs(e2.y / det), b1 = std::abs(e2.x / det);
    const float a2 = std::abs(e1.y / det), b2 = std::abs(e1.x / det);
    auto fits = [&](float x, float y) {
        return x > 0 && y > 0 && a1 * x + b1 * y <= 0.5f * 1.0001f && a2 * x + b2 * y <= 0.5f * 1.0001f;
    };
    float best = 0, bx = 0, by = 0;
    auto consider = [&](float x, float y) {
        if (fits(x, y) && x * y > best) best = x * y, bx = x, by = y;
    };
    if (a1 > 0 && b1 > 0) consider(0.25f / a1, 0.25f / b1);
    if (a2 > 0 && b2 > 0) consider(0.25f / a2, 0.25f / b2);
    if (const float d = a1 * b2 - a2 * b1; std::abs(d) > 1e-12f)
        consider(0.5f * (b2 - b1) / d, 0.5f * (a1 - a2) / d);
    if (best <= 0) return false;
    hx = bx * 0.999f, hy = by * 0.999f; // strictly inside, whatever the roundings
    return true;
}
// What of a quad's texels is opaque: for a small part of its texture (an atlas region) found inside
// that part, else the texture's own rectangles.
std::vector<TexelRect> opaqueRectsUnder(const TextureCoverage& cov, const TexturedQuad& q, float tw,
                                        float th) {
    float u0 = q.bl.uv.x, u1 = u0, v0 = q.bl.uv.y, v1 = v0;
    for (const Vec2 uv : {q.br.uv, q.tl.uv, q.tr.uv}) {
        u0 = std::min(u0, uv.x), u1 = std::max(u1, uv.x);
        v0 = std::min(v0, uv.y), v1 = std::max(v1, uv.y);
    }
    const TexelRect r{int(std::floor(u0 * tw)), int(std::floor(v0 * th)), int(std::ceil(u1 * tw)),
                      int(std::ceil(v1 * th))};
    if (!cov.opaqueCells.empty() && r.area() * kRegionShare < (long long)(tw * th))
        return cov.opaqueWithin(r, kMaxRegionOccluders,
                                cov.hollow.empty() ? kMinRegionTexels : kMinStripTexels);
    std::vector<TexelRect> rects;
    // A frame's sides are opaque strips too thin for the texture's own blocks.
    if (!cov.hollow.empty()) rects = cov.opaqueWithin(r, kMaxFrameStrips, kMinStripTexels);
    if (!cov.opaqueCore.empty()) rects.push_back(cov.opaqueCore);
    rects.insert(rects.end(), cov.opaqueBlocks.begin(), cov.opaqueBlocks.end());
    return rects;
}
} // namespace

void Renderer::addTurnedOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m) {
    // A turned quad is a parallelogram whose texture coordinates run along its edges: each opaque
    // rectangle of the texture is one too, and the largest upright box inside it hides what lies beneath.
    const Vec2 o = m.apply(q.bl.pos), ex = m.apply(q.br.pos) - o, ey = m.apply(q.tl.pos) - o;
    const Vec2 far = m.apply(q.tr.pos) - o, uvO = q.bl.uv, uvX = q.br.uv - uvO, uvY = q.tl.uv - uvO;
    auto near = [](Vec2 a, Vec2 b, float tol) {
        return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
    };
    if (!near(far, ex + ey, 1e-3f) || !near(q.tr.uv - uvO, uvX + uvY, 1e-6f)) return;
    // Which way u and v run along the quad's edges: along one each, as a sprite or an atlas region has it.
    const bool straight = uvX.y == 0.f && uvY.x == 0.f && uvX.x != 0.f && uvY.y != 0.f;
    const bool swapped = uvX.x == 0.f && uvY.y == 0.f && uvX.y != 0.f && uvY.x != 0.f;
    if (!straight && !swapped) return;
    const TextureCoverage& cov = texture->getCoverage();
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    auto add = [&](const TexelRect& r) {
        // The rectangle's range along each edge of the quad, as fractions of it.
        auto range = [](float c0, float c1, float t0, float dt, float& f0, float& f1) {
            float a = (c0 - t0) / dt, b = (c1 - t0) / dt;
            if (a > b) std::swap(a, b);
            f0 = std::max(0.f, a), f1 = std::min(1.f, b);
            return f1 > f0;
        };
        float s0, s1, t0, t1;
        if (straight ? !range(float(r.x0) / tw, float(r.x1) / tw, uvO.x, uvX.x, s0, s1) ||
                           !range(float(r.y0) / th, float(r.y1) / th, uvO.y, uvY.y, t0, t1)
                     : !range(float(r.y0) / th, float(r.y1) / th, uvO.y, uvX.y, s0, s1) ||
                           !range(float(r.x0) / tw, float(r.x1) / tw, uvO.x, uvY.x, t0, t1))
            return;
        const Vec2 e1 = ex * (s1 - s0), e2 = ey * (t1 - t0);
        const Vec2 c = o + ex * ((s0 + s1) * 0.5f) + ey * ((t0 + t1) * 0.5f);
        float hx, hy;
        if (!boxInParallelogram(e1, e2, hx, hy)) return;
        // Inward to whole target pixels.
        addOccluderPixels({int(std::ceil((c.x - hx) * sx)), int(std::ceil((c.y - hy) * sy)),
                           int(std::floor((c.x + hx) * sx)), int(std::floor((c.y + hy) * sy))});
    };
    for (const TexelRect& r : opaqueRectsUnder(cov, q, tw, th))
        add(r);
}

void Renderer::addOccluderPixels(const PixelRect& pixels) {
    // Under a scissor the quad changes only what lies inside it.
    const PixelRect p = intersect(pixels, scissorPixels());
    if (p.x1 - p.x0 < kMinOccluderSide || p.y1 - p.y0 < kMinOccluderSide ||
        area(p) < (long long)(kMinOccluderPixels * kMinOccluderPixels))
        return;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    m_occluders.push_back({m_vertices.size(), Rect(float(p.x0) / sx, float(p.y0) / sy,
                                                   float(p.x1 - p.x0) / sx, float(p.y1 - p.y0) / sy)});
}

void Renderer::addOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m) {
    if (q.bl.color.a != 255 || q.br.color.a != 255 || q.tl.color.a != 255 || q.tr.color.a != 255) return;
    // Upright or a quarter turn: either keeps a rectangle a rectangle on the target's axes.
    const bool upright = m.b == 0.f && m.c == 0.f, quarterTurn = m.a == 0.f && m.d == 0.f;
    // In node space first: there the quad's texture coordinates follow x and y.
    Vertex v[4];
    const TexturedVertex* src[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i)
        v[i] = {src[i]->pos.x, src[i]->pos.y, 0, 0, 0, 255, src[i]->uv.x, src[i]->uv.y};
    // Flips put the corners in another order; the rectangle is what matters.
    if (v[0].x > v[1].x) std::swap(v[0], v[1]), std::swap(v[2], v[3]);
    if (v[0].y > v[2].y) std::swap(v[0], v[2]), std::swap(v[1], v[3]);
    if (!(upright || quarterTurn) || !uprightQuad(v)) {
        addTurnedOccluder(texture, q, m);
        return;
    }
    // Each opaque rectangle in texture coordinates, then in world coordinates along the quad.
    const TextureCoverage& cov = texture->getCoverage();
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
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    auto add = [&](const TexelRect& r) {
        float nx0, nx1, ny0, ny1;
        if (!span(float(r.x0) / tw, float(r.x1) / tw, v[0].u, v[1].u, v[0].x, v[1].x, nx0, nx1)) return;
        if (!span(float(r.y0) / th, float(r.y1) / th, v[0].v, v[2].v, v[0].y, v[2].y, ny0, ny1)) return;
        const Vec2 a = m.apply({nx0, ny0}), b = m.apply({nx1, ny1});
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                    y1 = std::max(a.y, b.y);
        // Inward to whole target pixels: a pixel hidden is one whose centre lies well inside.
        addOccluderPixels({int(std::ceil(x0 * sx)), int(std::ceil(y0 * sy)), int(std::floor(x1 * sx)),
                           int(std::floor(y1 * sy))});
    };
    for (const TexelRect& r : opaqueRectsUnder(cov, q, tw, th))
        add(r);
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
        // What the quad can change: its bounds, within its clip (a node's scissor may hold far more).
        float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (int i = 1; i < 4; ++i)
            x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x), y0 = std::min(y0, q[i].y),
            y1 = std::max(y1, q[i].y);
        const PixelRect region =
            intersect(b.clipped ? b.clip : scissor, {int(std::floor(x0 * sx)), int(std::floor(y0 * sy)),
                                                     int(std::ceil(x1 * sx)), int(std::ceil(y1 * sy))});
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

bool Renderer::showingParts(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m,
                            std::vector<PixelRect>& parts) const {
    parts.clear();
    const TextureCoverage& cov = texture->getCoverage();
    if (!cov.known || cov.opaque || cov.showCells.empty()) return false;
    // A parallelogram whose texture coordinates are an affine map of its position (any turn or shear).
    const Vec2 o = m.apply(q.bl.pos), ex = m.apply(q.br.pos) - o, ey = m.apply(q.tl.pos) - o;
    const Vec2 far = m.apply(q.tr.pos) - o, uvO = q.bl.uv, uvX = q.br.uv - uvO, uvY = q.tl.uv - uvO;
    if (std::abs(far.x - ex.x - ey.x) > 1e-3f || std::abs(far.y - ex.y - ey.y) > 1e-3f ||
        std::abs(q.tr.uv.x - uvO.x - uvX.x - uvY.x) > 1e-6f ||
        std::abs(q.tr.uv.y - uvO.y - uvX.y - uvY.y) > 1e-6f)
        return false;
    const float det = uvX.x * uvY.y - uvY.x * uvX.y;
    if (std::abs(det) < 1e-12f) return false;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    // The pixels the quad can touch at all.
    float wx0 = o.x, wx1 = o.x, wy0 = o.y, wy1 = o.y;
    for (const Vec2 p : {o + ex, o + ey, o + far}) {
        wx0 = std::min(wx0, p.x), wx1 = std::max(wx1, p.x);
        wy0 = std::min(wy0, p.y), wy1 = std::max(wy1, p.y);
    }
    const PixelRect bounds = intersect(scissorPixels(), {int(std::floor(wx0 * sx)), int(std::floor(wy0 * sy)),
                                                         int(std::ceil(wx1 * sx)), int(std::ceil(wy1 * sy))});
    if (area(bounds) < kMinTrimmedPixels) return false;
    // The quad's texels: the cells of the texture it can sample.
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = uvO.x, u1 = uvO.x, v0 = uvO.y, v1 = uvO.y;
    for (const Vec2 uv : {q.br.uv, q.tl.uv, q.tr.uv}) {
        u0 = std::min(u0, uv.x), u1 = std::max(u1, uv.x);
        v0 = std::min(v0, uv.y), v1 = std::max(v1, uv.y);
    }
    const int tx0 = int(std::floor(u0 * tw)), tx1 = int(std::ceil(u1 * tw));
    const int ty0 = int(std::floor(v0 * th)), ty1 = int(std::ceil(v1 * th));
    constexpr int kS = TextureCoverage::kShowCell;
    auto cellRow = [&](int texelY) { return int(std::floor(float(texelY - cov.showCellsTop) / kS)); };
    const int cx0 = std::max(0, tx0 / kS), cx1 = std::min(cov.showCellsWide, (tx1 + kS - 1) / kS);
    const int cy0 = std::max(0, cellRow(ty0)), cy1 = std::min(cov.showCellsHigh, cellRow(ty1 - 1) + 1);
    // A texel position to the target pixel it lands on: (s, t) along the quad's edges, then world.
    auto toWorld = [&](float tx, float ty) {
        const float du = tx / tw - uvO.x, dv = ty / th - uvO.y;
        const float a = (du * uvY.y - dv * uvY.x) / det, b = (dv * uvX.x - du * uvX.y) / det;
        return Vec2{(o.x + ex.x * a + ey.x * b) * sx, (o.y + ex.y * a + ey.y * b) * sy};
    };
    // Each band of kTrimBand target rows keeps the columns that any showing row of cells reaches.
    const int bands = (bounds.y1 - bounds.y0 + kTrimBand - 1) / kTrimBand;
    std::vector<std::pair<int, int>> reach(size_t(bands), {bounds.x1, bounds.x0});
    // Spans of showing cells along the texture's axis that runs most nearly across the target's rows
    // (rows of cells, or columns for a region packed turned), so that each span is thin in y.
    const Vec2 down = toWorld(0.f, 1.f) - toWorld(0.f, 0.f);
    const bool byColumns = std::abs(down.x) > std::abs(down.y);
    auto shows = [&](int cx, int cy) {
        return cov.showCells[size_t(cy) * size_t(cov.showCellsWide) + size_t(cx)] != 0;
    };
    for (int line = byColumns ? cx0 : cy0; line < (byColumns ? cx1 : cy1); ++line) {
        const int along0 = byColumns ? cy0 : cx0, along1 = byColumns ? cy1 : cx1;
        auto at = [&](int k) { return byColumns ? shows(line, k) : shows(k, line); };
        int first = along0, last = along1 - 1;
        while (first <= last && !at(first))
            ++first;
        while (last >= first && !at(last))
            --last;
        if (first > last) continue;
        const int lx0 = byColumns ? line : first, lx1 = byColumns ? line + 1 : last + 1;
        const int ly0 = byColumns ? first : line, ly1 = byColumns ? last + 1 : line + 1;
        const float rx0 = float(std::max(tx0, lx0 * kS)), rx1 = float(std::min(tx1, lx1 * kS));
        const float ry0 = float(std::max(ty0, cov.showCellsTop + ly0 * kS)),
                    ry1 = float(std::min(ty1, cov.showCellsTop + ly1 * kS));
        const Vec2 c[4] = {toWorld(rx0, ry0), toWorld(rx1, ry0), toWorld(rx0, ry1), toWorld(rx1, ry1)};
        float px0 = c[0].x, px1 = c[0].x, py0 = c[0].y, py1 = c[0].y;
        for (const Vec2& p : c)
            px0 = std::min(px0, p.x), px1 = std::max(px1, p.x), py0 = std::min(py0, p.y),
            py1 = std::max(py1, p.y);
        // Outward, and a pixel more each way: the quad need not be an exact parallelogram.
        const PixelRect box = intersect(bounds, {int(std::floor(px0)) - 1, int(std::floor(py0)) - 1,
                                                 int(std::ceil(px1)) + 1, int(std::ceil(py1)) + 1});
        if (box.empty()) continue;
        for (int b = (box.y0 - bounds.y0) / kTrimBand; b <= (box.y1 - 1 - bounds.y0) / kTrimBand; ++b) {
            auto& r = reach[size_t(b)];
            r.first = std::min(r.first, box.x0);
            r.second = std::max(r.second, box.x1);
        }
    }
    // Bands into rectangles, neighbours merged while the merge wastes little; coarser if too many.
    // (The waste counts against the bands a part holds, not the part so far: else it would grow by a
    // little at each step without end.)
    long long wasteAllowed = kMinPixelsPerExtraPart;
    for (;;) {
        parts.clear();
        long long held = 0; // pixels of the bands the last part holds
        for (int b = 0; b < bands; ++b) {
            const auto& [x0, x1] = reach[size_t(b)];
            if (x1 <= x0) continue;
            const PixelRect r{x0, bounds.y0 + b * kTrimBand, x1,
                              std::min(bounds.y1, bounds.y0 + (b + 1) * kTrimBand)};
            if (!parts.empty()) {
                PixelRect& last = parts.back();
                const PixelRect box{std::min(last.x0, r.x0), last.y0, std::max(last.x1, r.x1), r.y1};
                if (area(box) - held - area(r) < wasteAllowed) {
                    last = box;
                    held += area(r);
                    continue;
                }
            }
            parts.push_back(r);
            held = area(r);
        }
        if (parts.size() <= kMaxTrimParts) break;
        wasteAllowed *= 2;
    }
    long long kept = 0;
    for (const PixelRect& p : parts)
        kept += area(p);
    // Every part past the first is a draw call of its own: each must leave out enough.
    return area(bounds) - kept >= kMinPixelsPerExtraPart * (long long)std::max<size_t>(1, parts.size());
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
                               const std::vector<Rect>& alsoOpaque,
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
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    // What the picture hides of what was drawn before it, besides its core: drawn blended or not, an
    // opaque texel replaces the pixel beneath.
    const size_t first = m_vertices.size();
    for (const Rect& r : alsoOpaque) {
        const PixelRect p = intersect(toPixels(world(r), true), shownPx);
        if (p.x1 - p.x0 >= kMinOccluderPixels && p.y1 - p.y0 >= kMinOccluderPixels)
            m_occluders.push_back({first, Rect(float(p.x0) / sx, float(p.y0) / sy, float(p.x1 - p.x0) / sx,
                                               float(p.y1 - p.y0) / sy)});
    }
    PixelRect parts[8];
    size_t n = 0;
    m_clipping = true;
    if (core.empty()) {
        parts[n++] = shownPx;
    } else {
        m_clip = core;
        drawQuads(texture, BlendFunc::kDisable, &quad, 1, m);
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
