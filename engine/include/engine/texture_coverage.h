// Which texels of a texture can show on screen: found once when its pixels are set, so that the
// renderer can leave out what cannot show (the clear under an opaque full-screen picture, blending of
// opaque pictures, large fully transparent areas) without changing a single pixel.
#pragma once

#include "engine/image.h"

#include <cstdint>
#include <vector>

namespace engine {

/// Rectangles are in texels, half-open, rows from the top of the image.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    constexpr bool operator==(const TexelRect&) const = default;
};

struct TextureCoverage {
    /// False when nothing is known (pixels that live only on the GPU): everything is drawn, blended.
    bool known = false;
    /// Every texel has alpha 255.
    bool opaque = false;
    /// The texels that can give a pixel any colour under linear filtering: those with alpha above zero
    /// and their neighbours. Empty when the whole texture is clear.
    TexelRect visible;
    /// A large rectangle inside `visible` whose samples are all clear (an empty centre), or empty.
    TexelRect hollow;
    /// A large rectangle whose samples are all opaque (a picture with soft corners), or empty: what
    /// the texture drawn over something hides of it.
    TexelRect opaqueCore;
    /// Further opaque rectangles beside the core (a piece's body between its blanks, the strips of a
    /// frame, scenery with no opaque centre), largest first: drawn over something, they hide it too.
    std::vector<TexelRect> opaqueBlocks;

    /// For a texture that is neither opaque all over nor all clear: which cells of kShowCell x
    /// kShowCell texels hold any texel that can show (as for `visible`), so that clear parts (the
    /// corners of a rim, the margins of an atlas region) can be left out. Cell row k starts at texel row
    /// showCellsTop + k * kShowCell (which may be negative after the texture was turned over).
    static constexpr int kShowCell = 8;
    std::vector<uint8_t> showCells;
    int showCellsWide = 0, showCellsHigh = 0, showCellsTop = 0;
    /// For the same textures: which cells of kOpaqueCell x kOpaqueCell texels are opaque throughout
    /// (rows as for showCells, from opaqueCellsTop), so that a part of the texture (an atlas region)
    /// can tell what of it is opaque.
    static constexpr int kOpaqueCell = 4;
    std::vector<uint8_t> opaqueCells;
    int opaqueCellsWide = 0, opaqueCellsHigh = 0, opaqueCellsTop = 0;
    /// Up to `most` opaque rectangles inside `r` (largest first, each hiding the most the ones before
    /// it do not), stepped in by a texel as the others are, none thinner than `minSide` texels; from
    /// the cells, so none without them.
    std::vector<TexelRect> opaqueWithin(const TexelRect& r, size_t most, int minSide = 32) const;
    /// The smallest rectangle holding every texel of `r` that can show, as far as the cells tell;
    /// `r` clipped to `visible` without them.
    TexelRect visibleWithin(const TexelRect& r) const;

    /// Scans premultiplied or straight RGBA pixels (only alpha is read).
    static TextureCoverage analyse(const Image& image);
    /// The same coverage for the image upside down (`height` rows): what a render target holds after
    /// an upright picture was drawn into it, since targets keep their rows bottom first.
    TextureCoverage flippedVertically(int height) const;
    /// Only what stays true when the texels' alpha may be lower (nothing is opaque any more).
    TextureCoverage withoutOpacity() const;
    /// What stays true of this texture (`width` x `height` texels) once `other` was added over it by a
    /// blend under which alpha only grows, `other`'s texel (0, 0) landing at texel (dx, dy) of this one
    /// (rows from the top), whatever the filtering: what is opaque stays so, what can show grows by
    /// what of `other` can show, and no clear centre is claimed any more.
    TextureCoverage withAdded(const TextureCoverage& other, float dx, float dy, int width, int height) const;
};

} // namespace engine
