// The settings panels: fold-out and fold-back, the enabling timer, the sound switches, the click, share
// and the play panel's way back.
#include "play_fixture.h"

#include "panels/SettingPanel.h"
#include "panels/settingmainpanel.h"

#include "engine/director.h"

#include <filesystem>

using namespace engine;
using namespace play_test;

namespace {

// Drives the home and play settings bars through injected taps and a stepped clock, then checks
// what the player would get: button positions, enabled state, pictures, volumes, the saved image
// and the scene that follows. A test hosts one panel in a running layer, presses its buttons by
// tag and runs the director's time forward before looking. Results are read from the panel itself,
// from the global sound flags, and from the log and event trace the fixture collects. The settings
// button toggles, so the number of presses so far decides whether the next one opens or folds the
// bar.
class Panels : public PlayTest {
protected:
    // A running scene whose layer holds a home panel (or a play panel) at the origin.
    template <class PanelT> PanelT* host() {
        // The layer's hold on its child keeps the panel alive once the local reference is gone, so
        // the returned raw pointer is good only while that scene lives.
        Layer* layer = runLayerScene();
        auto panel = PanelT::create();
        layer->addChild(panel, 100);
        return panel.get();
    }
    // A button's position is in its parent's coordinates, so the parent converts it. The result is
    // where the button is at this moment, which matters while it slides.
    static Vec2 where(MenuItemImage* b) { return b->getParent()->convertToWorldSpace(b->getPosition()); }
    void press(SettingBar* p, int tag) { tap(where(p->getButton(tag))); }
    // Folds the bar out and waits until its buttons take presses.
    void openBar(SettingBar* p) {
        // This press toggles, so call openBar() only on a folded bar; on an open one it would fold
        // it instead.
        press(p, SettingBar::kSettingsTag);
        runUntil(Director::getInstance()->getTotalTime() + SettingBar::kEnableDelay + 0.1);
    }
    // Counts over the whole trace so far, so expected numbers add up within a test unless
    // clearTrace() is called. Events lacking either key fall back to an empty string and do not
    // match.
    static int hostCalls(const std::string& method) {
        int n = 0;
        for (const auto& e : Trace::events())
            if (e.value("kind", "") == "host" && e.value("method", "") == method) ++n;
        return n;
    }
    // True only if each fanned button is in the given state. A false result for one state
    // therefore does not prove the opposite state for all of them.
    static bool allFanned(SettingBar* p, bool enabled) {
        for (auto* b : p->getFannedButtons())
            if (b->isEnabled() != enabled) return false;
        return true;
    }
};

TEST_F(Panels, HomePanelLayoutOffTheSmallPhones) {
    auto* p = host<settingmainpanel>();
    EXPECT_EQ(p->getClassName(), "settingmainpanel");
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    MenuItemImage* s = p->getButton(SettingBar::kSettingsTag);
    EXPECT_EQ(s->getPosition(), Vec2(80, 725));
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.3f);
    // The home panel returns null for the back tag, so press() must not be used with that tag
    // here: where() would dereference it.
    EXPECT_EQ(p->getButton(SettingBar::kBackTag), nullptr);
    // Drawn lowest first: effects, share, music, settings.
    std::vector<int> tags;
    for (Node* n : p->getMenu()->getChildren())
        tags.push_back(n->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1003, 1004, 1002, 1000}));
    EXPECT_TRUE(allFanned(p, false));
    // Whole strings are compared, so the prefix and the spelling, "stpe1" included, must match the
    // log exactly.
    for (const char* line :
         {"in settingmainpanel init", "in settingmainpanel stpe1", "in settingmainpanel step2",
          "in settingmainpanel step3", "in settingmainpanel step4"})
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), std::string("SettingBar: ") + line), 1) << line;
}

TEST_F(Panels, SmallPhonesStretchLessAndDoNotRaise) {
    // Set before host(), because the layout is checked straight after the panel is created.
    isIphone = true;
    auto* p = host<settingmainpanel>();
    MenuItemImage* s = p->getButton(SettingBar::kSettingsTag);
    EXPECT_EQ(s->getPosition(), Vec2(80, 710));
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.13f);
}

TEST_F(Panels, APressOpensTheBarAndTheButtonsTakePressesAfterTwoSeconds) {
    auto* p = host<settingmainpanel>();
    press(p, SettingBar::kSettingsTag);
    EXPECT_TRUE(p->isOpen());
    EXPECT_TRUE(allFanned(p, false));
    // The two waits straddle the enabling delay: still disabled 1.9 seconds after the press,
    // enabled at 2.1.
    runUntil(Director::getInstance()->getTotalTime() + 1.9);
    EXPECT_TRUE(allFanned(p, false));
    runUntil(Director::getInstance()->getTotalTime() + 0.2);
    EXPECT_TRUE(allFanned(p, true));
    // Music, effects, share in a row to the right: 84 wide, 5 apart.
    float x = 80;
    for (auto* b : p->getFannedButtons()) {
        // Starting from the settings button at 80, the centres come to 169, 258 and 347.
        x += 84 + 5;
        EXPECT_NEAR(b->getPositionX(), x, 1e-3);
        EXPECT_FLOAT_EQ(b->getPositionY(), 725);
    }
}

TEST_F(Panels, ASecondPressWithinTwoSecondsFoldsTheBarAndCancelsTheEnabling) {
    auto* p = host<settingmainpanel>();
    press(p, SettingBar::kSettingsTag);
    runUntil(Director::getInstance()->getTotalTime() + 0.5);
    // Still sliding: they stop where they are and go back.
    const float midway = p->getFannedButtons()[0]->getPositionX();
    EXPECT_GT(midway, 80.f);
    press(p, SettingBar::kSettingsTag);
    EXPECT_FALSE(p->isOpen());
    // Runs to about 3.5 seconds after the first press, well past the moment its enabling would
    // have come, so buttons still disabled show that it was cancelled.
    runUntil(Director::getInstance()->getTotalTime() + 3.0);
    EXPECT_TRUE(allFanned(p, false));
    for (auto* b : p->getFannedButtons())
        EXPECT_EQ(b->getPosition(), Vec2(80, 720));
    // A press where the music button was does nothing but press the settings button again.
    const int musicBefore = music;
    tap({80 + 89, 725});
    EXPECT_EQ(music, musicBefore);
}

TEST_F(Panels, MusicPressedTwiceRestoresFlagVolumeAndPicture) {
    auto* p = host<settingmainpanel>();
    auto* audio = AudioEngine::getInstance();
    // A known starting volume, so that the second press can be checked to bring back exactly 1.
    audio->setBackgroundMusicVolume(1.f);
    MenuItemImage* m = p->getButton(SettingBar::kMusicTag);
    Node* pictureBefore = m->getNormalImage();
    const Size sizeBefore = m->getContentSize();
    press(p, SettingBar::kSettingsTag);
    runUntil(Director::getInstance()->getTotalTime() + 2.5);

    press(p, SettingBar::kMusicTag);
    EXPECT_EQ(music, 0);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f);
    // The switch puts in another picture node rather than changing the old one; the old pointer
    // serves for comparison only.
    EXPECT_NE(m->getNormalImage(), pictureBefore);
    auto* shown = dynamic_cast<Sprite*>(m->getNormalImage());
    ASSERT_NE(shown, nullptr);
    // Textures are compared by pointer, which relies on the cache returning the same texture for
    // the same file name.
    EXPECT_EQ(shown->getTexture(), TextureCache::getInstance()->addImage("Setting_Soundoff.png"));
    // The selected picture keeps what the panel was built with.
    EXPECT_EQ(dynamic_cast<Sprite*>(m->getSelectedImage())->getTexture(),
              TextureCache::getInstance()->addImage("Setting_Soundon.png"));

    runUntil(Director::getInstance()->getTotalTime() + 0.5);
    press(p, SettingBar::kMusicTag);
    EXPECT_EQ(music, 1);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(dynamic_cast<Sprite*>(m->getNormalImage())->getTexture(),
              TextureCache::getInstance()->addImage("Setting_Soundon.png"));
    EXPECT_EQ(m->getContentSize(), sizeBefore);
}

TEST_F(Panels, EffectsSwitchActsThroughTheVolume) {
    auto* p = host<SettingPanel>();
    MenuItemImage* e = p->getButton(SettingBar::kEffectsTag);
    EXPECT_EQ(dynamic_cast<Sprite*>(e->getNormalImage())->getTexture(),
              TextureCache::getInstance()->addImage("Setting_Micon copy.png"));
    openBar(p);
    // Drops the click of the settings button pressed in openBar(), leaving one click to count
    // below.
    clearTrace();
    press(p, SettingBar::kEffectsTag);
    // The :: is needed because the fixture's own effects() function hides the global flag inside a
    // test.
    EXPECT_EQ(::effects, 0);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.f);
    EXPECT_EQ(dynamic_cast<Sprite*>(e->getNormalImage())->getTexture(),
              TextureCache::getInstance()->addImage("Setting_Mic-ff.png"));
    // The click still plays, silently.
    EXPECT_EQ(played("Other button.mp3").size(), 1u);
    press(p, SettingBar::kEffectsTag);
    EXPECT_EQ(::effects, 1);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.f);
}

TEST_F(Panels, EachClickStopsThePreviousOne) {
    auto* p = host<settingmainpanel>();
    press(p, SettingBar::kSettingsTag);
    const unsigned first = p->getClickSound();
    press(p, SettingBar::kSettingsTag);
    const unsigned second = p->getClickSound();
    EXPECT_NE(first, second);
    bool stopped = false;
    // Looks for a stop event carrying the first click's id, since a stop of some other sound would
    // prove nothing.
    for (const auto& e : effects("stop"))
        if (e.id == first) stopped = true;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(AudioEngine::getInstance()->isEffectPlaying(second));
}

TEST_F(Panels, SharesAtMostOnceInTwoSeconds) {
    auto* p = host<settingmainpanel>();
    openBar(p);
    const auto saved = std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / "Image_Save.png";
    const double t0 = Director::getInstance()->getTotalTime();
    press(p, SettingBar::kShareTag);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    // With the old picture removed, the file exists again only if a later press really saves one.
    std::filesystem::remove(saved);
    runUntil(t0 + 1.0);
    press(p, SettingBar::kShareTag);
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    // This is 2.5 seconds after the first share but only about 1.5 after the refused one, so it
    // also shows that a refused press does not restart the wait.
    runUntil(t0 + 2.5);
    press(p, SettingBar::kShareTag);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 2);
}

TEST_F(Panels, ShareRestoresTheBannerScaleOnlyWhenAnAdIsLoaded) {
    auto* p = host<settingmainpanel>();
    openBar(p);
    Scene* scene = Director::getInstance()->getRunningScene();
    scene->setScaleY(0.9f);
    press(p, SettingBar::kShareTag);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f); // a fresh install: no ad, no shrink

    // Stored after the panel was built, so the share has to read both values when it is pressed.
    UserDefault::getInstance()->setBoolForKey(StoreKey::isAdLoaded, true);
    UserDefault::getInstance()->setFloatForKey(StoreKey::AdScaleRatio, 0.85f);
    // Gets past the two-second share limit; otherwise the press would be ignored and the scale
    // would stay at 1.
    runUntil(Director::getInstance()->getTotalTime() + 2.1);
    press(p, SettingBar::kShareTag);
    // The scale comes from the stored ratio, not from the 0.9 the scene had before the first
    // share.
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.85f);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(Panels, PlayPanelFoldsLeftAndItsBackButtonLeadsToThePicker) {
    auto* p = host<SettingPanel>();
    EXPECT_EQ(p->getButton(SettingBar::kSettingsTag)->getPosition(), Vec2(100, 725));
    std::vector<int> tags;
    for (auto* b : p->getFannedButtons())
        tags.push_back(b->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1001, 1002, 1003, 1004}));
    for (auto* b : p->getFannedButtons())
        EXPECT_EQ(b->getPosition(), Vec2(970, 725));
    EXPECT_TRUE(m_log.empty() || std::none_of(m_log.begin(), m_log.end(), [](const std::string& l) {
                    return l.find("settingmainpanel") != std::string::npos;
                }));

    press(p, SettingBar::kSettingsTag);
    runUntil(Director::getInstance()->getTotalTime() + 2.1);
    float x = 100;
    for (auto* b : p->getFannedButtons()) {
        // Neighbours overlap by 5 points here, a step of 79: from 100 the centres go to 21, -58,
        // -137 and -216. Negative values are fine because they are in the panel's own coordinates.
        x -= 84 - 5;
        EXPECT_NEAR(b->getPositionX(), x, 1e-3);
    }
    // Folding back gathers them at (970, 720).
    press(p, SettingBar::kSettingsTag);
    runUntil(Director::getInstance()->getTotalTime() + 1.1);
    for (auto* b : p->getFannedButtons())
        EXPECT_EQ(b->getPosition(), Vec2(970, 720));

    // The bar was folded just above, so this press opens it again and the back button becomes
    // enabled.
    openBar(p);
    clearTrace();
    const double t = Director::getInstance()->getTotalTime();
    press(p, SettingBar::kBackTag);
    // Pressing back disables the whole row at once, before the scene changes.
    EXPECT_TRUE(allFanned(p, false));
    EXPECT_EQ(played("Other button.mp3").size(), 1u);
    // The change is delayed: the picker is not yet running 0.45 seconds after the press, but is by
    // 2.05.
    runUntil(t + 0.45);
    EXPECT_NE(runningName(), "Level_Screen");
    runUntil(t + 0.5 + 1.5 + 0.05);
    EXPECT_EQ(runningName(), "Level_Screen");
}

TEST_F(Panels, WhileTheLanguageChooserIsOpenTheBarIgnoresPresses) {
    auto* p = host<settingmainpanel>();
    // Setting the global by hand stands for an open chooser, so none has to be created.
    isMultiLanguagePopupOpen = true;
    press(p, SettingBar::kSettingsTag);
    EXPECT_FALSE(p->isOpen());
    EXPECT_TRUE(played("Other button.mp3").empty());
    isMultiLanguagePopupOpen = false;
    // The same press works once the flag is cleared, which shows that the flag alone held back the
    // first one.
    press(p, SettingBar::kSettingsTag);
    EXPECT_TRUE(p->isOpen());
}

TEST_F(Panels, HideAndShowActOnEveryButton) {
    auto* p = host<SettingPanel>();
    // The bar is still folded, so hiding and showing are checked apart from opening and enabling.
    p->HideSettingPanel();
    EXPECT_FALSE(p->areControlsShown());
    for (auto* b : p->getFannedButtons())
        EXPECT_FALSE(b->isVisible());
    p->ShowSettingPanel();
    EXPECT_TRUE(p->areControlsShown());
    for (auto* b : p->getFannedButtons())
        EXPECT_TRUE(b->isVisible());
}

} // namespace
