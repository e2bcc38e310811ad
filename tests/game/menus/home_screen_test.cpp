// The home screen on the virtual clock: its timeline, the title by language, the buttons and the back key.
#include "menu_fixture.h"

#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "panels/settingmainpanel.h"

#include "LanguageCodes.h"

#include "engine/skeleton_animation.h"

using namespace engine;
using namespace menu_test;

namespace {
class HomeScreen : public MenuTest {};

// Gives an empty path for a null node, a node that is no sprite or a sprite without texture, so a
// failed comparison is reported instead of crashing the test.
std::string textureOf(Node* n) {
    auto* s = dynamic_cast<Sprite*>(n);
    return s && s->getTexture() ? s->getTexture()->getPath() : "";
}
// The length check must come first: the sizes are unsigned, so with a shorter text the subtraction
// would wrap to a huge offset and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST_F(HomeScreen, TimelineOfMenusTouchAndTheSpokenName) {
    Main_Screen* home = open<Main_Screen>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(isMainScreen);
    EXPECT_FALSE(home->isTouchEnabled());
    EXPECT_FALSE(home->isKeypadEnabled());
    EXPECT_EQ(AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f) << "music on at entry";

    // Checking one frame before and then at the moment itself pins the time to a single frame. The
    // menus come at 1.5 s, the layer's touch and keys only at 3 s.
    runUntil(1.5 - testing_support::kFrame); // the frame before
    EXPECT_FALSE(home->getMenu(Main_Screen::kPlayTag)->isEnabled());
    runUntil(1.5);
    for (int tag : {101, 102, 103, 104})
        EXPECT_TRUE(home->getMenu(tag)->isEnabled()) << tag;
    runUntil(3.0 - testing_support::kFrame);
    EXPECT_FALSE(home->isTouchEnabled());
    runUntil(3.0);
    EXPECT_TRUE(home->isTouchEnabled());
    EXPECT_TRUE(home->isKeypadEnabled());

    runUntil(6.0);
    auto name = played("tumblewick.mp3");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_NEAR(name[0].t, 0.5, 0.02);
    bool stopped = false;
    // Matched by the id of the spoken name, because other effects may stop in the same stretch of
    // time. Started at 0.5 s, it has to end at 5.5 s.
    for (const auto& e : effects("stop"))
        if (e.id == name[0].id) {
            EXPECT_NEAR(e.t, 5.5, 0.02) << "cut 5 s after it started";
            stopped = true;
        }
    EXPECT_TRUE(stopped);
    // The language button has jumped in; the two toggles stay out of reach.
    EXPECT_EQ(home->getMenu(Main_Screen::kLanguageTag)->getPosition(), Vec2(960, 170));
    // Both toggles lie outside the 1024 wide design area, one at x = 1500 to the right and one at
    // x = -330 to the left.
    EXPECT_EQ(home->getMenu(Main_Screen::kEffectsTag)->getPosition(), Vec2(1500, 85));
    EXPECT_EQ(home->getMenu(Main_Screen::kMusicTag)->getPosition(), Vec2(-330, 68));
}

TEST_F(HomeScreen, TitleByLanguage) {
    // Languages with a picture of their own list its file name; the others get a title put
    // together from labels and list the text of its first line.
    struct Case {
        const char* deviceCode;
        int language;
        const char* image; // "" for the composed title
        const char* logLine;
        const char* firstLine;
    };
    const Case cases[] = {
        {"en", 13, "Main_title.png", nullptr, nullptr},
        {"de", 10, "German.png", "2", nullptr},
        {"ar", 2, "Arabic.png", "8", nullptr},
        {"ad", 0, "", nullptr, "TRENCACLOSQUES"}, // Andorra's row speaks Catalan
        {"af", 1, "", nullptr, "LEGKAART"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Device::setLanguageCode(c.deviceCode);
        LanguageID = c.language;
        // The log is counted per language, so lines from the previous pass must go first.
        m_log.clear();
        // The title is complete after create(), so the screen need not run and many languages fit
        // in one test.
        auto home = Main_Screen::create();
        ASSERT_NE(home, nullptr);
        const auto& labels = home->getTitleLabels();
        if (*c.image) {
            EXPECT_TRUE(endsWith(textureOf(home->getTitle()), c.image)) << textureOf(home->getTitle());
            for (Label* l : labels)
                EXPECT_EQ(l, nullptr);
            EXPECT_EQ(home->getTitle()->getPosition(), Vec2(512, 384));
        } else {
            EXPECT_TRUE(endsWith(textureOf(home->getTitle()), "Main_box.png"));
            EXPECT_EQ(home->getTitle()->getPosition(), Vec2(512, 410));
            ASSERT_NE(labels[0], nullptr);
            EXPECT_EQ(labels[0]->getString(), c.firstLine);
            // The first line exists twice, as labels 0 and 1 with the same text; a change of
            // wording has to reach both.
            EXPECT_EQ(labels[1]->getString(), c.firstLine);
            EXPECT_EQ(labels[4]->getString(), "ZIVOZO ZIZ OVAR");
            EXPECT_FLOAT_EQ(labels[0]->getRotation(), -10.f);
            EXPECT_FLOAT_EQ(labels[5]->getRotation(), -5.f);
            // Long words have to fit the box in every composed title; the extra 1 allows for
            // rounding in the text measurement.
            for (Label* l : labels)
                EXPECT_LE(l->getRenderedTextSize().width, 530.f + 1.f) << l->getString();
        }
        // Each digit is counted, not just the expected one: "de" must log "2" once and no other
        // digit, and "en" none at all.
        for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
            EXPECT_EQ(logged(digit), c.logLine && std::string(c.logLine) == digit ? 1 : 0) << digit;
        // The children peek out from behind the title.
        ASSERT_NE(home->getGirl(), nullptr);
        // As a child of the title with a negative order she is drawn before it, and so behind it,
        // and she moves along with it. The negative x scale mirrors her.
        EXPECT_EQ(home->getGirl()->getParent(), home->getTitle());
        EXPECT_EQ(home->getGirl()->getLocalZOrder(), -1);
        EXPECT_FLOAT_EQ(home->getGirl()->getScaleX(), -0.8f);
    }
}

// Builds the title of every language in the table and asks the labels how they were really drawn;
// comparing strings would not notice a sign that lost its letter.
TEST_F(HomeScreen, ComposedTitlesKeepEveryVowelSignOnItsLetter) {
    // A vowel sign drawn in another face than its consonant stands on a dotted circle ("ப◌ுதிர்").
    for (int id = 0; id < kLanguageCount; ++id) {
        const std::string code = LanguageCodeForNumber(id);
        SCOPED_TRACE(code);
        Device::setLanguageCode(code);
        LanguageID = id;
        auto home = Main_Screen::create();
        ASSERT_NE(home, nullptr);
        for (Label* l : home->getTitleLabels()) {
            // Picture titles leave the label slots null, so they are skipped rather than tested.
            if (!l) continue; // an image title
            EXPECT_EQ(l->getDottedCircleCount(), 0) << l->getString();
            EXPECT_EQ(l->getMissingGlyphCount(), 0) << l->getString();
        }
    }
}

// Both characters begin with "idle" on track 1 and the batch is appended behind it, so at 2 s the
// first entry of the batch, "Left_side", must be running.
TEST_F(HomeScreen, CharactersQueueTheirBatchEveryTwelveSeconds) {
    Main_Screen* home = open<Main_Screen>();
    SkeletonAnimation* girl = home->getGirl();
    ASSERT_TRUE(girl->isLoaded());
    ASSERT_NE(girl->getCurrent(1), nullptr);
    EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "idle");
    runUntil(2.0);
    EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "Left_side")
        << "the batch follows the first idle cycle";
    EXPECT_EQ(home->getBoy()->getCurrent(1)->getAnimationName(), "Left_side");
}

TEST_F(HomeScreen, TheCharactersQueueStaysBoundedOnALongStay) {
    Main_Screen* home = open<Main_Screen>();
    // Counts the entries waiting behind the current one, which itself is not counted; an empty
    // track gives 0.
    auto queued = [](SkeletonAnimation* who) {
        int n = 0;
        for (TrackEntry* e = who->getCurrent(1); e && e->getNext(); e = e->getNext())
            ++n;
        return n;
    };
    // 600 / 12 = 50 appends of 28 entries would bring 1400 in all. The limit of 2 * 28 = 56
    // catches a queue that takes in more than it plays.
    runUntil(600.0, 0.1f); // ten minutes: fifty appends at 12 s
    for (SkeletonAnimation* who : {home->getGirl(), home->getBoy()}) {
        ASSERT_NE(who->getCurrent(1), nullptr);
        EXPECT_GT(queued(who), 0) << "a batch is always waiting";
        EXPECT_LE(queued(who), 2 * 28) << "at most two batches wait";
    }
}

TEST_F(HomeScreen, SecondPlayPressDoesNothingAndTheSceneChangesOnce) {
    Main_Screen* home = open<Main_Screen>();
    // Just after the menus come on at 1.5 s and well before the layer's own touch at 3 s: the play
    // button does not wait for the latter.
    runUntil(1.6);
    tap({530, 90});
    // The press gives the item another tag, which is how a second press can be told from the
    // first.
    MenuItem* play = home->getItem(Main_Screen::kPlayPressedTag);
    ASSERT_NE(play, nullptr) << "the play button is marked as pressed";
    EXPECT_EQ(played("particle 1.mp3").size(), 1u);
    tap({530, 90});
    EXPECT_EQ(played("particle 1.mp3").size(), 1u);
    ASSERT_NE(waitFor<Level_Screen>(), nullptr);
    // Leaves time for a second scene change to appear in the trace before the list is compared.
    wait(1.0);
    EXPECT_EQ(screens(), (std::vector<std::string>{"Main_Screen", "Level_Screen"}));
    // The iris went through the round fade of 1 s, entered 0.5 s after the press.
    int fades = 0;
    for (const auto& e : Trace::events())
        if (e.value("kind", "") == "scene" && e.value("name", "") == "CCTransitionRoundFade") {
            ++fades;
            EXPECT_NEAR(e.value("t", 0.0), 1.6 + 0.5, 0.05);
        }
    EXPECT_EQ(fades, 1);
}

TEST_F(HomeScreen, TitleTapSquashesAndBlocksTheBackKey) {
    Main_Screen* home = open<Main_Screen>();
    runUntil(3.1);
    tap({512, 420});
    // The first of the two is the one spoken at entry; the tap adds the second.
    EXPECT_EQ(played("tumblewick.mp3").size(), 2u);
    EXPECT_FALSE(home->isTouchEnabled());
    clearTrace();
    back();
    EXPECT_EQ(logged("Back Key Click"), 0) << "the back key waits as long as touch is off";
    // After the squash the title must be back at its full size, otherwise repeated taps would
    // leave it deformed.
    wait(1.1);
    EXPECT_FLOAT_EQ(home->getTitle()->getScaleX(), 1.f);
    wait(2.0);
    // With touch on again the same key now works: it writes both log lines and asks the host for
    // its instance.
    back();
    EXPECT_EQ(logged("Open Web View......"), 1);
    EXPECT_EQ(logged("Back Key Click"), 1);
    bool asked = false;
    for (const auto& e : Trace::events())
        if (e.value("kind", "") == "host" && e.value("method", "") == "getInstance") asked = true;
    EXPECT_TRUE(asked);
}

TEST_F(HomeScreen, LanguageButtonOpensTheChooserWhichBlocksEverythingUntilTheBackKeyClosesIt) {
    Main_Screen* home = open<Main_Screen>();
    runUntil(3.1);
    tap({960, 170});
    Node* chooser = home->getChildByTag(Main_Screen::kLanguageChooserTag);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getLocalZOrder(), 10000);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    wait(2.1);
    tap({530, 90});
    // A press would have changed the item's tag, so finding it under the old one shows that the
    // tap had no effect.
    EXPECT_NE(home->getItem(Main_Screen::kPlayTag), nullptr) << "play does nothing under the chooser";
    back();
    // With the chooser open, the back key closes only that. The same key without it would go on to
    // the web view, which the last line rules out.
    EXPECT_EQ(home->getChildByTag(Main_Screen::kLanguageChooserTag), nullptr);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(logged("Back Key Click"), 1);
    EXPECT_EQ(logged("Open Web View......"), 0);
}

// After the play press the screen is leaving: for the 0.5 s before the picker is built neither the
// language button nor the settings bar answers.
TEST_F(HomeScreen, NothingAnswersAfterPlay) {
    Main_Screen* home = open<Main_Screen>();
    runUntil(3.1);
    auto* panel = dynamic_cast<settingmainpanel*>(setting_main_obj);
    ASSERT_NE(panel, nullptr);
    MenuItemImage* settings = panel->getButton(SettingBar::kSettingsTag);
    // The button's position is relative to its parent, while a tap needs the place on the screen.
    const Vec2 settingsAt = settings->getParent()->convertToWorldSpace(settings->getPosition());
    tap({530, 90});
    // Still inside the 0.5 s between the press and the change, with the old screen visible.
    wait(0.2);
    clearTrace();
    tap(settingsAt);
    EXPECT_FALSE(panel->isOpen()) << "the settings bar stays folded";
    tap({960, 170});
    EXPECT_EQ(home->getChildByTag(Main_Screen::kLanguageChooserTag), nullptr)
        << "no chooser on a leaving screen";
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_TRUE(effects("play").empty()) << "no click either";
    ASSERT_NE(waitFor<Level_Screen>(), nullptr);
    wait(1.0);
    // The trace was cleared after the home screen had opened, so only the picker may be listed.
    EXPECT_EQ(screens(), (std::vector<std::string>{"Level_Screen"}));
}
