// The button effects: static functions that run a squash-and-stretch on a menu item.
#pragma once

#include "engine/menu.h"

class CCEffects {
public:
    CCEffects() = delete;

    /// A jelly shake of a pressed button: five absolute scale steps of `stepDuration` each, ending at the
    /// mean screen scale. The second value is accepted for callers that pass one and is not used.
    static void ShakingJelly_Circle_Inner(engine::MenuItem* item, float stepDuration, float unused);
};
