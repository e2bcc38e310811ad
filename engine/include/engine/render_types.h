// Value types shared by the renderer and the nodes that draw: blend functions and textured vertices.
#pragma once

#include "engine/types.h"

#include <cstdint>

namespace engine {

/// Blend factors, with the values OpenGL ES gives them (particle files store these numbers).
namespace blend {
inline constexpr uint32_t kZero = 0;
inline constexpr uint32_t kOne = 1;
inline constexpr uint32_t kSrcColor = 0x0300;
inline constexpr uint32_t kOneMinusSrcColor = 0x0301;
inline constexpr uint32_t kSrcAlpha = 0x0302;
inline constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
inline constexpr uint32_t kDstAlpha = 0x0304;
inline constexpr uint32_t kOneMinusDstAlpha = 0x0305;
inline constexpr uint32_t kDstColor = 0x0306;
inline constexpr uint32_t kOneMinusDstColor = 0x0307;
} // namespace blend

/// Source and destination factors of the blend equation (add).
struct BlendFunc {
    uint32_t src = blend::kOne;
    uint32_t dst = blend::kOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc& o) const = default;

    /// The default for premultiplied textures (all of ours).
    static const BlendFunc kAlphaPremultiplied;
    /// Straight alpha; the renderer draws it as kAlphaPremultiplied (see texture.h).
    static const BlendFunc kAlphaNonPremultiplied;
    static const BlendFunc kAdditive;
    /// Replaces the destination.
    static const BlendFunc kDisable;
};
inline constexpr BlendFunc BlendFunc::kAlphaPremultiplied{blend::kOne, blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::kAlphaNonPremultiplied{blend::kSrcAlpha, blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::kAdditive{blend::kSrcAlpha, blend::kOne};
inline constexpr BlendFunc BlendFunc::kDisable{blend::kOne, blend::kZero};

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

} // namespace engine
