/*
 * Derives the design-to-window scales from the window size and applies them to points and nodes.
 */
#include "screen/ScreenFactors.h"

#include "engine/director.h"

ScreenFactors screenFactors(engine::Size w) {
    // A portrait window maps the design's short side across its width.
    const float x = w.width / (w.width < w.height ? kDesignHeight : kDesignWidth);
    // A 768 x 1024 window gives 768/768 and 1024/1024, both 1. A square window divides both sides
    // by 1024.
    const float y = w.height / (w.width > w.height ? kDesignHeight : kDesignWidth);
    return {x, y, (x + y) * 0.5f};
}

ScreenFactors screenFactors() {
    return screenFactors(engine::Director::getInstance()->getWinSize());
}

engine::Vec2 at(float x, float y) {
    const ScreenFactors f = screenFactors();
    return {x * f.x, y * f.y};
}

void scaled(engine::Node* node) {
    const ScreenFactors f = screenFactors();
    node->setScale(f.x, f.y);
}
