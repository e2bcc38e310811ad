// Clipping on the CPU. A part of a picture limited to a rectangle of the target (drawQuadInParts, the
// occlusion cut) is queued as the whole quad under a scissor, and a scissored draw costs the rasteriser
// far more than the same part cut out of the quad (bench_frame measures both). Where the quad lies on
// whole target pixels, is of one colour and its texture coordinates follow its axes, the part is cut
// out here, as the occlusion cut does for such quads, and neighbouring parts share a draw call. Anything
// else keeps its scissor: off the pixel grid, a cut samples the texture with other roundings (a few
// pixels of a moving piece change).
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

using Vertex = Renderer::Vertex;

enum class Cut { Outside, Cut, Cannot };

bool sameColour(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A texture coordinate at `at` along an edge from a (value ta) to b (value tb); the ends exactly.
float along(float at, float a, float b, float ta, float tb) {
    if (at == a) return ta;
    if (at == b) return tb;
    return ta + (tb - ta) * ((at - a) / (b - a));
}

// `q` (bl, br, tl, tr in world space; sx, sy: target pixels per world unit) cut to the world rectangle
// x0..x1, y0..y1 into `out`, each corner keeping its role so that the triangles keep their diagonal.
Cut cutQuad(const Vertex* q, float x0, float y0, float x1, float y1, float sx, float sy, Vertex* out) {
    for (int i = 0; i < 4; ++i)
        if (q[i].x * sx != std::floor(q[i].x * sx) || q[i].y * sy != std::floor(q[i].y * sy))
            return Cut::Cannot;
    for (int i = 1; i < 4; ++i)
        if (!sameColour(q[0], q[i])) return Cut::Cannot;
    // The corners in world space: either pair of opposite edges may run along x.
    const bool upright = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[2].x && q[1].x == q[3].x;
    const bool turned = q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[2].y && q[1].y == q[3].y;
    if (!upright && !turned) return Cut::Cannot;
    // The corners at the rectangle's two x and two y values, and the texture coordinate that follows
    // each axis: it must not change along the other one.
    const Vertex& a = q[0];
    const Vertex& bx = upright ? q[1] : q[2]; // a's neighbour across x
    const Vertex& by = upright ? q[2] : q[1]; // a's neighbour across y
    if (a.x == bx.x || a.y == by.y) return Cut::Cannot;
    const bool uAlongX = a.u != bx.u || a.v == bx.v;
    const float ax = uAlongX ? a.u : a.v, bxt = uAlongX ? bx.u : bx.v; // along x
    const float ay = uAlongX ? a.v : a.u, byt = uAlongX ? by.v : by.u; // along y
    for (const Vertex* c : {&a, &bx, &by, &q[3]}) {
        const float tx = uAlongX ? c->u : c->v, ty = uAlongX ? c->v : c->u;
        if (tx != (c->x == a.x ? ax : bxt) || ty != (c->y == a.y ? ay : byt)) return Cut::Cannot;
    }
    const float qx0 = std::min(a.x, bx.x), qx1 = std::max(a.x, bx.x);
    const float qy0 = std::min(a.y, by.y), qy1 = std::max(a.y, by.y);
    const float cx0 = std::max(qx0, x0), cx1 = std::min(qx1, x1);
    const float cy0 = std::max(qy0, y0), cy1 = std::min(qy1, y1);
    if (cx1 <= cx0 || cy1 <= cy0) return Cut::Outside;
    for (int i = 0; i < 4; ++i) {
        Vertex v = q[i];
        v.x = q[i].x == qx0 ? cx0 : cx1;
        v.y = q[i].y == qy0 ? cy0 : cy1;
        const float tx = along(v.x, a.x, bx.x, ax, bxt), ty = along(v.y, a.y, by.y, ay, byt);
        v.u = uAlongX ? tx : ty;
        v.v = uAlongX ? ty : tx;
        out[i] = v;
    }
    return Cut::Cut;
}

} // namespace

void Renderer::clipOnCpu() {
    if (std::none_of(m_batches.begin(), m_batches.end(), [](const Batch& b) { return b.clipped && b.quads; }))
        return;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    vertices.reserve(m_vertices.size());
    indices.reserve(m_indices.size());
    // Into the last batch if it draws the same way (and has room), else into a new one.
    auto emitQuad = [&](const Batch& like, const Vertex* q, bool clipped, const PixelRect& clip) {
        if (batches.empty() || batches.back().texture != like.texture ||
            !(batches.back().blend == like.blend) || !batches.back().quads ||
            batches.back().clipped != clipped || (clipped && !(batches.back().clip == clip)) ||
            vertices.size() - batches.back().firstVertex + 4 > kMaxBatchVertices)
            batches.push_back(
                {like.texture, like.blend, vertices.size(), indices.size(), 0, true, clipped, clip});
        const auto base = uint16_t(vertices.size() - batches.back().firstVertex);
        vertices.insert(vertices.end(), q, q + 4);
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + i));
        batches.back().indexCount += 6;
    };
    for (size_t k = 0; k < m_batches.size(); ++k) {
        const Batch& b = m_batches[k];
        const size_t end = k + 1 < m_batches.size() ? m_batches[k + 1].firstVertex : m_vertices.size();
        if (!b.quads) {
            // Meshes go as they are.
            batches.push_back({b.texture, b.blend, vertices.size(), indices.size(), b.indexCount, false,
                               b.clipped, b.clip});
            vertices.insert(vertices.end(), m_vertices.begin() + ptrdiff_t(b.firstVertex),
                            m_vertices.begin() + ptrdiff_t(end));
            indices.insert(indices.end(), m_indices.begin() + ptrdiff_t(b.firstIndex),
                           m_indices.begin() + ptrdiff_t(b.firstIndex + b.indexCount));
            continue;
        }
        const float x0 = float(b.clip.x0) / sx, y0 = float(b.clip.y0) / sy;
        const float x1 = float(b.clip.x1) / sx, y1 = float(b.clip.y1) / sy;
        for (size_t first = b.firstVertex; first + 4 <= end; first += 4) {
            const Vertex* q = &m_vertices[first];
            if (!b.clipped) {
                emitQuad(b, q, false, {});
                continue;
            }
            Vertex cut[4];
            switch (cutQuad(q, x0, y0, x1, y1, sx, sy, cut)) {
            case Cut::Outside:
                break;
            case Cut::Cut:
                emitQuad(b, cut, false, {});
                break;
            case Cut::Cannot:
                emitQuad(b, q, true, b.clip);
                break;
            }
        }
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_batches = std::move(batches);
}

} // namespace engine
