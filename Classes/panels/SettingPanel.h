// The play scene's settings panel: the settings bar with a button back to the animal picker, folding out
// to the left. The play scene hides its buttons while a piece is held.
#pragma once

#include "panels/SettingBar.h"

class SettingPanel : public SettingBar {
public:
    /// Seconds from the back press to leaving, and of the round fade to the picker.
    static constexpr float kNavigationDelay = 0.5f;
    static constexpr float kNavigationFade = 1.5f;

    /// A new panel; never null.
    static engine::RefPtr<SettingPanel> create();
    ~SettingPanel() override;

    /// Replaces the running scene with the animal picker through a round fade.
    void Navigation();

protected:
    SettingPanel();
    void backPressed() override;
};
