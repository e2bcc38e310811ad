// MaskGenerator: the jigsaw mask images of the four grids and the edge marker "dot.png".
#pragma once

#include "PackWriter.h"
#include "PieceGeometry.h"

namespace assetgen {

class MaskGenerator {
public:
    /// Side of "dot.png" in pixels: above the 72 units that the 3 x 2 grid needs at scale 1.0,
    /// with room to spare so that a child's imprecise drop still snaps.
    static constexpr int kDotSize = 80;

    /// Writes every mask and the marker; false if a file could not be written.
    static bool generate(PackWriter& pack);
    /// The mask image of one cell as PNG bytes.
    static std::string maskPng(const PieceGeometry& geometry, int row, int column);
};

} // namespace assetgen
