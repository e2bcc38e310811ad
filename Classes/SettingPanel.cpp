// Stand-in of the play scene's settings panel.
#include "SettingPanel.h"

using namespace engine;

// Hands back null when the layer's init fails; after that, hiding and showing flip one flag and
// count each call, repeated ones too.
RefPtr<SettingPanel> SettingPanel::create() {
    RefPtr<SettingPanel> p(new SettingPanel());
    p->setClassName("SettingPanel");
    return p->init() ? p : nullptr;
}

bool SettingPanel::init() { return Layer::init(); }

void SettingPanel::HideSettingPanel() {
    m_controlsShown = false;
    ++m_hideCount;
}

void SettingPanel::ShowSettingPanel() {
    m_controlsShown = true;
    ++m_showCount;
}
