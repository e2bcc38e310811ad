// The home screen. Until the full home screen is built: its background and a play button that leads to
// the animal picker.
#pragma once

#include "engine/layer.h"

class Main_Screen : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Main_Screen> create();
    bool init() override;
    void onKeyBackClicked() override;

private:
    void Navigate_To_Level();
    bool m_leaving = false;
};
