// SceneryPainter: the seven scenery families of the solved-picture stage. Each family is a stack of
// picture-sized layers (800 x 634) whose composite is also the background of that family's animal
// pictures, so the stage looks like the solved picture come to life.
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
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 634;
    static constexpr int kFrames = 10;

    explicit SceneryPainter(const EmojiLibrary& emoji) : m_emoji(emoji) {}

    /// The layers of a family (1 to 7), bottom to top, as the stage stacks them.
    static std::vector<SceneryLayer> layers(int family);
    /// Paints one layer; frame 1 to 10 for animated layers (1 for still ones). The caller owns the result.
    [[nodiscard]] cairo_surface_t* paint(int family, const std::string& file, int frame) const;
    /// The composite of a family's layers, first frame of any animation. The caller owns the result.
    [[nodiscard]] cairo_surface_t* composite(int family) const;

private:
    const EmojiLibrary& m_emoji;
};

} // namespace assetgen
