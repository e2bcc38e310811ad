// The home screen.
#pragma once

#include "engine/engine.h"

class Main_Screen : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Main_Screen> create();
    bool init() override;
};
