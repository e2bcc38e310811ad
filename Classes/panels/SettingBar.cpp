// The settings bar shared by the home and the play panel. Depends on the audio engine (the switches act
// through volumes), the render texture (share) and the host bridge.
#include "panels/SettingBar.h"

#include "GameState.h"
#include "host/demoClass.h"
#include "screen/ScreenFactors.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/texture_cache.h"
#include "engine/user_default.h"

#include <cmath>

using namespace engine;

namespace {
constexpr const char* kTag = "SettingBar";
constexpr const char* kClick = "Other button.mp3";
constexpr const char* kEnableKey = "EnabledPanel";
constexpr const char* kShareKey = "reset_Share";

constexpr float kPulseTime = 0.2f;
constexpr double kPulseScale = 1.1;
constexpr float kSlideTime = 1.0f;
// The gap between neighbouring buttons of the open bar, in design units.
constexpr float kGap = 5.f;
// Buttons are stretched upwards to suit the screen's shape; off the small phones they also sit higher.
constexpr float kSmallPhoneStretch = 1.13f;
constexpr float kStretch = 1.3f;
constexpr float kRaise = 15.f;

const char* const kMusicOn = "Setting_Soundon.png";
const char* const kMusicOff = "Setting_Soundoff.png";
const char* const kEffectsOff = "Setting_Mic-ff.png";

// The picture a button is first made with. Only the effects button takes it from the definition;
// an unknown tag gives an empty name.
const char* imageOf(int tag, const SettingBarDef& def) {
    switch (tag) {
    case SettingBar::kSettingsTag:
        return "Setting_Setting.png";
    case SettingBar::kBackTag:
        return "Setting_menu1.png";
    case SettingBar::kMusicTag:
        return kMusicOn;
    case SettingBar::kEffectsTag:
        return def.effectsOnImage;
    case SettingBar::kShareTag:
        return "Setting_Share.png";
    default:
        return "";
    }
}

// Sets the pressed picture along with the normal one, so a press does not flash the other state's
// image.
void setBothImages(MenuItemImage* item, const char* file) {
    (void)item->setNormalImage(std::string(file));
    (void)item->setSelectedImage(std::string(file));
}
} // namespace

// Builds the bar closed: buttons in drawing order, then the fanned list, the menu, the pictures
// for the current sound state, and last the final scale and height.
bool SettingBar::init() {
    if (!Layer::init()) return false;
    setClassName(m_def.className);
    if (m_def.logBuilding) ENGINE_LOGD(kTag, "in settingmainpanel init");
    m_open = 0;
    setTouchEnabled(true);

    const ScreenFactors f = screenFactors();
    std::vector<RefPtr<MenuItemImage>> made;
    for (int tag : m_def.drawOrder) {
        // All buttons but the settings one start at the same point, stacked, until toggleBar
        // spreads them.
        const Vec2 at = tag == kSettingsTag ? m_def.settingsAt : m_def.fannedAt;
        auto item = makeButton(tag, imageOf(tag, m_def), at);
        item->setScale(f.mean);
        made.push_back(item);
        if (tag == kSettingsTag) m_settings = item.get();
    }
    // The outer loop runs over the definition's fanned tags, so m_fanned follows that order and
    // not the drawing order; toggleBar hands out the places by it. A tag without a button is
    // passed over.
    for (int tag : m_def.fanned)
        for (auto& item : made)
            if (item->getTag() == tag) m_fanned.push_back(item.get());

    auto menu = Menu::create();
    // The tag is passed on because getButton looks the buttons up in the menu by it.
    for (auto& item : made)
        menu->addChild(item, 0, item->getTag());
    menu->setPosition(0, 0);
    m_menu = addChild(menu);
    if (m_def.logBuilding) ENGINE_LOGD(kTag, "in settingmainpanel stpe1");

    // The music and effects settings exist before the bar does, so a new bar has to show their
    // present state. A bar defined without one of these buttons gets null here and skips it.
    if (auto* m = getButton(kMusicTag)) setBothImages(m, music == 1 ? kMusicOn : kMusicOff);
    if (auto* e = getButton(kEffectsTag)) setBothImages(e, effects == 1 ? m_def.effectsOnImage : kEffectsOff);

    // The stacked buttons must not take taps while the bar is closed.
    DisabledPanel();
    m_open = 0;
    if (m_def.logBuilding) {
        ENGINE_LOGD(kTag, "in settingmainpanel step2");
        ENGINE_LOGD(kTag, "in settingmainpanel step3");
    }

    for (auto& item : made) {
        deviceScale(item.get());
        // Added to the finished position, so the 15 is not multiplied by a screen factor.
        if (!isIphone) item->setPositionY(item->getPositionY() + kRaise);
    }
    if (m_def.logBuilding) ENGINE_LOGD(kTag, "in settingmainpanel step4");
    // A chooser left open on an earlier screen must not block this bar's buttons.
    isMultiLanguagePopupOpen = false;
    return true;
}

// Every button shares one callback; ActionOnSettingPanel tells them apart by tag.
RefPtr<MenuItemImage> SettingBar::makeButton(int tag, const char* image, Vec2 designAt) {
    auto item = MenuItemImage::create(image, image, [this](MenuItem* it) { ActionOnSettingPanel(it); });
    item->setTag(tag);
    item->setPosition(at(designAt.x, designAt.y));
    return item;
}

// Sets an absolute scale, so repeated calls do not add up. With both factors at 1 a button becomes
// 1 wide by 1.3 high, or 1.13 high when isIphone is set.
void SettingBar::deviceScale(Node* button) const {
    const ScreenFactors f = screenFactors();
    button->setScale(f.x, (isIphone ? kSmallPhoneStretch : kStretch) * f.y);
}

MenuItemImage* SettingBar::getButton(int tag) const {
    if (!m_menu) return nullptr;
    return dynamic_cast<MenuItemImage*>(m_menu->getChildByTag(tag));
}

// The settings button can stand for the whole bar because ShowSettingPanel and HideSettingPanel
// switch it together with the fanned ones.
bool SettingBar::areControlsShown() const {
    return m_settings && m_settings->isVisible();
}

// Leaves the settings button out, as DisabledPanel does, so the bar can be opened and closed at
// any time.
void SettingBar::EnabledPanel() {
    for (auto* b : m_fanned)
        b->setEnabled(true);
}

void SettingBar::DisabledPanel() {
    for (auto* b : m_fanned)
        b->setEnabled(false);
}

void SettingBar::ShowSettingPanel() {
    if (m_settings) m_settings->setVisible(true);
    for (auto* b : m_fanned)
        b->setVisible(true);
}

// Changes visibility only. m_open and the enabled states stay, so the bar comes back open or
// closed as it was.
void SettingBar::HideSettingPanel() {
    if (m_settings) m_settings->setVisible(false);
    for (auto* b : m_fanned)
        b->setVisible(false);
}

void SettingBar::reset_Share() {
    m_shareBusy = 0;
}

// Grows the button evenly to 1.1 times the mean factor, then returns it to the same shape
// deviceScale gives. Running actions are stopped first, a slide included, so two pulses never
// compete for the scale.
void SettingBar::pulse(MenuItemImage* button) {
    const ScreenFactors f = screenFactors();
    button->stopAllActions();
    const float up = float(kPulseScale * f.mean);
    const float stretch = (isIphone ? kSmallPhoneStretch : kStretch) * f.y;
    button->runAction(
        Sequence::create(ScaleTo::create(kPulseTime, up), ScaleTo::create(kPulseTime, f.x, stretch)));
}

void SettingBar::clickSound() {
    auto* audio = AudioEngine::getInstance();
    // Ends the previous click, so quick presses do not pile up sounds.
    audio->stopEffect(m_clickSound);
    m_clickSound = audio->playEffect(kClick);
}

void SettingBar::ActionOnSettingPanel(MenuItem* item) {
    auto* button = dynamic_cast<MenuItemImage*>(item);
    // The language chooser covers the screen; its host's buttons, this bar's among them, wait for it.
    if (!button || isMultiLanguagePopupOpen) return;
    switch (button->getTag()) {
    case kSettingsTag:
        toggleBar();
        break;
    case kBackTag:
        backPressed();
        break;
    case kMusicTag:
        toggleMusic(button);
        break;
    case kEffectsTag:
        toggleEffects(button);
        break;
    case kShareTag:
        share(button);
        break;
    default:
        break;
    }
}

// Opens or closes the bar according to m_open. Both ways stop the running slides first, so a press
// halfway sends the buttons off from where they are.
void SettingBar::toggleBar() {
    const ScreenFactors f = screenFactors();
    pulse(m_settings);
    if (m_open == 0) {
        clickSound();
        m_open = 1;
        DisabledPanel();
        // The fanned buttons answer only after kEnableDelay; dropping an older timer first keeps
        // it from enabling them too early.
        unschedule(kEnableKey);
        scheduleOnce([this](float) { EnabledPanel(); }, kEnableDelay, kEnableKey);
        const Vec2 from = m_settings->getPosition();
        float k = 1.f;
        for (auto* b : m_fanned) {
            b->stopAllActions();
            // Has to precede the width measurement, since the bounding box includes the scale and
            // an interrupted pulse would distort it.
            deviceScale(b);
            const float w = b->getBoundingBox().size.width;
            // k counts places from the settings button. With foldSide 1, a width of 100 and f.x at
            // 1, the buttons go 105, 210 and 315 to its right.
            const Vec2 to{from.x + m_def.foldSide * k * (w + m_def.foldSide * kGap * f.x), from.y};
            b->runAction(EaseBackOut::create(MoveTo::create(kSlideTime, to)));
            k += 1.f;
        }
        return;
    }
    // Without this, closing soon after opening would let the pending timer enable the folded
    // buttons again.
    unschedule(kEnableKey);
    clickSound();
    m_open = 0;
    const Vec2 back = at(m_def.foldBackTo.x, m_def.foldBackTo.y);
    for (auto* b : m_fanned) {
        b->stopAllActions();
        b->setEnabled(false);
        deviceScale(b);
        b->runAction(MoveTo::create(kSlideTime, back));
    }
}

// Works through the volume alone: the track is not stopped, so switching back on does not restart
// it. Any value of music other than 1 counts as off and turns to 1.
void SettingBar::toggleMusic(MenuItemImage* button) {
    pulse(button);
    clickSound();
    music = music == 1 ? 0 : 1;
    AudioEngine::getInstance()->setBackgroundMusicVolume(music == 1 ? 1.f : 0.f);
    (void)button->setNormalImage(std::string(music == 1 ? kMusicOn : kMusicOff));
}

void SettingBar::toggleEffects(MenuItemImage* button) {
    pulse(button);
    clickSound();
    effects = effects == 1 ? 0 : 1;
    AudioEngine::getInstance()->setEffectsVolume(effects == 1 ? 1.f : 0.f);
    (void)button->setNormalImage(std::string(effects == 1 ? "Setting_Micon.png" : kEffectsOff));
}

void SettingBar::share(MenuItemImage* button) {
    // Only the timer below frees this lock, so the early returns further down also keep further
    // shares out until kShareLock has passed.
    if (m_shareBusy == 1) return;
    m_shareBusy = 1;
    scheduleOnce([this](float) { reset_Share(); }, kShareLock, kShareKey);
    pulse(button);
    clickSound();
    TextureCache::getInstance()->removeAllTextures();

    auto* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        ENGINE_LOGW(kTag, "no running scene to share");
        return;
    }
    const ScreenFactors f = screenFactors();
    const Size win = director->getWinSize();
    auto picture = RenderTexture::create(int(kDesignWidth * f.x), int(kDesignHeight * f.y));
    picture->setPosition(win.width * 0.5f, win.height * 0.5f);

    // The banner's shrink is undone for the picture, and the panel stays out of it.
    scene->setScaleY(1.0f);
    // Hidden just for the drawing and shown again before the file is saved, so a failed save
    // cannot leave the bar invisible.
    setVisible(false);
    picture->begin();
    picture->drawNode(scene);
    picture->end();
    setVisible(true);
    const bool saved = picture->saveToFile(kShareFile);

    auto* store = UserDefault::getInstance();
    // Puts the banner's scale back. It stands before the check of the save so that the scene gets
    // its scale back in either case; with no banner loaded it stays at 1.
    if (store->getBoolForKey(StoreKey::isAdLoaded, false))
        scene->setScaleY(store->getFloatForKey(StoreKey::AdScaleRatio, 1.0f));
    // A failed save must not hand the host an older picture.
    if (!saved) {
        ENGINE_LOGE(kTag, "could not save %s; nothing shared", kShareFile);
        return;
    }
    demoClass::Open_Share_Sheet();
}

void SettingBar::recordTouch(const std::vector<Touch*>& touches) {
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}

void SettingBar::onTouchesBegan(const std::vector<Touch*>& touches) {
    recordTouch(touches);
}
void SettingBar::onTouchesMoved(const std::vector<Touch*>& touches) {
    recordTouch(touches);
}
void SettingBar::onTouchesEnded(const std::vector<Touch*>& touches) {
    recordTouch(touches);
}
