// The game's screen factors: the 1024 x 768 design area and the scales that place it on the window.
// They are worked out afresh from the window size at each use; after launch all three are 1.
#pragma once

#include "engine/node.h"
#include "engine/types.h"

inline constexpr float kDesignWidth = 1024.f;
inline constexpr float kDesignHeight = 768.f;

/// POSX, POSY and their mean M for the window size the director reports.
struct ScreenFactors {
    float x = 1.f;
    float y = 1.f;
    float mean = 1.f;
};
[[nodiscard]] ScreenFactors screenFactors();
[[nodiscard]] ScreenFactors screenFactors(engine::Size window);

[[nodiscard]] inline float POSX() {
    return screenFactors().x;
}
[[nodiscard]] inline float POSY() {
    return screenFactors().y;
}
/// The mean scale (POSX + POSY) / 2.
[[nodiscard]] inline float M() {
    return screenFactors().mean;
}

/// The design point (x, y) on the window: (x * POSX, y * POSY).
[[nodiscard]] engine::Vec2 at(float x, float y);
/// Scales a full-screen node by (POSX, POSY).
void scaled(engine::Node* node);
