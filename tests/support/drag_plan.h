// Planning a scripted drag on the play scene: where to grab a group so that the finger can travel a given
// way inside the drag band. The scripted solves of the runner tests work out their drags with it.
#pragma once

#include "play/RND.h"

#include "engine/layer.h"

#include <optional>
#include <utility>

namespace play_test {

inline constexpr float kBandMinX = 150, kBandMaxX = 900, kBandMinY = 150, kBandMaxY = 648;

inline bool inBand(engine::Vec2 p) {
    return p.x >= kBandMinX && p.x <= kBandMaxX && p.y >= kBandMinY && p.y <= kBandMaxY;
}

/// The piece layer a touch at `p` picks, or -1.
inline int pickedAt(RND* r, engine::Vec2 p) {
    return r->pieceLayerAt(p);
}

/// A point that picks layer k, from which the finger can travel `delta` inside the band; the delta is
/// shortened when the whole of it does not fit.
inline std::optional<std::pair<engine::Vec2, engine::Vec2>> planDrag(RND* r, int k, engine::Vec2 delta) {
    for (float part : {1.f, 0.75f, 0.5f, 0.35f, 0.2f}) {
        const engine::Vec2 d = delta * part;
        for (engine::Node* piece : r->getPieceLayer(k)->getChildren()) {
            const engine::Rect box = piece->getBoundingBox();
            const engine::Vec2 c = r->getPieceLayer(k)->convertToWorldSpace({box.getMidX(), box.getMidY()});
            for (int dx = -160; dx <= 160; dx += 10)
                for (int dy = -160; dy <= 160; dy += 10) {
                    const engine::Vec2 p = c + engine::Vec2(float(dx), float(dy));
                    if (inBand(p) && inBand(p + d) && pickedAt(r, p) == k) return std::pair{p, d};
                }
        }
    }
    return std::nullopt;
}

} // namespace play_test
