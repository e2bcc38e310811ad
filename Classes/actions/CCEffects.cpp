// The jelly shake of a pressed button.
#include "actions/CCEffects.h"
#include "screen/ScreenFactors.h"

#include "engine/director.h"

using namespace engine;

namespace {
// Swells a menu item evenly, then stretches its height, width and height in turn before it
// settles, all in one sequence.
constexpr double kStretch = 1.2; // how far each step stretches an axis
}

void CCEffects::ShakingJelly_Circle_Inner(MenuItem* item, float stepDuration, float) {
    if (!item) return;
    const ScreenFactors f = screenFactors();
    const float posX = f.x, posY = f.y, s = f.mean;
    auto stretch = [](float v) { return static_cast<float>(v * kStretch); };
    // With factors 2 and 1 and mean 1.5, the scales run (1.8, 1.8), (2, 1.2), (2.4, 1), (2, 1.2),
    // (1.5, 1.5).
    item->runAction(Sequence::create(ScaleTo::create(stepDuration, stretch(s), stretch(s)),
                                     ScaleTo::create(stepDuration, posX, stretch(posY)),
                                     ScaleTo::create(stepDuration, stretch(posX), posY),
                                     ScaleTo::create(stepDuration, posX, stretch(posY)),
                                     ScaleTo::create(stepDuration, s, s)));
}
