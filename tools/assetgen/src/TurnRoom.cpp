// TurnRoom: every turned pixel looks up where it came from (turning back by the angle), so only the
// squares round the turned box need a lookup; the rest of the coarse grid is the still one.
#include "TurnRoom.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

TurnRoom::TurnRoom(const RigCutter& cutter, const RigCutter::Cut& cut, const std::vector<int>& carried)
    : m_px(cutter.size()), m_jointX(cut.jointX), m_jointY(cut.jointY) {
    std::vector<bool> turns(static_cast<size_t>(std::max(cutter.partCount(), cut.part + 1)), false);
    turns[static_cast<size_t>(cut.part)] = true;
    for (int c : carried)
        if (c >= 0 && c < static_cast<int>(turns.size())) turns[static_cast<size_t>(c)] = true;
    auto turning = [&](int label) { return label >= 0 && turns[static_cast<size_t>(label)]; };
    // The cap turns with the part: the parent's pixels round the joint. Outside the disc's square no
    // pixel needs its distance measured.
    const double reach = cut.capRadius + 1;
    auto capped = [&](int label, int x, int y) {
        if (label != cut.part && label != cut.parent) return false;
        const double dx = x + 0.5 - cut.jointX, dy = y + 0.5 - cut.jointY;
        return std::abs(dx) <= reach && std::abs(dy) <= reach && std::hypot(dx, dy) <= cut.capRadius;
    };
    const size_t all = static_cast<size_t>(m_px) * m_px;
    m_still.assign(all, 0);
    std::vector<uint8_t> moving(all, 0);
    int x0 = m_px, y0 = m_px, x1 = -1, y1 = -1;
    for (int y = 0; y < m_px; ++y)
        for (int x = 0; x < m_px; ++x) {
            const int label = cutter.partAt(x, y);
            if (label < 0) continue;
            const size_t i = static_cast<size_t>(y) * m_px + x;
            const uint8_t alpha = cutter.alphaAt(x, y);
            if (!turning(label)) m_still[i] = alpha;
            if ((turning(label) || capped(label, x, y)) && alpha) {
                moving[i] = alpha;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    if (x1 >= 0) {
        m_left = x0, m_top = y0, m_width = x1 - x0 + 1, m_height = y1 - y0 + 1;
        m_turning.resize(static_cast<size_t>(m_width) * m_height);
        for (int y = 0; y < m_height; ++y)
            std::copy_n(moving.begin() + static_cast<std::ptrdiff_t>((y0 + y) * m_px + x0), m_width,
                        m_turning.begin() + static_cast<std::ptrdiff_t>(y * m_width));
    }
    m_cell = std::max(1, static_cast<int>(std::lround(m_px / 160.0)));
    m_cells = (m_px + m_cell - 1) / m_cell;
    // The grid has a ring of background round it: one fill from a corner reaches every side.
    m_stillGrid.assign(static_cast<size_t>(m_cells + 2) * (m_cells + 2), 0);
    for (int by = 0; by < m_cells; ++by)
        for (int bx = 0; bx < m_cells; ++bx) {
            int sum = 0, count = 0;
            for (int y = by * m_cell; y < std::min(m_px, by * m_cell + m_cell); ++y)
                for (int x = bx * m_cell; x < std::min(m_px, bx * m_cell + m_cell); ++x, ++count)
                    sum += m_still[static_cast<size_t>(y) * m_px + x];
            m_stillGrid[cell(bx, by)] = 2 * sum >= 255 * count ? 1 : 0;
        }
}

long TurnRoom::enclosed(double degrees) const {
    std::vector<uint8_t> grid = m_stillGrid;
    const double a = -degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    if (m_width > 0) {
        // Where the turned box lands: its corners turned forwards, with a margin for rounding.
        double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
        for (int corner = 0; corner < 4; ++corner) {
            const double vx = m_left + (corner & 1 ? m_width : 0) - m_jointX;
            const double vu = -(m_top + (corner & 2 ? m_height : 0) - m_jointY);
            const double X = m_jointX + c * vx + s * vu, Y = m_jointY - (-s * vx + c * vu);
            minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y),
            maxY = std::max(maxY, Y);
        }
        const int bx0 = std::max(0, static_cast<int>(std::floor(minX)) - 2) / m_cell;
        const int by0 = std::max(0, static_cast<int>(std::floor(minY)) - 2) / m_cell;
        const int bx1 = std::min(m_px - 1, static_cast<int>(std::ceil(maxX)) + 2) / m_cell;
        const int by1 = std::min(m_px - 1, static_cast<int>(std::ceil(maxY)) + 2) / m_cell;
        // The products of the turn back, per column and per row (the sums below add them in the same
        // order as a turn of each pixel would, so the answer does not depend on this).
        const int xa = bx0 * m_cell, xb = std::min(m_px, (bx1 + 1) * m_cell);
        std::vector<double> colC(static_cast<size_t>(xb - xa)), colS(colC.size());
        for (int x = xa; x < xb; ++x) {
            const double qx = x + 0.5 - m_jointX;
            colC[static_cast<size_t>(x - xa)] = c * qx, colS[static_cast<size_t>(x - xa)] = s * qx;
        }
        auto floorInt = [](double v) {
            const int t = static_cast<int>(v);
            return v < t ? t - 1 : t;
        };
        for (int by = by0; by <= by1; ++by)
            for (int bx = bx0; bx <= bx1; ++bx) {
                int sum = 0, count = 0;
                for (int y = by * m_cell; y < std::min(m_px, by * m_cell + m_cell); ++y) {
                    // Turn back by the angle (y up) to find the pixel that lands here.
                    const double qu = -(y + 0.5 - m_jointY), su = s * qu, cu = c * qu;
                    for (int x = bx * m_cell; x < std::min(m_px, bx * m_cell + m_cell); ++x, ++count) {
                        const int below = m_still[static_cast<size_t>(y) * m_px + x];
                        const size_t col = static_cast<size_t>(x - xa);
                        const int sx = floorInt(m_jointX + colC[col] - su) - m_left,
                                  sy = floorInt(m_jointY - (colS[col] + cu)) - m_top;
                        const int over = sx >= 0 && sy >= 0 && sx < m_width && sy < m_height
                                             ? m_turning[static_cast<size_t>(sy) * m_width + sx]
                                             : 0;
                        sum += over + below * (255 - over) / 255;
                    }
                }
                grid[cell(bx, by)] = 2 * sum >= 255 * count ? 1 : 0;
            }
    }
    // Background that the outside cannot reach (four-way) is enclosed: fill the outside a row's run at
    // a time, from the ring's corner.
    const int w = m_cells + 2;
    std::vector<int> seeds{0};
    while (!seeds.empty()) {
        const int i = seeds.back();
        seeds.pop_back();
        if (grid[static_cast<size_t>(i)]) continue;
        const int y = i / w;
        int l = i, r = i;
        while (l % w > 0 && !grid[static_cast<size_t>(l - 1)])
            --l;
        while (r % w < w - 1 && !grid[static_cast<size_t>(r + 1)])
            ++r;
        for (int j = l; j <= r; ++j)
            grid[static_cast<size_t>(j)] = 2;
        for (const int row : {y - 1, y + 1}) {
            if (row < 0 || row >= w) continue;
            const int shift = (row - y) * w;
            for (int j = l; j <= r; ++j)
                if (!grid[static_cast<size_t>(j + shift)] &&
                    (j == l || grid[static_cast<size_t>(j + shift - 1)]))
                    seeds.push_back(j + shift);
        }
    }
    return std::count(grid.begin(), grid.end(), 0) * m_cell * m_cell;
}

} // namespace assetgen
