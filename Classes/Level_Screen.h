// The animal picker. For now a placeholder scene that the play scene can go back to.
#pragma once

#include "engine/layer.h"

class Level_Screen : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Level_Screen> create();
    bool init() override;

protected:
    Level_Screen() = default;
};
