// RigCutter: parts are a label per pixel; a cut floods the part from its seed over its parent's pixels,
// stopped by the cut's line (and by a collar along it, so the flood cannot run round the line's ends).
#include "RigCutter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace assetgen {

RigCutter::RigCutter(cairo_surface_t* art) {
    cairo_surface_flush(art);
    m_px = cairo_image_surface_get_width(art);
    m_stride = cairo_image_surface_get_stride(art);
    m_data = cairo_image_surface_get_data(art);
    m_label.assign(static_cast<size_t>(m_px) * m_px, -1);
    for (int y = 0; y < m_px; ++y)
        for (int x = 0; x < m_px; ++x)
            if (alpha(x, y) > 0) m_label[idx(x, y)] = kBody;
}

int RigCutter::partAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_px || y >= m_px) return -1;
    return m_label[idx(x, y)];
}

bool RigCutter::cutLimb(double sx, double sy, double dMin, double reach, double width, Cut& out,
                        int minPixels) {
    // The seed: the nearest solid pixel to the given point.
    int seedX = -1, seedY = -1;
    double bestD = 1e9;
    const int look = static_cast<int>(std::max(3.0, dMin));
    for (int y = static_cast<int>(sy) - look; y <= static_cast<int>(sy) + look; ++y)
        for (int x = static_cast<int>(sx) - look; x <= static_cast<int>(sx) + look; ++x) {
            if (partAt(x, y) < 0 || alpha(x, y) < 128) continue;
            const double d = std::hypot(x - sx, y - sy);
            if (d < bestD) bestD = d, seedX = x, seedY = y;
        }
    if (seedX < 0) return false;
    const int parent = m_label[idx(seedX, seedY)];
    // Walk out from the seed over the parent's solid pixels, one ring of steps at a time. Along a limb
    // the ring keeps the limb's width; where the limb meets its parent the ring suddenly grows: the cut
    // falls there, along the ring, so it follows the limb's shape however it bends.
    std::vector<int> dist(m_label.size(), -1);
    std::vector<std::vector<int>> rings{{static_cast<int>(idx(seedX, seedY))}};
    dist[idx(seedX, seedY)] = 0;
    const int lo = static_cast<int>(dMin), hi = static_cast<int>(reach);
    int cutAt = hi, smallest = 1 << 30;
    for (int d = 0; d < hi && !rings.back().empty(); ++d) {
        std::vector<int> next;
        for (int i : rings.back()) {
            const int x = i % m_px, y = i / m_px;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int X = x + dx, Y = y + dy;
                    if (!solid(X, Y, parent) || dist[idx(X, Y)] >= 0) continue;
                    dist[idx(X, Y)] = d + 1;
                    next.push_back(static_cast<int>(idx(X, Y)));
                }
        }
        rings.push_back(std::move(next));
        const int size = static_cast<int>(rings.back().size());
        if (d + 1 < lo) continue;
        // A ring much longer than the limb is wide has run into the parent's mass.
        if (size > 1.8 * smallest + 3 || size > 2.5 * width) {
            cutAt = d + 1;
            break;
        }
        smallest = std::min(smallest, size);
    }
    const int part = m_next;
    std::vector<int> taken;
    for (size_t i = 0; i < dist.size(); ++i)
        if (dist[i] >= 0 && dist[i] < cutAt) {
            m_label[i] = static_cast<int16_t>(part);
            taken.push_back(static_cast<int>(i));
        }
    if (static_cast<int>(taken.size()) < minPixels) {
        for (int i : taken)
            m_label[size_t(i)] = static_cast<int16_t>(parent);
        return false;
    }
    ++m_next;
    absorbOrphans(parent, part);
    // The seam: the part's pixels next to what is left of the parent. The joint is its middle and the
    // cap's disc covers all of it.
    double jx = 0, jy = 0;
    std::vector<std::pair<int, int>> seam;
    for (int y = 0; y < m_px; ++y)
        for (int x = 0; x < m_px; ++x) {
            if (m_label[idx(x, y)] != part) continue;
            if (partAt(x + 1, y) == parent || partAt(x - 1, y) == parent || partAt(x, y + 1) == parent ||
                partAt(x, y - 1) == parent) {
                seam.push_back({x, y});
                jx += x + 0.5, jy += y + 0.5;
            }
        }
    if (seam.empty()) {
        jx = seedX + 0.5, jy = seedY + 0.5;
    } else {
        jx /= seam.size(), jy /= seam.size();
    }
    double far = 0;
    for (const auto& [x, y] : seam)
        far = std::max(far, std::hypot(x + 0.5 - jx, y + 0.5 - jy));
    out.part = part;
    out.parent = parent;
    out.jointX = jx;
    out.jointY = jy;
    out.capRadius = far + 2.5;
    return true;
}

// The 8-connected pieces of the pixels `accepts` takes: every one but the largest that touches `part`
// goes to it (a piece held on by the part alone belongs with it).
template <class Accepts> void RigCutter::moveDetachedPieces(int part, Accepts accepts) {
    std::vector<int> comp(m_label.size(), -1);
    std::vector<long> sizes;
    std::vector<bool> touches;
    std::vector<int> stack;
    for (int start = 0; start < m_px * m_px; ++start) {
        if (comp[size_t(start)] >= 0 || !accepts(start % m_px, start / m_px)) continue;
        const int c = static_cast<int>(sizes.size());
        sizes.push_back(0);
        touches.push_back(false);
        comp[size_t(start)] = c;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++sizes.back();
            const int x = i % m_px, y = i / m_px;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (partAt(x + dx, y + dy) == part) touches.back() = true;
                    if (!accepts(x + dx, y + dy) || comp[idx(x + dx, y + dy)] >= 0) continue;
                    comp[idx(x + dx, y + dy)] = c;
                    stack.push_back(static_cast<int>(idx(x + dx, y + dy)));
                }
        }
    }
    if (sizes.size() < 2) return;
    const auto largest = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
    for (size_t i = 0; i < m_label.size(); ++i)
        if (comp[i] >= 0 && comp[i] != largest && touches[size_t(comp[i])])
            m_label[i] = static_cast<int16_t>(part);
}

void RigCutter::absorbOrphans(int parent, int part) {
    // Pieces of the parent that hung on the part alone go with it (a tail's tip beyond the cut, a
    // fragment between two cuts), and so does the soft rim along the part's edge.
    moveDetachedPieces(part, [&](int x, int y) { return partAt(x, y) == parent; });
    for (int pass = 0; pass < 3; ++pass)
        for (int y = 0; y < m_px; ++y)
            for (int x = 0; x < m_px; ++x)
                if (m_label[idx(x, y)] == parent && alpha(x, y) < 128 &&
                    (partAt(x + 1, y) == part || partAt(x - 1, y) == part || partAt(x, y + 1) == part ||
                     partAt(x, y - 1) == part))
                    m_label[idx(x, y)] = static_cast<int16_t>(part);
}

void RigCutter::absorbRim(int parent, int part, double cx, double cy, double reach) {
    // Where the disc's rim runs along the outline just inside it, it leaves the parent a sliver a pixel
    // or two wide (a lip under a chin) that stays behind when the disc turns. A sliver is what an opening
    // (erode, then dilate, by kThin) of the parent takes away; those next to the disc go with it.
    constexpr int kThin = 2;
    const int R = static_cast<int>(std::ceil(reach)) + 2 * kThin + 1;
    const int x0 = std::max(0, static_cast<int>(cx) - R), x1 = std::min(m_px - 1, static_cast<int>(cx) + R);
    const int y0 = std::max(0, static_cast<int>(cy) - R), y1 = std::min(m_px - 1, static_cast<int>(cy) + R);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w <= 0 || h <= 0) return;
    auto at = [&](int x, int y) { return static_cast<size_t>(y - y0) * w + (x - x0); };
    auto square = [&](const std::vector<char>& in, bool all) {
        std::vector<char> out(in.size(), 0);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                bool v = all;
                for (int dy = -kThin; dy <= kThin && v == all; ++dy)
                    for (int dx = -kThin; dx <= kThin && v == all; ++dx) {
                        const int X = x + dx, Y = y + dy;
                        const bool inside = X >= x0 && X <= x1 && Y >= y0 && Y <= y1 && in[at(X, Y)];
                        if (inside != all) v = !all;
                    }
                out[at(x, y)] = v;
            }
        return out;
    };
    std::vector<char> mask(static_cast<size_t>(w) * h, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            mask[at(x, y)] = m_label[idx(x, y)] == parent;
    const std::vector<char> opened = square(square(mask, true), false);
    // Slivers within reach of the middle, taken outwards from the disc's own pixels.
    std::vector<int> stack;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (m_label[idx(x, y)] == part) stack.push_back(static_cast<int>(idx(x, y)));
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % m_px, y = i / m_px;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int X = x + dx, Y = y + dy;
                if (X < x0 || X > x1 || Y < y0 || Y > y1 || m_label[idx(X, Y)] != parent) continue;
                if (opened[at(X, Y)] || std::hypot(X + 0.5 - cx, Y + 0.5 - cy) > reach) continue;
                m_label[idx(X, Y)] = static_cast<int16_t>(part);
                stack.push_back(static_cast<int>(idx(X, Y)));
            }
    }
    // A sliver may have been all that held a knob of the parent on solidly (an ear behind the head, its
    // soft edge still touching): the pieces of solid parent next to the disc but apart from the parent's
    // largest go with the disc.
    moveDetachedPieces(part, [&](int x, int y) { return solid(x, y, parent); });
}

bool RigCutter::cutDisc(double cx, double cy, double r, Cut& out, int minPixels, bool orphans) {
    int parent = partAt(static_cast<int>(cx), static_cast<int>(cy));
    // A face's middle can fall on a gap of the drawing (an open mouth): the nearest solid pixel's part.
    for (int ring = 1; orphans && parent < 0 && ring <= static_cast<int>(r); ++ring)
        for (int dy = -ring; dy <= ring && parent < 0; ++dy)
            for (int dx = -ring; dx <= ring && parent < 0; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == ring)
                    parent = partAt(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy);
    if (parent < 0) return false;
    const int part = m_next;
    int taken = 0;
    const int R = static_cast<int>(std::ceil(r));
    for (int y = static_cast<int>(cy) - R; y <= static_cast<int>(cy) + R; ++y)
        for (int x = static_cast<int>(cx) - R; x <= static_cast<int>(cx) + R; ++x)
            if (partAt(x, y) == parent && std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) {
                m_label[idx(x, y)] = static_cast<int16_t>(part);
                ++taken;
            }
    if (taken < minPixels) {
        for (auto& l : m_label)
            if (l == part) l = static_cast<int16_t>(parent);
        return false;
    }
    ++m_next;
    if (orphans) {
        absorbRim(parent, part, cx, cy, r + 3);
        absorbOrphans(parent, part);
    }
    out.part = part;
    out.parent = parent;
    out.jointX = cx;
    out.jointY = cy;
    out.capRadius = r + 2;
    return true;
}

int RigCutter::leftmost(int part, int y) const {
    for (int x = 0; x < m_px; ++x)
        if (solid(x, y, part)) return x;
    return -1;
}

std::vector<RigCutter::Cut> RigCutter::cutLegs(double hipY) {
    const int hip = std::clamp(static_cast<int>(hipY), 0, m_px - 1);
    const int scanTop = static_cast<int>(hip + (m_px - hip) * 0.45);
    std::vector<int> cover(static_cast<size_t>(m_px), 0);
    for (int y = std::max(0, scanTop); y < m_px; ++y)
        for (int x = 0; x < m_px; ++x)
            if (solid(x, y, kBody)) ++cover[static_cast<size_t>(x)];
    std::vector<std::pair<int, int>> runs; // [first, last] columns
    const int gap = std::max(1, m_px / 60), narrow = std::max(2, m_px / 40);
    for (int x = 0; x < m_px; ++x) {
        if (cover[static_cast<size_t>(x)] < 2) continue;
        if (!runs.empty() && x - runs.back().second <= gap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    std::erase_if(runs, [&](const auto& r) { return r.second - r.first < narrow; });
    while (runs.size() > 4) {
        size_t best = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            if (runs[i + 1].first - runs[i].second < runs[best + 1].first - runs[best].second) best = i;
        runs[best].second = runs[best + 1].second;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(best + 1));
    }
    std::vector<Cut> legs;
    for (const auto& run : runs) {
        int foot = -1;
        for (int y = m_px - 1; y >= scanTop && foot < 0; --y)
            for (int x = run.first; x <= run.second; ++x)
                if (solid(x, y, kBody)) {
                    foot = y;
                    break;
                }
        if (foot < 0) continue;
        // Follow the leg up row by row: the solid run of the row that meets the one below, until the row
        // widens into the body or reaches the hip. Down among the feet the whole group is followed, so that
        // a near and a far leg standing together (the far foot lower) go up as one leg, not the far foot
        // alone.
        struct Row {
            int y, a, b;
        };
        std::vector<Row> rows;
        int a = run.first, b = run.second;
        int narrowest = m_px;
        for (int y = foot; y >= hip; --y) {
            int na = -1, nb = -1;
            const int from = y >= scanTop ? std::min(a, run.first) : a,
                      to = y >= scanTop ? std::max(b, run.second) : b;
            for (int x = from - 1; x <= to + 1; ++x) {
                if (!solid(x, y, kBody)) continue;
                int l = x, r = x;
                while (solid(l - 1, y, kBody))
                    --l;
                while (solid(r + 1, y, kBody))
                    ++r;
                na = na < 0 ? l : std::min(na, l);
                nb = std::max(nb, r);
                x = r;
            }
            if (na < 0) break;
            const int w = nb - na + 1;
            const bool lower = y > foot - (foot - hip) / 3;
            if (!lower) narrowest = std::min(narrowest, w);
            if (!lower && rows.size() > 3 && w > 1.6 * narrowest + 2) break;
            rows.push_back({y, na, nb});
            a = na, b = nb;
        }
        if (rows.size() < 3) continue;
        const int part = m_next++;
        for (const auto& row : rows) {
            int l = row.a, r = row.b;
            // The soft rim beside the solid run goes with the leg.
            while (partAt(l - 1, row.y) == kBody && alpha(l - 1, row.y) < 128)
                --l;
            while (partAt(r + 1, row.y) == kBody && alpha(r + 1, row.y) < 128)
                ++r;
            for (int x = l; x <= r; ++x)
                if (partAt(x, row.y) == kBody) m_label[idx(x, row.y)] = static_cast<int16_t>(part);
        }
        // Soft pixels under the foot.
        for (int y = foot + 1; y < m_px; ++y)
            for (int x = rows.front().a - 1; x <= rows.front().b + 1; ++x)
                if (partAt(x, y) == kBody) m_label[idx(x, y)] = static_cast<int16_t>(part);
        const Row& top = rows.back();
        Cut c;
        c.part = part;
        // The leg hangs on whatever it meets above its top row (the body, or a thigh cut before it).
        std::map<int, int> above;
        for (int x = top.a; x <= top.b; ++x) {
            const int l = partAt(x, top.y - 1);
            if (l >= 0 && l != part) ++above[l];
        }
        c.parent = kBody;
        for (const auto& [l, n] : above)
            if (n > above[c.parent]) c.parent = l;
        c.jointX = (top.a + top.b + 1) / 2.0;
        c.jointY = top.y;
        c.capRadius = (top.b - top.a + 1) / 2.0 * 1.25 + 2;
        c.footY = foot + 1;
        legs.push_back(c);
    }
    return legs;
}

cairo_surface_t* RigCutter::image(int part) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_px, m_px);
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < m_px; ++y)
        for (int x = 0; x < m_px; ++x)
            if (m_label[idx(x, y)] == part)
                std::memcpy(d + y * stride + x * 4, m_data + y * m_stride + x * 4, 4);
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* RigCutter::capImage(const Cut& cut, const std::vector<int>& inner) const {
    // An ear cut off a head disc may border the body along the disc's rim: turning, the head takes the
    // ear's joint along, and between the ear's edge and the body a crack of background opens that
    // nothing under them covers. A band of the ear along that border fills it from below.
    constexpr int kBand = 3;
    auto alongParent = [&](int x, int y) {
        if (std::find(inner.begin(), inner.end(), m_label[idx(x, y)]) == inner.end()) return false;
        for (int dy = -kBand; dy <= kBand; ++dy)
            for (int dx = -kBand; dx <= kBand; ++dx)
                if (partAt(x + dx, y + dy) == cut.parent) return true;
        return false;
    };
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_px, m_px);
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int r = static_cast<int>(std::ceil(cut.capRadius));
    for (int y = std::max(0, static_cast<int>(cut.jointY) - r);
         y < std::min(m_px, static_cast<int>(cut.jointY) + r + 1); ++y)
        for (int x = std::max(0, static_cast<int>(cut.jointX) - r);
             x < std::min(m_px, static_cast<int>(cut.jointX) + r + 1); ++x)
            if ((m_label[idx(x, y)] == cut.parent || m_label[idx(x, y)] == cut.part || alongParent(x, y)) &&
                std::hypot(x + 0.5 - cut.jointX, y + 0.5 - cut.jointY) <= cut.capRadius)
                std::memcpy(d + y * stride + x * 4, m_data + y * m_stride + x * 4, 4);
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace assetgen
