// The coverage scan: the alpha bounding box, the clear rectangle grown from the centre and the largest
// opaque one.
#include "engine/texture_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {
// A clear centre smaller than this share of the texture is not worth four strips instead of one quad.
constexpr long long kMinHollowShare = 8; // 1 / 8 of the texture
constexpr int kMinHollowSide = 32;
// The grain of the search for an opaque block anywhere in a texture, in texels each way.
constexpr int kCell = 4;
// Opaque blocks besides the core: at most this many, each hiding at least this many texels more.
constexpr size_t kMaxOpaqueBlocks = 6;
constexpr long long kMinBlockTexels = 32 * 32;
// What a cell of the show grid holds: any texel with alpha, and which of its edges and corners have one.
enum : uint16_t {
    kAny = 1 << 0,
    kLeft = 1 << 1,
    kRight = 1 << 2,
    kTop = 1 << 3, // the first row, nearest the cell above
    kBottom = 1 << 4,
    kTopLeft = 1 << 5,
    kTopRight = 1 << 6,
    kBottomLeft = 1 << 7,
    kBottomRight = 1 << 8,
};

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
// Every widest rectangle of opaque cells for each height, row by row (the histogram method), handed
// to `score` as cells [x0, x1) x [y0, y1); the first with the highest score wins. Empty when no
// rectangle scores above zero.
template <class Score>
TexelRect bestOpaqueRectangle(const std::vector<uint8_t>& cells, int cw, int ch, std::vector<int>& height,
                              std::vector<int>& stack, Score score, long long& bestScore) {
    height.assign(size_t(cw) + 1, 0); // opaque cells straight above, and a 0 to close the row
    bestScore = 0;
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x)
            height[size_t(x)] = cells[size_t(y) * size_t(cw) + size_t(x)] ? height[size_t(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= cw; ++x) {
            while (!stack.empty() && height[size_t(stack.back())] >= height[size_t(x)]) {
                const int top = stack.back();
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1, y0 = y + 1 - height[size_t(top)];
                if (const long long n = score(left, y0, x, y + 1); n > bestScore)
                    bestScore = n, bx0 = left, by0 = y0, bx1 = x, by1 = y + 1;
            }
            stack.push_back(x);
        }
    }
    return bestScore > 0 ? TexelRect{bx0, by0, bx1, by1} : TexelRect{};
}

// Cells to texels, stepped in by one texel as grow() does.
TexelRect cellsToTexels(const TexelRect& c, int w, int h) {
    return {c.x0 * kCell + 1, c.y0 * kCell + 1, std::min(w, c.x1 * kCell) - 1, std::min(h, c.y1 * kCell) - 1};
}

bool tooSmall(const TexelRect& r) {
    return r.x1 - r.x0 < kMinHollowSide || r.y1 - r.y0 < kMinHollowSide;
}

// The largest rectangle of opaque cells by area, in texels; empty when too small to be worth it.
TexelRect largestOpaqueBlock(const std::vector<uint8_t>& cells, int cw, int ch, int w, int h,
                             std::vector<int>& height, std::vector<int>& stack) {
    long long best = 0;
    const TexelRect c = bestOpaqueRectangle(
        cells, cw, ch, height, stack,
        [](int x0, int y0, int x1, int y1) { return (long long)(x1 - x0) * (y1 - y0); }, best);
    if (c.empty()) return {};
    const TexelRect r = cellsToTexels(c, w, h);
    if (tooSmall(r) || r.area() * kMinHollowShare < (long long)w * h) return {};
    return r;
}

// Further opaque rectangles of cells besides `core`, one at a time: each the one that holds the most
// opaque cells no rectangle before it holds (it may overlap them, so that neighbours leave no seam).
// Stepped in by one texel as grow() does; each at least kMinHollowSide each way.
std::vector<TexelRect> opaqueBlocksBeside(const std::vector<uint8_t>& cells, int cw, int ch, int w, int h,
                                          const TexelRect& core, std::vector<int>& height,
                                          std::vector<int>& stack) {
    std::vector<TexelRect> blocks;
    std::vector<uint8_t> taken(cells.size(), 0);
    auto take = [&](const TexelRect& r) {
        // The cells wholly inside the rectangle before it was stepped in.
        for (int cy = std::max(0, (r.y0 - 1) / kCell); cy < std::min(ch, (r.y1 + 1) / kCell + 1); ++cy)
            for (int cx = std::max(0, (r.x0 - 1) / kCell); cx < std::min(cw, (r.x1 + 1) / kCell + 1); ++cx)
                if (cx * kCell >= r.x0 - 1 && std::min(w, (cx + 1) * kCell) <= r.x1 + 1 &&
                    cy * kCell >= r.y0 - 1 && std::min(h, (cy + 1) * kCell) <= r.y1 + 1)
                    taken[size_t(cy) * size_t(cw) + size_t(cx)] = 1;
    };
    if (!core.empty()) take(core);
    std::vector<int> fresh((size_t(cw) + 1) * (size_t(ch) + 1)); // prefix sums of untaken opaque cells
    auto freshIn = [&](int x0, int y0, int x1, int y1) {
        auto at = [&](int x, int y) { return fresh[size_t(y) * size_t(cw + 1) + size_t(x)]; };
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    };
    while (blocks.size() < kMaxOpaqueBlocks) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const size_t i = size_t(y) * size_t(cw) + size_t(x);
                fresh[size_t(y + 1) * size_t(cw + 1) + size_t(x + 1)] =
                    (cells[i] && !taken[i]) + fresh[size_t(y) * size_t(cw + 1) + size_t(x + 1)] +
                    fresh[size_t(y + 1) * size_t(cw + 1) + size_t(x)] -
                    fresh[size_t(y) * size_t(cw + 1) + size_t(x)];
            }
        // Too few opaque cells left for another block: no need to look.
        if ((long long)fresh.back() * kCell * kCell < kMinBlockTexels) break;
        long long best = 0;
        const TexelRect c = bestOpaqueRectangle(
            cells, cw, ch, height, stack,
            [&](int x0, int y0, int x1, int y1) -> long long {
                return tooSmall(cellsToTexels({x0, y0, x1, y1}, w, h)) ? 0 : freshIn(x0, y0, x1, y1);
            },
            best);
        if (best * kCell * kCell < kMinBlockTexels) break;
        blocks.push_back(cellsToTexels(c, w, h));
        take(blocks.back());
    }
    return blocks;
}
} // namespace

TextureCoverage TextureCoverage::analyse(const Image& image) {
    TextureCoverage c;
    if (image.empty()) return c;
    const int w = image.width(), h = image.height();
    const Alpha a{image.pixels().data(), w, h};
    c.known = true;
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    // Cells of kCell x kCell texels, true while every texel in them is opaque.
    const int cw = (w + kCell - 1) / kCell, ch = (h + kCell - 1) / kCell;
    std::vector<uint8_t> opaqueCells(size_t(cw) * size_t(ch), 1);
    // Per cell of kShowCell texels: whether any texel in it has alpha, and which of its edges and
    // corners do (their neighbours' cells are reached by linear filtering too).
    static_assert(kShowCell == 2 * kCell);
    constexpr int kS = kShowCell;
    const int sw = (w + kS - 1) / kS, sh = (h + kS - 1) / kS;
    std::vector<uint16_t> edges(size_t(sw) * size_t(sh), 0);
    uint8_t allAnd = 255;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image.pixels().data() + size_t(y) * size_t(w) * 4;
        uint8_t* cells = opaqueCells.data() + size_t(y / kCell) * size_t(cw);
        uint16_t* show = edges.data() + size_t(y / kS) * size_t(sw);
        const int ly = y % kS;
        int firstChunk = -1, lastChunk = -1;
        for (int cx = 0; cx < sw; ++cx) {
            const int from = cx * kS, to = std::min(w, from + kS);
            const int mid = std::min(to, from + kCell);
            uint8_t orAll = 0, andLo = 255, andHi = 255;
            for (int x = from; x < mid; ++x)
                orAll |= row[size_t(x) * 4 + 3], andLo &= row[size_t(x) * 4 + 3];
            for (int x = mid; x < to; ++x)
                orAll |= row[size_t(x) * 4 + 3], andHi &= row[size_t(x) * 4 + 3];
            allAnd &= andLo & andHi;
            if (andLo != 255) cells[2 * cx] = 0;
            if (andHi != 255 && 2 * cx + 1 < cw) cells[2 * cx + 1] = 0;
            if (!orAll) continue;
            if (firstChunk < 0) firstChunk = cx;
            lastChunk = cx;
            const bool left = row[size_t(from) * 4 + 3] != 0, right = row[size_t(to - 1) * 4 + 3] != 0;
            uint16_t f = kAny | (left ? kLeft : 0) | (right ? kRight : 0);
            if (ly == 0) f |= kTop | (left ? kTopLeft : 0) | (right ? kTopRight : 0);
            if (ly == kS - 1) f |= kBottom | (left ? kBottomLeft : 0) | (right ? kBottomRight : 0);
            show[cx] |= f;
        }
        if (firstChunk < 0) continue;
        int first = firstChunk * kS, last = std::min(w, lastChunk * kS + kS) - 1;
        while (!row[size_t(first) * 4 + 3])
            ++first;
        while (!row[size_t(last) * 4 + 3])
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
    }
    c.opaque = allAnd == 255;
    if (x1 <= x0) return c; // all clear: nothing to draw
    // Linear filtering reaches one texel out from a sample point: keep a ring of neighbours.
    c.visible = {std::max(0, x0 - 1), std::max(0, y0 - 1), std::min(w, x1 + 1), std::min(h, y1 + 1)};
    if (c.opaque) {
        c.opaqueCore = {0, 0, w, h}; // clamped at the edges: every sample is opaque
        return c;
    }

    // An empty centre (a frame), or an opaque one (a picture with soft edges).
    std::vector<int> height, stack;
    c.hollow = a.grow([](uint8_t alpha) { return alpha == 0; });
    if (c.hollow.empty()) {
        // Grown from the centre, else the largest opaque block anywhere (scenery whose centre is clear).
        // Only as the fallback: the block lies on a grid of cells from the top, so the same picture
        // upside down could give another one, and a cut piece's stated coverage must be its mask's
        // turned over.
        c.opaqueCore = a.grow([](uint8_t alpha) { return alpha == 255; });
        if (c.opaqueCore.empty()) c.opaqueCore = largestOpaqueBlock(opaqueCells, cw, ch, w, h, height, stack);
    }
    c.opaqueBlocks = opaqueBlocksBeside(opaqueCells, cw, ch, w, h, c.opaqueCore, height, stack);
    static_assert(kOpaqueCell == kCell);
    if (std::find(opaqueCells.begin(), opaqueCells.end(), uint8_t(1)) != opaqueCells.end()) {
        c.opaqueCells = std::move(opaqueCells);
        c.opaqueCellsWide = cw;
        c.opaqueCellsHigh = ch;
    }
    // A texel with alpha marks the cells of its ring of neighbours: linear filtering reaches them.
    c.showCellsWide = sw;
    c.showCellsHigh = sh;
    c.showCells.assign(size_t(sw) * size_t(sh), 0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= sw || y >= sh ? uint16_t(0) : edges[size_t(y) * size_t(sw) + size_t(x)];
    };
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            c.showCells[size_t(y) * size_t(sw) + size_t(x)] =
                (at(x, y) & kAny) || (at(x - 1, y) & kRight) || (at(x + 1, y) & kLeft) ||
                (at(x, y - 1) & kBottom) || (at(x, y + 1) & kTop) || (at(x - 1, y - 1) & kBottomRight) ||
                (at(x + 1, y - 1) & kBottomLeft) || (at(x - 1, y + 1) & kTopRight) ||
                (at(x + 1, y + 1) & kTopLeft);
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
    for (TexelRect& r : c.opaqueBlocks)
        r = flip(r);
    c.opaqueCellsTop = height - (opaqueCellsTop + opaqueCellsHigh * kOpaqueCell);
    for (int y = 0; y < opaqueCellsHigh; ++y)
        std::copy_n(opaqueCells.begin() + ptrdiff_t(y) * opaqueCellsWide, opaqueCellsWide,
                    c.opaqueCells.begin() + ptrdiff_t(opaqueCellsHigh - 1 - y) * opaqueCellsWide);
    // The cells' rows in the other order; the last row's lower edge becomes the top.
    c.showCellsTop = height - (showCellsTop + showCellsHigh * kShowCell);
    for (int y = 0; y < showCellsHigh; ++y)
        std::copy_n(showCells.begin() + ptrdiff_t(y) * showCellsWide, showCellsWide,
                    c.showCells.begin() + ptrdiff_t(showCellsHigh - 1 - y) * showCellsWide);
    return c;
}

std::vector<TexelRect> TextureCoverage::opaqueWithin(const TexelRect& r, size_t most, int minSide) const {
    std::vector<TexelRect> out;
    if (opaqueCells.empty() || r.empty()) return out;
    auto cellRow = [this](int texelY) {
        return int(std::floor(float(texelY - opaqueCellsTop) / kOpaqueCell));
    };
    // The cells `r` touches: a rectangle of opaque cells stepped in by a texel hides what lies under
    // every sample inside it, wherever `r` cuts it.
    const int cx0 = std::max(0, r.x0 / kOpaqueCell),
              cx1 = std::min(opaqueCellsWide, (r.x1 + kOpaqueCell - 1) / kOpaqueCell);
    const int cy0 = std::max(0, cellRow(r.y0)), cy1 = std::min(opaqueCellsHigh, cellRow(r.y1 - 1) + 1);
    if (cx1 <= cx0 || cy1 <= cy0) return out;
    const int sw = cx1 - cx0, sh = cy1 - cy0;
    std::vector<uint8_t> cells(size_t(sw) * size_t(sh)), taken(cells.size(), 0);
    for (int y = 0; y < sh; ++y)
        std::copy_n(opaqueCells.begin() + ptrdiff_t(cy0 + y) * opaqueCellsWide + cx0, sw,
                    cells.begin() + ptrdiff_t(y) * sw);
    auto texels = [&](const TexelRect& cr) {
        const TexelRect t{(cx0 + cr.x0) * kOpaqueCell + 1, opaqueCellsTop + (cy0 + cr.y0) * kOpaqueCell + 1,
                          (cx0 + cr.x1) * kOpaqueCell - 1, opaqueCellsTop + (cy0 + cr.y1) * kOpaqueCell - 1};
        return TexelRect{std::max(t.x0, r.x0), std::max(t.y0, r.y0), std::min(t.x1, r.x1),
                         std::min(t.y1, r.y1)};
    };
    std::vector<int> height, stack;
    std::vector<int> fresh((size_t(sw) + 1) * (size_t(sh) + 1), 0); // prefix sums of untaken cells
    auto at = [&](int x, int y) -> int& { return fresh[size_t(y) * size_t(sw + 1) + size_t(x)]; };
    while (out.size() < most) {
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                at(x + 1, y + 1) =
                    !taken[size_t(y) * size_t(sw) + size_t(x)] + at(x + 1, y) + at(x, y + 1) - at(x, y);
        long long best = 0;
        const TexelRect cr = bestOpaqueRectangle(
            cells, sw, sh, height, stack,
            [&](int x0, int y0, int x1, int y1) -> long long {
                const TexelRect t = texels({x0, y0, x1, y1});
                if (t.x1 - t.x0 < minSide || t.y1 - t.y0 < minSide) return 0;
                return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            },
            best);
        if (cr.empty() || best * kOpaqueCell * kOpaqueCell < kMinBlockTexels) break;
        out.push_back(texels(cr));
        for (int y = cr.y0; y < cr.y1; ++y)
            std::fill_n(taken.begin() + ptrdiff_t(y) * sw + cr.x0, cr.x1 - cr.x0, uint8_t(1));
    }
    return out;
}

TextureCoverage TextureCoverage::withoutOpacity() const {
    TextureCoverage c = *this;
    c.opaque = false;
    c.opaqueCells.clear();
    c.opaqueCore = {};
    c.opaqueBlocks.clear();
    return c;
}

TextureCoverage TextureCoverage::withAdded(const TextureCoverage& other, float dx, float dy, int width,
                                           int height) const {
    TextureCoverage c = *this;
    c.hollow = {};
    if (!other.known || other.visible.empty()) {
        // Nothing is known of what was added: it may show anywhere.
        if (!other.known) c.visible = {0, 0, width, height}, c.showCells.clear();
        return c;
    }
    // What of `other` can show, cell by cell where it says, each box moved over and out by a texel
    // (a sample between texels reads both).
    std::vector<TexelRect> boxes;
    if (other.showCells.empty()) {
        boxes.push_back(other.visible);
    } else {
        for (int cy = 0; cy < other.showCellsHigh; ++cy)
            for (int cx = 0; cx < other.showCellsWide; ++cx)
                if (other.showCells[size_t(cy) * size_t(other.showCellsWide) + size_t(cx)])
                    boxes.push_back({cx * kShowCell, other.showCellsTop + cy * kShowCell,
                                     (cx + 1) * kShowCell, other.showCellsTop + (cy + 1) * kShowCell});
    }
    for (TexelRect& b : boxes) {
        b = {std::max({b.x0, other.visible.x0}), std::max({b.y0, other.visible.y0}),
             std::min({b.x1, other.visible.x1}), std::min({b.y1, other.visible.y1})};
        if (b.empty()) continue;
        b = {std::max(0, int(std::floor(float(b.x0) + dx)) - 1),
             std::max(0, int(std::floor(float(b.y0) + dy)) - 1),
             std::min(width, int(std::ceil(float(b.x1) + dx)) + 1),
             std::min(height, int(std::ceil(float(b.y1) + dy)) + 1)};
        if (b.empty()) continue;
        c.visible = c.visible.empty() ? b
                                      : TexelRect{std::min(c.visible.x0, b.x0), std::min(c.visible.y0, b.y0),
                                                  std::max(c.visible.x1, b.x1), std::max(c.visible.y1, b.y1)};
        if (c.showCells.empty()) continue;
        auto row = [&](int texelY) { return int(std::floor(float(texelY - c.showCellsTop) / kShowCell)); };
        const int cx0 = std::max(0, b.x0 / kShowCell),
                  cx1 = std::min(c.showCellsWide - 1, (b.x1 - 1) / kShowCell);
        const int cy0 = std::max(0, row(b.y0)), cy1 = std::min(c.showCellsHigh - 1, row(b.y1 - 1));
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                c.showCells[size_t(cy) * size_t(c.showCellsWide) + size_t(cx)] = 1;
    }
    return c;
}

TexelRect TextureCoverage::visibleWithin(const TexelRect& r) const {
    const TexelRect in{std::max(r.x0, visible.x0), std::max(r.y0, visible.y0), std::min(r.x1, visible.x1),
                       std::min(r.y1, visible.y1)};
    if (in.empty() || showCells.empty()) return in.empty() ? TexelRect{} : in;
    const int cx0 = std::max(0, in.x0 / kShowCell),
              cx1 = std::min(showCellsWide, (in.x1 + kShowCell - 1) / kShowCell);
    auto cellRow = [this](int texelY) { return int(std::floor(float(texelY - showCellsTop) / kShowCell)); };
    const int cy0 = std::max(0, cellRow(in.y0)), cy1 = std::min(showCellsHigh, cellRow(in.y1 - 1) + 1);
    int bx0 = cx1, by0 = cy1, bx1 = cx0, by1 = cy0;
    for (int cy = cy0; cy < cy1; ++cy)
        for (int cx = cx0; cx < cx1; ++cx)
            if (showCells[size_t(cy) * size_t(showCellsWide) + size_t(cx)]) {
                bx0 = std::min(bx0, cx), bx1 = std::max(bx1, cx + 1);
                by0 = std::min(by0, cy), by1 = std::max(by1, cy + 1);
            }
    if (bx1 <= bx0 || by1 <= by0) return {};
    const TexelRect cells{bx0 * kShowCell, showCellsTop + by0 * kShowCell, bx1 * kShowCell,
                          showCellsTop + by1 * kShowCell};
    return {std::max(in.x0, cells.x0), std::max(in.y0, cells.y0), std::min(in.x1, cells.x1),
            std::min(in.y1, cells.y1)};
}

} // namespace engine
