// The play scene's settings panel. For now a stand-in that only hides and shows its controls, so the play
// scene can tell it when a piece is held or the preview is open.
#pragma once

#include "engine/layer.h"

class SettingPanel : public engine::Layer {
public:
    static engine::RefPtr<SettingPanel> create();
    bool init() override;

    /// Hides the panel's controls while the player handles pieces or the preview.
    void HideSettingPanel();
    /// Shows them again.
    void ShowSettingPanel();

    bool areControlsShown() const { return m_controlsShown; }
    int hideCount() const { return m_hideCount; }
    int showCount() const { return m_showCount; }

protected:
    SettingPanel() = default;

private:
    bool m_controlsShown = true;
    int m_hideCount = 0;
    int m_showCount = 0;
};
