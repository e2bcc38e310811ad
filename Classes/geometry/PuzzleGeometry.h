// The puzzle's geometry, shared by the game and the asset generator: the grids offered, where each
// piece stands when the picture is whole, the numbers of its edges, its mask's file name and the scale
// of its edge markers. Depends on nothing but the standard library, so both sides compile the same text.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace puzzle {

/// A point in design units (1024 x 768, y up).
struct Point {
    float x = 0;
    float y = 0;
};

/// One grid: its cells' target centres, row-major with row 1 at the top.
struct Grid {
    int rows;
    int columns;
    std::array<Point, 9> cells;
};

inline constexpr std::array<Grid, 4> kGrids = {{
    {2, 2, {{{421, 532}, {757, 520}, {399, 260}, {735, 247}}}},
    {2, 3, {{{329, 523}, {563, 535}, {808, 536}, {326, 249.5f}, {576, 260}, {821, 262.5f}}}},
    {3, 2, {{{457, 599}, {784, 576}, {405, 402}, {733, 410}, {455, 197}, {769, 223}}}},
    {3,
     3,
     {{{338, 587},
       {583, 587},
       {817, 580},
       {339, 397},
       {574, 397},
       {809, 383},
       {338, 195},
       {582, 197},
       {821, 187}}}},
}};

/// A marker sits this far inside each edge of its piece's image.
inline constexpr float kMarkerInset = 50.f;

/// The grid of rows x columns, or nullptr when it is not offered.
inline const Grid* findGrid(int rows, int columns) {
    for (const Grid& g : kGrids)
        if (g.rows == rows && g.columns == columns) return &g;
    return nullptr;
}

/// The centre of cell (row, column), both from 1, when the picture is whole; (0, 0) outside the grids.
inline Point targetPosition(int rows, int columns, int row, int column) {
    const Grid* g = findGrid(rows, columns);
    if (!g || row < 1 || row > rows || column < 1 || column > columns) return {};
    return g->cells[size_t((row - 1) * columns + (column - 1))];
}

/// Edge numbers of one piece: a shared edge has the same number on both pieces, outer edges their own.
struct Edges {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The edge numbers of every cell of a grid of any size, row-major, row 1 at the top.
inline std::vector<Edges> edgeNumbers(int rows, int columns) {
    std::vector<Edges> cells(size_t(rows > 0 && columns > 0 ? rows * columns : 0));
    int a = 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Edges& e = cells[size_t(r * columns + c)];
            if (r == 0 && c == 0) {
                e = {a + 1, a, a + 2, a + 3};
                a += 4;
            } else if (r == 0) {
                e = {cells[size_t(c - 1)].right, a, a + 2, a + 1};
                a += 3;
            } else if (c == 0) {
                e = {a, cells[size_t((r - 1) * columns)].bottom, a + 1, a + 2};
                a += 3;
            } else {
                e = {cells[size_t(r * columns + c - 1)].right, cells[size_t((r - 1) * columns + c)].bottom, a,
                     a + 1};
                a += 2;
            }
        }
    }
    return cells;
}

/// The mask image of cell (row, column), both from 1.
inline std::string maskFileName(int rows, int columns, int row, int column) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Puzzle_%dB%d_r_%d_c_%d.png", rows, columns, row, column);
    return buf;
}

/// Markers are drawn larger on the big pieces of 2 x 2.
inline float markerScale(int rows, int columns) {
    return rows == 2 && columns == 2 ? 1.5f : 1.0f;
}

} // namespace puzzle
