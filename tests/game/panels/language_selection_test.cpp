// The language chooser: the popup and its list, a pick, the close button and the hosts' back key.
#include "play_fixture.h"

#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "panels/LanguageSelection.h"

#include "AppDelegate.h"

#include "engine/director.h"
#include "engine/label.h"

#include <fstream>

using namespace engine;
using namespace play_test;

namespace {

// Opens the chooser over a plain host layer and checks it from outside: calls to the host from the
// trace, clicks from the log, and the globals and stored settings it leaves behind.
class Chooser : public PlayTest {
protected:
    // A chooser opened over a running host layer the way the home screen and the picker open it.
    LanguageSelection* open(bool fromHome = true) {
        // The host layer owns the chooser once it is added, so the raw pointer returned is good
        // only until a pick or a close removes the popup.
        Layer* layer = runLayerScene();
        // Set before the chooser exists, so both its opening and its closing see which screen it
        // belongs to.
        isMainScreen = fromHome;
        auto chooser = LanguageSelection::create();
        // The global `language` is set here by the opener, not by the chooser; closing must set it
        // back to null, which the tests check.
        language = layer->addChild(chooser, LanguageSelection::kHostZ, LanguageSelection::kHostTag);
        return chooser.get();
    }
    // Counts the trace's host events for one method. `arg` is searched for as plain text in the
    // dumped arguments, so "21" would also match "210"; an empty `arg` counts every call of the
    // method.
    static int hostCalls(const std::string& method, const std::string& arg = "") {
        int n = 0;
        for (const auto& e : Trace::events()) {
            if (e.value("kind", "") != "host" || e.value("method", "") != method) continue;
            if (!arg.empty() && e["args"].dump().find(arg) == std::string::npos) continue;
            ++n;
        }
        return n;
    }
    // Scrolls row `i` to the window's middle and taps it.
    void pick(LanguageSelection* c, int i) {
        VEScrollView* v = c->getScrollView();
        Node* row = c->getRow(i);
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // to its own checks.
        ASSERT_NE(row, nullptr);
        // The offset cancels the row's own y: a row at y 1200 needs an offset of -1200. One frame
        // runs with the new offset before the tap comes.
        v->setContentOffset({0, -row->getPositionY()});
        step();
        tap({512, 420});
    }
};

TEST_F(Chooser, ThePopupHoldsFiftyFiveRowsInA600By568List) {
    LanguageSelection* c = open();
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    EXPECT_EQ(hostCalls("mainScreenFalse"), 1);
    EXPECT_EQ(hostCalls("hideMore"), 1);
    VEScrollView* v = c->getScrollView();
    EXPECT_EQ(v->getViewSize(), Size(600, 568));
    EXPECT_EQ(v->getPosition(), Vec2(512, 384));
    EXPECT_EQ(v->getLocalZOrder(), 20);
    ASSERT_EQ(v->getAllCells().size(), 55u);
    // 55 rows of 80 make 4400 units, while the window of 568 shows about seven rows at a time.
    EXPECT_EQ(v->getScrollContentSize().height, 55 * 80);
    EXPECT_EQ(c->getCloseMenu()->getPosition(), Vec2(850, 680));
    EXPECT_EQ(c->getCloseItem()->getTag(), 1001);
    EXPECT_EQ(c->getBackground()->getTag(), 1000);

    // Row 21: Hindi, its flag, code and name in Devanagari.
    Node* row = c->getRow(21);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getColor(), (Color3B{27, 181, 247}));
    ASSERT_EQ(row->getChildrenCount(), 3u);
    auto* name = dynamic_cast<Label*>(row->getChildren()[2]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "हिन्दी");
    // A count of 0 means that the font found a shape for each character; the string alone would
    // match even if it drew as empty boxes.
    EXPECT_EQ(name->getMissingGlyphCount(), 0);
    EXPECT_FLOAT_EQ(name->getPositionX(), 560 / 1.8f);
}

TEST_F(Chooser, InAPortraitWindowTheListIs600By524) {
    // Must come before open(): the popup takes its sizes and the place of its close button from
    // the frame when it is built.
    Director::getInstance()->setFrameSize({768, 1024});
    LanguageSelection* c = open();
    EXPECT_EQ(c->getScrollView()->getViewSize(), Size(600, 524));
    EXPECT_EQ(c->getCloseMenu()->getPosition(), Vec2(700, 800));
}

TEST_F(Chooser, APickStoresTheChoiceAndOpensANewHomeScreenInThatLanguage) {
    for (bool fromHome : {true, false}) {
        SCOPED_TRACE(fromHome ? "from the home screen" : "from the picker");
        // The first round ends on a new home screen with language 21 stored. The director, the
        // flag and LanguageID are put back so that the second round can't pass on what the first
        // one left.
        Director::reset();
        UserDefault::getInstance()->setBoolForKey(StoreKey::IsLocalAppLanguage, false);
        LanguageID = 13;
        LanguageSelection* c = open(fromHome);
        // Drops the host calls made while the popup opened, so the counts below belong to the pick
        // alone.
        clearTrace();
        pick(c, 21);
        EXPECT_EQ(LanguageID, 21);
        EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(StoreKey::IsLocalAppLanguage));
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(StoreKey::MyMultiLanguageID), 21);
        EXPECT_EQ(hostCalls("showMore"), 1);
        EXPECT_EQ(hostCalls("call_multilang", "21"), 1);
        EXPECT_EQ(played("Other button.mp3").size(), 1u);
        // A second tap on its way changes nothing.
        tap({512, 300});
        // The tap hit a different height of the list than the pick did; a second choice would have
        // changed the number.
        EXPECT_EQ(LanguageID, 21);
        runUntil(Director::getInstance()->getTotalTime() + 0.15);
        EXPECT_EQ(runningName(), "Main_Screen");
        // The new home screen is in Hindi: its title is the Hindi picture.
        auto* home = dynamic_cast<Main_Screen*>(Director::getInstance()->getRunningScene()->getMainLayer());
        ASSERT_NE(home, nullptr);
        auto* title = dynamic_cast<Sprite*>(home->getTitle());
        ASSERT_NE(title, nullptr);
        // The cache hands out one texture per file, so equal pointers mean that the title was made
        // from this very picture.
        EXPECT_EQ(title->getTexture(), TextureCache::getInstance()->addImage("Hindi.png"));
        EXPECT_FALSE(isMultiLanguagePopupOpen);
        EXPECT_EQ(language, nullptr);
        // The stored choice wins over the device language from now on.
        LanguageID = 13;
        (void)OrbMultiLanguageString("start");
        // The string lookup is called for its side effect: it reads the stored choice again and
        // turns the 13 set above back into 21.
        EXPECT_EQ(LanguageID, 21);
    }
}

// A tap picks a row only where the child sees it: inside the list's window, over the row's whole visible
// height; the popup's frame above the window and the strip below it pick nothing.
TEST_F(Chooser, OnlyARowSeenInsideTheWindowAnswers) {
    // One tap at x 512 and the given height, and whether a row should answer there. Heights 101
    // and 667 lie one unit inside the window's edges.
    struct Case {
        const char* where;
        float y;
        bool picks;
    };
    // The window spans y 100 to 668 around the list's centre at 384.
    for (const Case& k :
         {Case{"the frame above the window", 700, false}, Case{"the lowest row seen", 130, true},
          Case{"the window's bottom edge", 101, true}, Case{"the window's top edge", 667, true},
          Case{"the frame below the window", 80, false}}) {
        SCOPED_TRACE(k.where);
        Director::reset();
        LanguageID = 13;
        LanguageSelection* c = open();
        VEScrollView* v = c->getScrollView();
        // 345 is four rows of 80 and 25 more, so the rows don't line up with the window and its
        // edges cut through them.
        v->setContentOffset({0, 345});
        step();
        int under = -1; // the row drawn under the point, clipped or not
        // A row's bounding box is in its parent's space, so the parent's world transform is what
        // brings it to the coordinates of the tap.
        Node* column = v->getAllCells().front()->getParent();
        for (int i = 0; i < 55; ++i)
            if (column->getNodeToWorldTransform()
                    .applyToRect(c->getRow(i)->getBoundingBox())
                    .containsPoint({512, k.y}))
                under = i;
        // For the taps outside the window this proves that a clipped row really lies there;
        // otherwise the silence would only show an empty spot.
        ASSERT_NE(under, -1) << "every case lies over some row of the list";
        // Cleared right before the tap, so the search below sees only lines this tap caused.
        m_log.clear();
        tap({512, k.y});
        if (k.picks) {
            EXPECT_EQ(LanguageID, under);
        } else {
            EXPECT_EQ(LanguageID, 13);
            EXPECT_TRUE(isMultiLanguagePopupOpen);
            // An unchanged LanguageID isn't enough: the tap must not have been handed to a node as
            // a click at all.
            for (const auto& line : m_log)
                EXPECT_EQ(line.find("click node"), std::string::npos) << line;
        }
    }
}

TEST_F(Chooser, ThePickOutlivesTheProcess) {
    LanguageSelection* c = open(true);
    pick(c, 21);
    // The pick finishes and its new home screen opens before the first process is taken to end.
    runUntil(Director::getInstance()->getTotalTime() + 0.15);
    // A new process: nothing in memory, the same data folder, a device set to German.
    Director::reset();
    // Dropping the instance forgets the values held in memory, so the next one has to read them
    // from the data folder. The device is German, so 21 can come only from there.
    UserDefault::destroyInstance();
    ResetGameState();
    Device::setLanguageCode("de");
    clearTrace();
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(LanguageID, 21);
    EXPECT_EQ(hostCalls("call_multilang", "21"), 1);
}

TEST_F(Chooser, EveryNameDrawsInItsOwnScript) {
    LanguageSelection* c = open();
    // The flag is no Label and is skipped by the cast; the code and the name are both checked.
    for (int i = 0; i < LanguageSelection::kLanguageCount; ++i)
        for (Node* child : c->getRow(i)->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) {
                EXPECT_FALSE(label->getString().empty()) << i;
                EXPECT_EQ(label->getMissingGlyphCount(), 0) << i << " " << label->getString();
            }
}

TEST_F(Chooser, AShortNameTableStillGivesFiftyFiveRows) {
    // A maker's pack whose table lost most of its entries.
    const auto dir = m_world.dir() / "pack";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "LanguageName.plist")
        << "<?xml version=\"1.0\"?><plist "
           "version=\"1.0\"><dict><key>Name</key><array><string>Andorra</string>"
           "</array></dict></plist>";
    // The earlier folder wins, so the short table hides the full one while the flags and the rest
    // still come from the normal assets.
    FileUtils::getInstance()->setSearchPaths({dir.string(), JIGSAW_ASSET_DIR});
    LanguageSelection* c = open();
    EXPECT_EQ(c->getScrollView()->getAllCells().size(), 55u);
    // One line for the whole table, not one for each of the 54 rows without a name.
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const std::string& l) {
                                return l.find("LanguageName.plist lacks") != std::string::npos;
                            }),
              1);
    auto* first = dynamic_cast<Label*>(c->getRow(0)->getChildren()[2]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getString(), "Andorra");
}

TEST_F(Chooser, CloseLeavesTheLanguageAsItWas) {
    LanguageID = 13;
    LanguageSelection* c = open(true);
    clearTrace();
    tap(c->getCloseMenu()->getPosition());
    EXPECT_EQ(LanguageID, 13);
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey(StoreKey::IsLocalAppLanguage));
    // The default of -1 tells "never stored" apart from any language number, 0 included.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(StoreKey::MyMultiLanguageID, -1), -1);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(language, nullptr);
    EXPECT_EQ(hostCalls("showMore"), 1);
    EXPECT_EQ(hostCalls("mainScreenTrue"), 1);
    EXPECT_EQ(played("Other button.mp3").size(), 1u);
    // The host layer still runs: closing, unlike a pick, changes no scene.
    EXPECT_EQ(runningName(), "Layer");
}

TEST_F(Chooser, ClosedFromThePickerTheHomePopupStaysAway) {
    LanguageSelection* c = open(false);
    clearTrace();
    c->CloseAction();
    // The host hears mainScreenTrue only when the home screen lies underneath; showMore is sent in
    // both cases.
    EXPECT_EQ(hostCalls("mainScreenTrue"), 0);
    EXPECT_EQ(hostCalls("showMore"), 1);
}

TEST_F(Chooser, TheHostsBackKeyClosesIt) {
    for (bool fromHome : {true, false}) {
        Director::reset();
        LanguageSelection* c = open(fromHome);
        clearTrace();
        c->Back_Key_Close();
        EXPECT_FALSE(isMultiLanguagePopupOpen);
        EXPECT_EQ(language, nullptr);
        EXPECT_EQ(hostCalls("mainScreenTrue"), fromHome ? 1 : 0);
        EXPECT_EQ(hostCalls("showMore"), 1);
        // The back key closes without a sound, while the close button plays this one once.
        EXPECT_EQ(played("Other button.mp3").size(), 0u);
    }
}

} // namespace
