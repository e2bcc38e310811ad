// The screen factors of the menu screens: the 1024 x 768 design layout stretched to the window, worked out
// afresh from the window size at every use (all three are 1 after launch).
#pragma once

#include "engine/director.h"

struct ScreenFactors {
    float x = 1.f;    // POSX
    float y = 1.f;    // POSY
    float mean = 1.f; // M

    static ScreenFactors current() {
        const engine::Size w = engine::Director::getInstance()->getWinSize();
        ScreenFactors f;
        f.x = w.width / (w.width < w.height ? 768.f : 1024.f);
        f.y = w.height / (w.width > w.height ? 768.f : 1024.f);
        f.mean = (f.x + f.y) * 0.5f;
        return f;
    }
    /// A design point on this window.
    engine::Vec2 at(float px, float py) const { return {px * x, py * y}; }
    /// `factor` x `value` in double precision, narrowed to float, as the game's scale factors are applied.
    static float times(double factor, float value) { return static_cast<float>(factor * value); }
};
