// Launch: device classes, the design resolution, the start settings, the language, the splash, and the
// background and foreground.
#include "launch_fixture.h"

#include "AppDelegate.h"
#include "LanguageCodes.h"
#include "MultiLanguage.h"
#include "menus/SplashActivity.h"

#include "engine/plist.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

using namespace engine;
using testing_support::kFrame;

namespace {

// Builds the readable part of a parameterized test name: 480 and 320 give "480x320". GoogleTest
// accepts only letters, digits and underscores there, so the sides are cut to whole numbers, which
// keeps a decimal point out.
std::string sizeName(float w, float h) {
    return std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
}

// Width and height are in screen order, so a size and its turned twin are separate rows with
// answers of their own.
struct ScreenCase {
    float w, h;
    bool classicPhone;
};

// Carries only the parameter. The classification is a static function of the two sides, so no
// launch, director or store has to be set up for it.
class DeviceClassTest : public ::testing::TestWithParam<ScreenCase> {};

// The rows pin the edges of the rule: 480 x 320 counts and 481 x 320 does not, 320 x 567 counts
// and 320 x 568 does not, 1000 x 1000 counts and 1001 x 1001 does not. Change a limit in the
// classifier and one of these neighbours fails.
TEST_P(DeviceClassTest, ClassifiesScreenSizes) {
    const auto& c = GetParam();
    EXPECT_EQ(AppDelegate::IsClassicPhoneScreen(c.w, c.h), c.classicPhone) << c.w << " x " << c.h;
}

// The generator at the end names each test after its size, so a failure shows the screen at once.
// GoogleTest rejects duplicate names within a suite, so a size may be listed only once.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DeviceClassTest,
    ::testing::Values(
        // Landscape: only the two classic phone sizes.
        ScreenCase{480, 320, true}, ScreenCase{960, 640, true}, ScreenCase{1136, 640, false},
        ScreenCase{1280, 800, false}, ScreenCase{1024, 768, false}, ScreenCase{2048, 1536, false},
        ScreenCase{481, 320, false},
        // Portrait: the classic phones, then wide phones and tablets kept out.
        ScreenCase{320, 480, true}, ScreenCase{640, 960, true}, ScreenCase{320, 568, false},
        ScreenCase{640, 1136, false}, ScreenCase{750, 1334, false}, ScreenCase{1242, 2208, false},
        ScreenCase{1536, 2048, false}, ScreenCase{768, 1024, false}, ScreenCase{1001, 1001, false},
        // Anything else with both sides at most 1000, squares included.
        ScreenCase{600, 800, true}, ScreenCase{800, 800, true}, ScreenCase{1000, 1000, true},
        ScreenCase{320, 567, true}),
    [](const auto& info) { return sizeName(info.param.w, info.param.h); });

// One launch on one screen: the frame size going in, then the phone flag and the button scale
// expected afterwards. In the rows below 0.95 goes with the flag set and 0.8 with it clear.
struct LaunchCase {
    float w, h;
    bool isIphone;
    float btnScale;
};

// The parameter comes through WithParamInterface because LaunchTest already is a GoogleTest
// fixture; TestWithParam would bring in a second Test base and make the class ambiguous.
class LaunchSizeTest : public LaunchTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchSizeTest, SetsDeviceFlagsAndFixesTheDesignResolution) {
    const auto& c = GetParam();
    // The frame size has to be in place before the launch, which derives the flags, the button
    // scale and the stretch factors from it.
    Director::getInstance()->setFrameSize({c.w, c.h});
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(isIphone, c.isIphone);
    // Expected on every row, tablets and the small phones included, so this flag does not tell the
    // listed screens apart; isIphone does.
    EXPECT_TRUE(isIphone5);
    EXPECT_FLOAT_EQ(Btn_Scale, c.btnScale);
    // The window size stays the same for every screen. Layout code can therefore use fixed
    // coordinates up to 1024 x 768, and only the scale factors below change with the device.
    Size win = Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(win.width, 1024.f);
    EXPECT_FLOAT_EQ(win.height, 768.f);
    // Exact fit: stretched in both directions, no borders.
    EXPECT_FLOAT_EQ(Director::getInstance()->getScaleX(), c.w / 1024.f);
    // The two factors are independent: 480 x 320 gives 480 / 1024 = 0.469 across and 320 / 768 =
    // 0.417 down, so pictures lose their proportions on such a screen.
    EXPECT_FLOAT_EQ(Director::getInstance()->getScaleY(), c.h / 768.f);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LaunchSizeTest,
    ::testing::Values(LaunchCase{480, 320, true, 0.95f}, LaunchCase{960, 640, true, 0.95f},
                      LaunchCase{1280, 800, false, 0.8f}, LaunchCase{1136, 640, false, 0.8f},
                      LaunchCase{320, 480, true, 0.95f}, LaunchCase{1536, 2048, false, 0.8f}),
    [](const auto& info) { return sizeName(info.param.w, info.param.h); });

// The lookup is exact. An unknown or empty code, capitals and a code with a region all end at 13,
// the number of "en"; cleaning up what the host sends is left to Device::setLanguageCode.
TEST(LanguageCodes, MapsCodesToLanguageNumbers) {
    const std::pair<const char*, int> cases[] = {
        {"ad", 0},  {"de", 10}, {"en", 13}, {"hr", 22},    {"lv", 31}, {"th", 49}, {"zh", 54},
        {"xx", 13}, {"", 13},   {"DE", 13}, {"de_DE", 13}, {"pt", 38}, {"no", 35},
    };
    for (auto [code, id] : cases)
        EXPECT_EQ(LanguageNumberForCode(code), id) << code;
    // Going from number to code and back must return the same number. Two rows sharing a code
    // would break this for one of them, so the loop also proves that the codes are distinct.
    for (int id = 0; id < kLanguageCount; ++id)
        EXPECT_EQ(LanguageNumberForCode(LanguageCodeForNumber(id)), id);
    // A number outside the table gives an empty code, so a caller can tell it from a real
    // language.
    EXPECT_EQ(LanguageCodeForNumber(55), "");
    EXPECT_EQ(LanguageCodeForNumber(-1), "");
}

// The setter trims blanks, lowers the case, cuts the region after "-" or "_" and replaces the old
// codes "iw" and "in" by "he" and "id". It does not check that the language exists: "xx" and even
// "12" pass through, and the number lookup deals with them later.
TEST(DeviceLanguage, KeepsTheLanguagePartOfWhatTheHostSends) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"}, {"DE", "de"}, {"en-US", "en"}, {"pt_BR", "pt"}, {" hr\n", "hr"},
        {"iw", "he"}, {"in", "id"}, {"xx", "xx"},    {"C", "c"},      {"12", "12"},
    };
    for (auto [sent, code] : cases) {
        Device::setLanguageCode(sent);
        EXPECT_EQ(Device::getLanguageCode(), code) << '"' << sent << '"';
    }
    // Both steps together: "en-GB" becomes "en" and then 13, "iw" becomes "he" and then 20.
    // Without the replacement of the old code, "iw" would have to be in the number table itself.
    Device::setLanguageCode("en-GB");
    EXPECT_EQ(DeviceLanguageNumber(), 13);
    Device::setLanguageCode("iw");
    EXPECT_EQ(DeviceLanguageNumber(), 20);
    // The device code is static state that outlives this test, so it is cleared for the tests that
    // follow.
    Device::setLanguageCode("");
}

// Here the language ends at "_", "." or "@". Unlike the setter above, this function refuses what
// is no language: "C", "POSIX" and a part with a digit give an empty result, where the setter
// would keep "c".
TEST(DeviceLanguage, ReadsTheLanguagePartOfALocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"pt_BR", "pt"}, {"sr@latin", "sr"}, {"fr", "fr"},  {"EN_US", "en"}, {"C", ""},
        {"C.UTF-8", ""},       {"POSIX", ""},   {"", ""},           {"1x_YY", ""},
    };
    for (auto [locale, lang] : cases)
        EXPECT_EQ(Device::languageFromLocale(locale), lang) << locale;
}

TEST_F(LaunchTest, CurrentLanguageFollowsTheDeviceLanguage) {
    AppDelegate app;
    // A single delegate sees every change, so the language has to be worked out at each call and
    // not remembered from the first. Only the first pair spells out its type; the others take it
    // from there.
    for (auto [code, id] : {std::pair{"de", 10}, {"HR", 22}, {"lv", 31}, {"th", 49}, {"xx", 13}}) {
        Device::setLanguageCode(code);
        EXPECT_EQ(app.getCurrentLanguageID(), id) << code;
        EXPECT_EQ(app.getCurrentLanguage(), id) << code;
    }
}

// With nothing stored, the launch itself has to fill the globals: the language from the device,
// the first view, a 2 x 2 grid, and music and effects switched on.
TEST_F(LaunchTest, FreshInstallTakesTheDeviceLanguage) {
    Device::setLanguageCode("de");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(CurrentView, 1);
    EXPECT_EQ(puzzle_2_2_row, 2);
    EXPECT_EQ(puzzle_2_2_column, 2);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(effects, 1);
}

TEST_F(LaunchTest, StoredLanguageWinsOverTheDeviceLanguage) {
    // The number counts only together with this flag. Flushing and then dropping the instance
    // makes the launch read both from the file, as a real second start does.
    store()->setBoolForKey(StoreKey::IsLocalAppLanguage, true);
    store()->setIntegerForKey(StoreKey::MyMultiLanguageID, 22);
    ASSERT_TRUE(store()->flush());
    UserDefault::destroyInstance();
    Device::setLanguageCode("de");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(LanguageID, 22);
    // The host hears of the language first, and gets the number as text: "22", the stored one, not
    // the "10" that the device's "de" would give.
    auto host = events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["method"], "call_multilang");
    EXPECT_EQ(host[0]["args"], nlohmann::json::array({"22"}));
}

// The counterpart of the test before: the same 22 is stored but the flag is not, so "th" decides
// and gives 49.
TEST_F(LaunchTest, StoredLanguageWithoutTheFlagIsIgnored) {
    store()->setIntegerForKey(StoreKey::MyMultiLanguageID, 22);
    Device::setLanguageCode("th");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(LanguageID, 49);
}

// Launch and the translated-string lookup apply one rule: a bad stored number gives the device language
// in both, and captions show Latvian rather than their keys.
TEST_F(LaunchTest, StoredLanguageOutOfRangeFallsBackToTheDevice) {
    // The expected caption is read straight from the table, at index 31 for "lv", so that it does
    // not come from the lookup being tested.
    const std::string latvianHint = (*engine::loadPlistFile("MultiLanguage.plist"))["hint"][31].asString();
    // If the table held the bare key here, a lookup that falls back to the key would pass
    // unnoticed.
    ASSERT_NE(latvianHint, "hint");
    // The values sit just below zero, above the table and at the far end of int, where a careless
    // negation or subtraction would overflow.
    for (int bad : {55, -1, 1000, std::numeric_limits<int>::min()}) {
        store()->setBoolForKey(StoreKey::IsLocalAppLanguage, true);
        store()->setIntegerForKey(StoreKey::MyMultiLanguageID, bad);
        Device::setLanguageCode("lv");
        // Each pass needs its own warning; without clearing, the one from the first pass would
        // satisfy all the later ones.
        Trace::clearEvents();
        AppDelegate app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(LanguageID, 31) << bad;
        bool warned = false;
        for (auto& e : events("log"))
            warned |= e.value("level", "") == "warn";
        EXPECT_TRUE(warned) << bad;
        EXPECT_EQ(store()->getIntegerForKey(StoreKey::MyMultiLanguageID), bad) << "the stored value is kept";
        EXPECT_EQ(OrbMultiLanguageString("hint"), latvianHint) << bad;
        // Checked a second time because the lookup runs between the two checks and reads the same
        // bad stored number; it must not move the global away from 31.
        EXPECT_EQ(LanguageID, 31) << "the lookup keeps the launch's number for " << bad;
        // The next pass launches again in the same process, so the director must not carry this
        // launch's scene over.
        Director::reset();
    }
}

TEST_F(LaunchTest, RewritesScaleRatioAndBannerGravityAtEveryLaunch) {
    // Both values are the opposite of what a launch should leave, so an untouched entry shows up
    // at once. The unrelated key proves that the launch rewrites its own two entries and does not
    // wipe the store.
    store()->setFloatForKey(StoreKey::Scale_Ratio, 0.42f);
    store()->setBoolForKey(StoreKey::Ad_Gravity_Bottom, false);
    store()->setIntegerForKey("Unrelated", 7);
    ASSERT_TRUE(store()->flush());
    UserDefault::destroyInstance();
    {
        // The inner block ends the delegate's life before the store is reopened, so nothing it
        // still holds can take part in the read-back.
        AppDelegate app;
        app.applicationDidFinishLaunching();
    }
    // Read back from the file, as the next run (or the host) would.
    UserDefault::destroyInstance();
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 1.0f);
    EXPECT_TRUE(store()->getBoolForKey(StoreKey::Ad_Gravity_Bottom));
    EXPECT_EQ(store()->getIntegerForKey("Unrelated"), 7);
}

TEST_F(LaunchTest, StartsTheMusicSilent) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // Playing and silent are separate states: the track runs at volume 0, so a later screen only
    // has to raise the volume to make it heard.
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.f);
    auto musicEvents = events("music");
    ASSERT_EQ(musicEvents.size(), 1u);
    EXPECT_EQ(musicEvents[0]["file"], "MAIN SCREEN.mp3");
    EXPECT_EQ(musicEvents[0]["op"], "play");
    // The event carries the volume at the moment of playing. The check of the current volume above
    // would also pass if the track started loud and was lowered right after.
    EXPECT_EQ(musicEvents[0]["volume"], 0.0) << "never audible, not even for a moment";
}

TEST_F(LaunchTest, MakesTheFirstHostCallsInOrder) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto host = events("host");
    ASSERT_EQ(host.size(), 3u);
    EXPECT_EQ(host[0]["method"], "call_multilang");
    // Nothing is stored and this test sets no device language, so 13, the number of "en", goes
    // out.
    EXPECT_EQ(host[0]["args"], nlohmann::json::array({"13"}));
    // The package is a macro joined to the class name by literal concatenation, so it has to stay
    // a plain string literal.
    EXPECT_EQ(host[1]["class"], JIGSAW_HOST_PACKAGE "/AnalyticsHost");
    EXPECT_EQ(host[1]["method"], "setTrackerWithTrackingId");
    EXPECT_EQ(host[1]["args"], nlohmann::json::array({JIGSAW_TRACKING_ID}));
    EXPECT_EQ(host[2]["method"], "hideMore");
    // A call whose target is missing is still recorded, with "found" false, and does not keep the
    // next ones from being made; that is how the order can be tested without a JVM.
    for (auto& h : host)
        EXPECT_FALSE(h["found"].get<bool>()) << "no JVM in this test";
    EXPECT_TRUE(logged("Failed to find static method of setTrackerWithTrackingId"));
}

TEST_F(LaunchTest, SplashLeadsToTheHomeScreenAfterAFifthOfASecond) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    Scene* splashScene = Director::getInstance()->getRunningScene();
    ASSERT_NE(splashScene, nullptr);
    auto* splash = dynamic_cast<SplashActivity*>(splashScene->getMainLayer());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isTouchEnabled());
    EXPECT_FALSE(splash->isKeypadEnabled());
    ASSERT_NE(splash->getSplashPicture(), nullptr);
    // The middle of the 1024 x 768 design area; with scale 1 in both directions the picture is
    // neither enlarged nor squeezed by the splash itself.
    EXPECT_EQ(splash->getSplashPicture()->getPosition(), Vec2(512, 384));
    EXPECT_FLOAT_EQ(splash->getSplashPicture()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(splash->getSplashPicture()->getScaleY(), 1.f);

    // Touches are only recorded.
    Director::getInstance()->injectTouchesBegan({{1, Director::getInstance()->convertToUI({100, 200})}});
    step();
    // The touch was injected in screen coordinates and must come back as the design point 100,
    // 200. The small tolerance covers the rounding of the two conversions.
    EXPECT_NEAR(splash->getTouchPoint().x, 100.f, 1e-3);
    EXPECT_NEAR(splash->getTouchPoint().y, 200.f, 1e-3);

    // Just short of the 0.2 s delay the splash must still be running. The second check allows two
    // frames beyond the delay, because a scene change can only show once a frame has run.
    runUntil(0.19);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getMainLayer()->getClassName(), "SplashActivity");
    runUntil(0.2 + 2 * kFrame);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getMainLayer()->getClassName(), "Main_Screen");
}

TEST_F(LaunchTest, TheHomeScreenShowsThePicturesTheSplashLoadedBehindIt) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    auto* splash = dynamic_cast<SplashActivity*>(Director::getInstance()->getRunningScene()->getMainLayer());
    ASSERT_NE(splash, nullptr);
    step(2); // the splash itself first, then the home screen's pictures behind it
    // Keyed by path, to pair each picture with the home screen's sprite. The counted references
    // also keep the textures alive, so the comparison of addresses below cannot be fooled by freed
    // memory being used again.
    std::map<std::string, RefPtr<Texture2D>> preloaded;
    for (const auto& t : splash->getHomePictures())
        preloaded[t->getPath()] = t;
    // Held by this test past the splash's end, as the splash holds them until the home screen does.
    runUntil(0.2 + 3 * kFrame);
    Layer* home = Director::getInstance()->getRunningScene()->getMainLayer();
    ASSERT_EQ(home->getClassName(), "Main_Screen");
    int shared = 0;
    for (Node* n : home->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getTexture())
            if (auto it = preloaded.find(s->getTexture()->getPath()); it != preloaded.end()) {
                // Equal paths are not enough: a second load of the same file would have the same
                // path but another address.
                EXPECT_EQ(s->getTexture(), it->second.get()) << it->first << " made a second time";
                ++shared;
            }
    // Without this count the test would pass if no path matched, because the check inside the loop
    // would never run. Only direct children of the home layer are looked at.
    EXPECT_EQ(shared, 2) << "the background and the title";
}

// The platform only runs frames while the director's loop runs.
void platformFrames(int n) {
    // Frames that come while the loop is stopped are dropped, not saved up, so a stay in the
    // background moves no timer forward.
    for (int i = 0; i < n; ++i) {
        if (Director::getInstance()->isAnimating()) Director::getInstance()->mainLoop(kFrame);
    }
}

TEST_F(LaunchTest, BackgroundStopsTheLoopAndPausesAudio) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsVolume(1.f);
    // The effect loops, so it cannot end by itself and be mistaken for one that was paused.
    unsigned fx = audio->playEffect("put sound.mp3", true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    ASSERT_TRUE(audio->isEffectPlaying(fx));

    platformFrames(3);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Paused, not stopped: the same id has to play on after the return to the foreground.
    EXPECT_TRUE(audio->isEffectPaused(fx));
    // Far more frames than the splash needs: 3 before the pause and 12 after it are enough to
    // reach the home screen. Still seeing the splash here shows that its delay stood still.
    platformFrames(120);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getMainLayer()->getClassName(), "SplashActivity");

    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isEffectPlaying(fx));
    platformFrames(12);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getMainLayer()->getClassName(), "Main_Screen");
    // No flag or stored setting changes.
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 1.0f);
    EXPECT_EQ(music, 1);
}

} // namespace
