// PieceGeometry: where the jigsaw pieces of one grid lie, how big their mask images are, where
// their edge markers sit and the cut lines (with tabs) that separate them.
//
// All coordinates are design units with y pointing up, as the play scene uses them; the picture's
// lower-left corner is at (178, 70) and it is 800 x 634 units.
#pragma once

#include "PuzzleGeometry.h"

#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct Vec2 {
    double x = 0;
    double y = 0;
};

/// One cubic bezier segment; it starts where the previous one ended.
struct Cubic {
    Vec2 c1, c2, p;
};

/// A piece of cut line from start through its segments.
struct EdgePath {
    Vec2 start;
    std::vector<Cubic> segments;
    [[nodiscard]] Vec2 end() const { return segments.empty() ? start : segments.back().p; }
    [[nodiscard]] EdgePath reversed() const;
};

enum Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };

class PieceGeometry {
public:
    static constexpr double kPictureLeft = 178;
    static constexpr double kPictureBottom = 70;
    static constexpr int kPictureWidth = 800;
    static constexpr int kPictureHeight = 634;
    /// A marker sits this far inside its piece image's edge.
    static constexpr double kMarkerInset = puzzle::kMarkerInset;

    /// The four grids the game offers, as (rows, columns).
    static const std::vector<std::array<int, 2>>& grids();

    PieceGeometry(int rows, int columns);

    [[nodiscard]] int rows() const { return m_rows; }
    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] int pieceCount() const { return m_rows * m_columns; }
    /// 1.5 for 2 x 2, 1.0 for the others.
    [[nodiscard]] double markerScale() const { return puzzle::markerScale(m_rows, m_columns); }

    // Rows and columns are counted from 0 here, row 0 at the top.
    [[nodiscard]] Vec2 target(int row, int column) const { return m_targets[index(row, column)]; }
    [[nodiscard]] int imageWidth(int row, int column) const { return m_width[index(row, column)]; }
    [[nodiscard]] int imageHeight(int row, int column) const { return m_height[index(row, column)]; }
    /// Lower-left corner of the piece's image when it stands at its target position.
    [[nodiscard]] Vec2 imageOrigin(int row, int column) const;
    /// Edge numbers in the order left, top, right, bottom, numbered as the play scene does.
    [[nodiscard]] std::array<int, 4> edgeNumbers(int row, int column) const {
        return m_edges[index(row, column)];
    }
    /// Centre of a marker in scene space with the piece at its target position.
    [[nodiscard]] Vec2 markerPosition(int row, int column, Side side) const;
    /// Closed outline of the piece: top, right, bottom, left edges, clockwise on screen.
    [[nodiscard]] std::vector<EdgePath> outline(int row, int column) const;
    /// Smallest marker side (at scale 1.0) for which every pair of facing markers overlaps.
    [[nodiscard]] double requiredMarkerSize() const;
    /// "Puzzle_%dB%d_r_%d_c_%d.png" for the cell (0-based arguments).
    [[nodiscard]] std::string maskName(int row, int column) const;

    /// True when two equal squares of the given side centred at a and b overlap or touch.
    static bool squaresTouch(Vec2 a, Vec2 b, double side);

private:
    [[nodiscard]] int index(int row, int column) const { return row * m_columns + column; }
    void numberEdges();
    void sizeImages();
    void placeCuts();
    [[nodiscard]] EdgePath makeEdge(Vec2 a, Vec2 b, double depth, int sign) const;

    int m_rows;
    int m_columns;
    std::vector<Vec2> m_targets;
    std::vector<int> m_width;
    std::vector<int> m_height;
    std::vector<std::array<int, 4>> m_edges;
    // Cut graph: nodes (rows + 1) x (columns + 1); horizontal edges [r][c] from node (r, c) to (r, c + 1),
    // vertical edges [r][c] from node (r, c) down to (r + 1, c).
    std::vector<Vec2> m_nodes;
    std::vector<EdgePath> m_horizontal;
    std::vector<EdgePath> m_vertical;
};

} // namespace assetgen
