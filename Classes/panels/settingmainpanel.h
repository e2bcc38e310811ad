// The home screen's settings panel: a settings button in the top-left corner that folds the music,
// effects and share buttons out to its right.
#pragma once

#include "panels/SettingBar.h"

class settingmainpanel : public SettingBar {
public:
    /// A new panel; never null.
    static engine::RefPtr<settingmainpanel> create();
    ~settingmainpanel() override;

protected:
    settingmainpanel();
};
