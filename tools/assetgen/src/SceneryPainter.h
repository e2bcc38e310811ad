// SceneryPainter: the seven scenery families of the solved-picture stage. Each family is a stack of
// layers a margin larger than the picture (800 x 634) on every side, so that at their places on the stage
// they fill the whole opening of the board's frame, which reaches past the picture; their corners are
// rounded so that none pokes out past the frame's rounded outer corners. The middle of their composite is
// the background of that family's animal pictures, so the stage looks like the solved picture come to life.
#pragma once

#include "EmojiLibrary.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

struct SceneryLayer {
    std::string file;         ///< the layer's file name
    std::string framePattern; ///< "%d" pattern of its ten frames when it is animated, else empty
};

class SceneryPainter {
public:
    /// The picture's size: the composite's.
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 634;
    /// What a layer adds on each side of the picture, and the rounding of its corners.
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 12;
    static constexpr double kCornerRadius = 24;
    static constexpr int kLayerWidth = kWidth + 2 * kMarginX;
    static constexpr int kLayerHeight = kHeight + 2 * kMarginY;
    static constexpr int kFrames = 10;

    /// The stage area, in design units (y up): the opening of the board's frame ("i-pad_1_cut.png", drawn
    /// over the stage: 812 x 646 at (172, 64) from the top left of the 1024 x 768 screen). The scenery must
    /// hide all of it; the frame hides the rest of the book's page.
    static constexpr double kStageLeft = 172, kStageRight = 984, kStageBottom = 58, kStageTop = 704;
    static constexpr double kStageCornerRadius = 20;
    /// Whether a design point lies in the stage area (its rounded corners left out).
    static bool inStageArea(double x, double y);
    /// Where the stage centres a family's layers, in design units: (570, 385), or (575, 385) for family 7.
    static constexpr double layerCentreX(int family) { return family == 7 ? 575 : 570; }
    static constexpr double kLayerCentreY = 385;

    explicit SceneryPainter(const EmojiLibrary& emoji) : m_emoji(emoji) {}

    /// The layers of a family (1 to 7), bottom to top, as the stage stacks them.
    static std::vector<SceneryLayer> layers(int family);
    /// Paints one layer (kLayerWidth x kLayerHeight); frame 1 to 10 for animated layers (1 for still ones).
    /// The caller owns the result.
    [[nodiscard]] cairo_surface_t* paint(int family, const std::string& file, int frame) const;
    /// The composite of a family's layers over the picture's area (kWidth x kHeight), first frame of any
    /// animation. The caller owns the result.
    [[nodiscard]] cairo_surface_t* composite(int family) const;

private:
    const EmojiLibrary& m_emoji;
};

} // namespace assetgen
