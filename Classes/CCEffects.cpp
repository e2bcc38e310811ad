// The jelly shake of a pressed button.
#include "CCEffects.h"

#include "engine/director.h"

using namespace engine;

namespace {
constexpr double kStretch = 1.2;  // how far each step stretches an axis
}

void CCEffects::ShakingJelly_Circle_Inner(MenuItem* item, float stepDuration, float) {
    if (!item) return;
    // Worked out afresh from the window size, as every screen does.
    const Size win = Director::getInstance()->getWinSize();
    const float posX = win.width / (win.width < win.height ? 768.f : 1024.f);
    const float posY = win.height / (win.width > win.height ? 768.f : 1024.f);
    const float s = (posX + posY) * 0.5f;
    auto stretch = [](float v) { return static_cast<float>(v * kStretch); };
    item->runAction(Sequence::create(ScaleTo::create(stepDuration, stretch(s), stretch(s)),
                                     ScaleTo::create(stepDuration, posX, stretch(posY)),
                                     ScaleTo::create(stepDuration, stretch(posX), posY),
                                     ScaleTo::create(stepDuration, posX, stretch(posY)),
                                     ScaleTo::create(stepDuration, s, s)));
}
