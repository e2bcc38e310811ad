// Value types shared by the renderer and the nodes that draw: blend functions and textured vertices.
#pragma once

#include "engine/types.h"

#include <cstdint>

namespace engine {

/// Blend factors, with the values OpenGL ES gives them (particle files store these numbers).
namespace blend {
inline constexpr uint32_t ZERO = 0;
inline constexpr uint32_t ONE = 1;
inline constexpr uint32_t SRC_COLOR = 0x0300;
inline constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr uint32_t SRC_ALPHA = 0x0302;
inline constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t DST_ALPHA = 0x0304;
inline constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr uint32_t DST_COLOR = 0x0306;
inline constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

/// Source and destination factors of the blend equation (add).
struct BlendFunc {
    uint32_t src = blend::ONE;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc& o) const = default;

    /// The default for premultiplied textures (all of ours).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// Straight alpha; the renderer draws it as ALPHA_PREMULTIPLIED (see texture.h).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    /// Replaces the destination.
    static const BlendFunc DISABLE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

/// One vertex: position in node space, premultiplied colour, texture coordinate (v = 0 is the first row
/// of the texture's pixels).
struct TexturedVertex {
    Vec2 pos;
    Color4B color;
    Vec2 uv;
};

/// Four vertices of a quad, drawn as the triangles (bl, br, tl) and (tl, br, tr).
struct TexturedQuad {
    TexturedVertex bl, br, tl, tr;
};

}  // namespace engine
