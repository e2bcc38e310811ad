// The play panel: the bar's layout with the back button, and the way back to the picker.
#include "panels/SettingPanel.h"

#include "GameState.h"
#include "menus/Level_Screen.h"
#include "screen/CCTransitionRoundFade.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

using namespace engine;

namespace {
SettingBarDef playBar() {
    SettingBarDef def;
    def.className = "SettingPanel";
    def.logBuilding = false;
    def.settingsAt = {100, 710};
    def.fannedAt = {970, 710};
    def.fanned = {SettingBar::kBackTag, SettingBar::kMusicTag, SettingBar::kEffectsTag,
                  SettingBar::kShareTag};
    // The settings button comes last and so is drawn above the rest; `fanned` omits it because it
    // stays put.
    def.drawOrder = {SettingBar::kBackTag, SettingBar::kMusicTag, SettingBar::kEffectsTag,
                     SettingBar::kShareTag, SettingBar::kSettingsTag};
    def.effectsOnImage = "Setting_Micon copy.png";
    def.foldSide = -1.f;
    def.foldBackTo = {970, 720};
    return def;
}
} // namespace

SettingPanel::SettingPanel() : SettingBar(playBar()) {}

SettingPanel::~SettingPanel() {
    // Clears the shared pointer only while it still names this panel, so destroying an old panel
    // late cannot wipe the entry of a newer one.
    if (setting == this) setting = nullptr;
}

RefPtr<SettingPanel> SettingPanel::create() {
    RefPtr<SettingPanel> p(new SettingPanel());
    // A failed set-up is only logged. The caller still gets the panel, so a non-null result does
    // not prove that init() succeeded.
    if (!p->init()) ENGINE_LOGE("SettingPanel", "the play settings panel could not be set up");
    return p;
}

void SettingPanel::backPressed() {
    if (auto* back = getButton(kBackTag)) pulse(back);
    // Keeps a second back press from coming in during the delay before the scene changes.
    DisabledPanel();
    auto* audio = AudioEngine::getInstance();
    // Must come before playEffect(), or it would cut off the click as well.
    audio->stopAllEffects();
    audio->playEffect("Other button.mp3");
    scheduleOnce([this](float) { Navigation(); }, kNavigationDelay, "Navigation");
}

void SettingPanel::Navigation() {
    auto* director = Director::getInstance();
    director->replaceScene(CCTransitionRoundFade::create(kNavigationFade, Level_Screen::scene()));
}
