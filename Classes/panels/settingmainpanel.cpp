// The home panel: the bar's own layout, nothing else.
#include "panels/settingmainpanel.h"

#include "GameState.h"

#include "engine/log.h"

using namespace engine;

namespace {
// Supplies one filled-in SettingBarDef, with positions, button tags and images, that the
// constructor passes to the SettingBar base class. create() then runs init() and logs a failure,
// but still returns the panel.
SettingBarDef homeBar() {
    SettingBarDef def;
    def.className = "settingmainpanel";
    def.logBuilding = true;
    def.settingsAt = {80, 710};
    def.fannedAt = {80, 710};
    def.fanned = {SettingBar::kMusicTag, SettingBar::kEffectsTag, SettingBar::kShareTag};
    def.drawOrder = {SettingBar::kEffectsTag, SettingBar::kShareTag, SettingBar::kMusicTag,
                     SettingBar::kSettingsTag};
    def.effectsOnImage = "Setting_Micon.png";
    def.foldSide = 1.f;
    def.foldBackTo = {80, 720};
    return def;
}
} // namespace

settingmainpanel::settingmainpanel() : SettingBar(homeBar()) {}

settingmainpanel::~settingmainpanel() {
    // Cleared only while it still points here, so destroying an old panel leaves a newer one's
    // entry alone.
    if (setting_main_obj == this) setting_main_obj = nullptr;
}

RefPtr<settingmainpanel> settingmainpanel::create() {
    RefPtr<settingmainpanel> p(new settingmainpanel());
    if (!p->init()) ENGINE_LOGE("settingmainpanel", "the home settings panel could not be set up");
    return p;
}
