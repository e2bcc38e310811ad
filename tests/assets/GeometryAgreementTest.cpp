// The pack is drawn from the generator's piece geometry and the game places pieces from its own tables;
// both read the shared geometry header, and this holds them to it.
#include "PieceGeometry.h"
#include "play/JigsawSprite.h"
#include "play/RND.h"

#include <gtest/gtest.h>

TEST(GeometryAgreement, TargetPositionsAndMarkerScalesMatchTheGame) {
    for (const auto& grid : assetgen::PieceGeometry::grids()) {
        const int rows = grid[0], columns = grid[1];
        const assetgen::PieceGeometry geometry(rows, columns);
        EXPECT_FLOAT_EQ(float(geometry.markerScale()), JigsawSprite::MarkerScale(rows, columns))
            << rows << "x" << columns;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const engine::Vec2 game = RND::TargetPosition(rows, columns, r + 1, c + 1);
                const assetgen::Vec2 pack = geometry.target(r, c);
                EXPECT_FLOAT_EQ(game.x, float(pack.x)) << rows << "x" << columns << " cell " << r << "," << c;
                EXPECT_FLOAT_EQ(game.y, float(pack.y)) << rows << "x" << columns << " cell " << r << "," << c;
            }
    }
}
