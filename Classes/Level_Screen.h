// The animal picker. Until the full picker is built: the 24 thumbnails on one page; a tap chooses the
// animal and opens the play scene with a 2 x 2 grid.
#pragma once

#include "engine/layer.h"

class Level_Screen : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Level_Screen> create();
    bool init() override;
    void onKeyBackClicked() override;

protected:
    Level_Screen() = default;

private:
    void Choose(int picture);
    bool m_leaving = false;
};
