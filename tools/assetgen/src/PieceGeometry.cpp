// PieceGeometry: the layout is worked out from the game's fixed target positions.
//
// Each piece image is centred on its target position, so its half-size along an axis is the larger
// of its reaches towards both sides. The edge of the picture fixes the reach of the outer pieces;
// the inner reaches are chosen so that two neighbours' images overlap by about twice the marker
// inset (100 units): then the right marker of one and the left marker of the other coincide. The cut
// line runs through the middle of that overlap and its tab may bulge no further than the overlap
// allows. Where the picture's edge forces a larger overlap (3 x 2 has the tightest), the markers miss
// each other by the excess, which the marker's size must cover.
#include "PieceGeometry.h"

#include "PuzzleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

constexpr double kWantedOverlap = 2 * PieceGeometry::kMarkerInset;
constexpr double kCutMargin = 3;      // room between a tab's crest and the edge of the image
constexpr double kTabFraction = 0.22; // deepest tab, as a fraction of the edge's length

/// The game's target centres of a grid, as the generator's points.
std::vector<Vec2> targetsOf(const puzzle::Grid& g) {
    std::vector<Vec2> out;
    for (int k = 0; k < g.rows * g.columns; ++k)
        out.push_back({g.cells[size_t(k)].x, g.cells[size_t(k)].y});
    return out;
}

/// Half-sizes along one axis for pieces at increasing positions p between the borders lo and hi.
std::vector<double> solveHalves(const std::vector<double>& p, double lo, double hi) {
    const size_t n = p.size();
    std::vector<double> h(n, 0.0);
    h.front() = p.front() - lo;
    h.back() = std::max(h.back(), hi - p.back());
    // Inner pieces take the mean of what each neighbour pair wants; ends then grow to close any gap.
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t i = 1; i + 1 < n; ++i) {
            const double fromLeft = (p[i] - p[i - 1]) + kWantedOverlap - h[i - 1];
            const double fromRight = (p[i + 1] - p[i]) + kWantedOverlap - h[i + 1];
            h[i] = std::max({0.5 * (fromLeft + fromRight), p[i] - p[i - 1] - h[i - 1] + 2 * kCutMargin + 8,
                             p[i + 1] - p[i] - h[i + 1] + 2 * kCutMargin + 8});
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            const double overlap = h[i] + h[i + 1] - (p[i + 1] - p[i]);
            if (overlap < kWantedOverlap) {
                const double deficit = kWantedOverlap - overlap;
                if (n == 2) {
                    h[i] += deficit / 2;
                    h[i + 1] += deficit / 2;
                } else if (i == 0) {
                    h[i] += deficit;
                } else {
                    h[i + 1] += deficit;
                }
            }
        }
    }
    return h;
}

} // namespace

EdgePath EdgePath::reversed() const {
    EdgePath r;
    r.start = end();
    for (size_t i = segments.size(); i-- > 0;) {
        const Vec2 to = i == 0 ? start : segments[i - 1].p;
        r.segments.push_back({segments[i].c2, segments[i].c1, to});
    }
    return r;
}

const std::vector<std::array<int, 2>>& PieceGeometry::grids() {
    static const std::vector<std::array<int, 2>> all = [] {
        std::vector<std::array<int, 2>> g;
        for (const puzzle::Grid& grid : puzzle::kGrids)
            g.push_back({grid.rows, grid.columns});
        return g;
    }();
    return all;
}

PieceGeometry::PieceGeometry(int rows, int columns) : m_rows(rows), m_columns(columns) {
    const puzzle::Grid* grid = puzzle::findGrid(rows, columns);
    if (!grid) {
        std::fprintf(stderr, "assetgen: no grid %d x %d\n", rows, columns);
        m_rows = m_columns = 2;
        grid = puzzle::findGrid(2, 2);
    }
    m_targets = targetsOf(*grid);
    numberEdges();
    sizeImages();
    placeCuts();
}

void PieceGeometry::numberEdges() {
    // The play scene's own numbering, so that verification uses the game's numbers.
    m_edges.clear();
    for (const puzzle::Edges& e : puzzle::edgeNumbers(m_rows, m_columns))
        m_edges.push_back({e.left, e.top, e.right, e.bottom});
}

void PieceGeometry::sizeImages() {
    const size_t count = static_cast<size_t>(pieceCount());
    m_width.assign(count, 0);
    m_height.assign(count, 0);
    for (int r = 0; r < m_rows; ++r) {
        std::vector<double> p;
        for (int c = 0; c < m_columns; ++c)
            p.push_back(target(r, c).x);
        const auto h = solveHalves(p, kPictureLeft, kPictureLeft + kPictureWidth);
        for (int c = 0; c < m_columns; ++c) {
            // Whole-unit image edges keep the mask pixels on the picture's pixel grid.
            const double left = std::floor(p[static_cast<size_t>(c)] - h[static_cast<size_t>(c)]);
            m_width[static_cast<size_t>(index(r, c))] =
                static_cast<int>(std::lround(2 * (p[static_cast<size_t>(c)] - left)));
        }
    }
    for (int c = 0; c < m_columns; ++c) {
        // Along y the rows run downwards, so work with -y to keep positions increasing.
        std::vector<double> p;
        for (int r = 0; r < m_rows; ++r)
            p.push_back(-target(r, c).y);
        const auto h = solveHalves(p, -(kPictureBottom + kPictureHeight), -kPictureBottom);
        for (int r = 0; r < m_rows; ++r) {
            const double ty = target(r, c).y;
            const double bottom = std::floor(ty - h[static_cast<size_t>(r)]);
            m_height[static_cast<size_t>(index(r, c))] = static_cast<int>(std::lround(2 * (ty - bottom)));
        }
    }
}

Vec2 PieceGeometry::imageOrigin(int row, int column) const {
    const Vec2 t = target(row, column);
    return {t.x - imageWidth(row, column) / 2.0, t.y - imageHeight(row, column) / 2.0};
}

Vec2 PieceGeometry::markerPosition(int row, int column, Side side) const {
    const Vec2 o = imageOrigin(row, column);
    const double w = imageWidth(row, column);
    const double h = imageHeight(row, column);
    switch (side) {
    case Left:
        return {o.x + kMarkerInset, o.y + h / 2};
    case Top:
        return {o.x + w / 2, o.y + h - kMarkerInset};
    case Right:
        return {o.x + w - kMarkerInset, o.y + h / 2};
    case Bottom:
        return {o.x + w / 2, o.y + kMarkerInset};
    }
    return o;
}

void PieceGeometry::placeCuts() {
    const int R = m_rows, C = m_columns;
    auto node = [&](int r, int c) -> Vec2& { return m_nodes[static_cast<size_t>(r * (C + 1) + c)]; };
    m_nodes.assign(static_cast<size_t>((R + 1) * (C + 1)), {});
    // x-overlap of row r between columns c and c + 1, y-overlap of column c between rows r and r + 1.
    auto xOverlap = [&](int r, int c) {
        const double lo = imageOrigin(r, c + 1).x;
        const double hi = imageOrigin(r, c).x + imageWidth(r, c);
        return std::array<double, 2>{lo, hi};
    };
    auto yOverlap = [&](int r, int c) {
        const double lo = imageOrigin(r, c).y;
        const double hi = imageOrigin(r + 1, c).y + imageHeight(r + 1, c);
        return std::array<double, 2>{lo, hi};
    };
    auto mid = [](std::array<double, 2> a) { return 0.5 * (a[0] + a[1]); };
    auto clampInto = [](double v, std::array<double, 2> a, std::array<double, 2> b) {
        const double lo = std::max(a[0], b[0]) + kCutMargin;
        const double hi = std::min(a[1], b[1]) - kCutMargin;
        return lo > hi ? 0.5 * (lo + hi) : std::clamp(v, lo, hi);
    };
    const double left = kPictureLeft, right = kPictureLeft + kPictureWidth;
    const double bottom = kPictureBottom, top = kPictureBottom + kPictureHeight;
    node(0, 0) = {left, top};
    node(0, C) = {right, top};
    node(R, 0) = {left, bottom};
    node(R, C) = {right, bottom};
    for (int c = 0; c + 1 < C; ++c) {
        node(0, c + 1) = {mid(xOverlap(0, c)), top};
        node(R, c + 1) = {mid(xOverlap(R - 1, c)), bottom};
    }
    for (int r = 0; r + 1 < R; ++r) {
        node(r + 1, 0) = {left, mid(yOverlap(r, 0))};
        node(r + 1, C) = {right, mid(yOverlap(r, C - 1))};
    }
    for (int r = 0; r + 1 < R; ++r) {
        for (int c = 0; c + 1 < C; ++c) {
            const auto xa = xOverlap(r, c), xb = xOverlap(r + 1, c);
            const auto ya = yOverlap(r, c), yb = yOverlap(r, c + 1);
            node(r + 1, c + 1) = {clampInto(0.5 * (mid(xa) + mid(xb)), xa, xb),
                                  clampInto(0.5 * (mid(ya) + mid(yb)), ya, yb)};
        }
    }
    // Tabs point one way or the other in a fixed pseudo-random pattern, so every build cuts alike.
    unsigned seed = 0x5eedu + static_cast<unsigned>(R * 10 + C);
    auto nextSign = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 1u ? 1 : -1;
    };
    auto depthFor = [](Vec2 a, Vec2 b, double crest, std::array<double, 2> room) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double allowed = std::min(crest - room[0], room[1] - crest) - kCutMargin;
        return std::max(0.0, std::min(allowed, kTabFraction * length));
    };
    m_horizontal.clear();
    for (int r = 0; r <= R; ++r) {
        for (int c = 0; c < C; ++c) {
            const Vec2 a = node(r, c), b = node(r, c + 1);
            double depth = 0;
            if (r > 0 && r < R) depth = depthFor(a, b, 0.5 * (a.y + b.y), yOverlap(r - 1, c));
            m_horizontal.push_back(makeEdge(a, b, depth, nextSign()));
        }
    }
    m_vertical.clear();
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c <= C; ++c) {
            const Vec2 a = node(r, c), b = node(r + 1, c);
            double depth = 0;
            if (c > 0 && c < C) depth = depthFor(a, b, 0.5 * (a.x + b.x), xOverlap(r, c - 1));
            m_vertical.push_back(makeEdge(a, b, depth, nextSign()));
        }
    }
}

EdgePath PieceGeometry::makeEdge(Vec2 a, Vec2 b, double depth, int sign) const {
    EdgePath e;
    e.start = a;
    const Vec2 d{b.x - a.x, b.y - a.y};
    const double length = std::hypot(d.x, d.y);
    if (depth <= 0 || length <= 0) {
        e.segments.push_back({{a.x + d.x / 3, a.y + d.y / 3}, {a.x + 2 * d.x / 3, a.y + 2 * d.y / 3}, b});
        return e;
    }
    const Vec2 n{-d.y / length, d.x / length};
    // A classic knob in edge units: u along the edge, v across it, crest at v = 0.25.
    const double k = sign * depth / 0.25 * (1.0 / length) * length;
    auto at = [&](double u, double v) {
        return Vec2{a.x + u * d.x + n.x * v * k, a.y + u * d.y + n.y * v * k};
    };
    const double knob[4][6] = {
        {0.30, 0.00, 0.42, -0.02, 0.40, 0.06},
        {0.37, 0.13, 0.30, 0.25, 0.50, 0.25},
        {0.70, 0.25, 0.63, 0.13, 0.60, 0.06},
        {0.58, -0.02, 0.70, 0.00, 1.00, 0.00},
    };
    for (const auto& s : knob)
        e.segments.push_back({at(s[0], s[1]), at(s[2], s[3]), at(s[4], s[5])});
    return e;
}

std::vector<EdgePath> PieceGeometry::outline(int row, int column) const {
    const int C = m_columns;
    const auto& topEdge = m_horizontal[static_cast<size_t>(row * C + column)];
    const auto& bottomEdge = m_horizontal[static_cast<size_t>((row + 1) * C + column)];
    const auto& leftEdge = m_vertical[static_cast<size_t>(row * (C + 1) + column)];
    const auto& rightEdge = m_vertical[static_cast<size_t>(row * (C + 1) + column + 1)];
    return {topEdge, rightEdge, bottomEdge.reversed(), leftEdge.reversed()};
}

bool PieceGeometry::squaresTouch(Vec2 a, Vec2 b, double side) {
    return std::abs(a.x - b.x) <= side && std::abs(a.y - b.y) <= side;
}

double PieceGeometry::requiredMarkerSize() const {
    double need = 0;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (c + 1 < m_columns) {
                const Vec2 a = markerPosition(r, c, Right), b = markerPosition(r, c + 1, Left);
                need = std::max({need, std::abs(a.x - b.x), std::abs(a.y - b.y)});
            }
            if (r + 1 < m_rows) {
                const Vec2 a = markerPosition(r, c, Bottom), b = markerPosition(r + 1, c, Top);
                need = std::max({need, std::abs(a.x - b.x), std::abs(a.y - b.y)});
            }
        }
    }
    return need / markerScale();
}

std::string PieceGeometry::maskName(int row, int column) const {
    return puzzle::maskFileName(m_rows, m_columns, row + 1, column + 1);
}

} // namespace assetgen
