// The animal picker on the virtual clock: pages, the input gates, a choice and the hand-over.
#include "menu_fixture.h"

#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "menus/selectionConfirm.h"

#include "engine/asset_stages.h"

#include <map>

using namespace engine;
using namespace menu_test;

namespace {
class Picker : public MenuTest {};

// Taps on either arrow are valid input on both pages; which one answers depends on the page shown.
const Vec2 kNext{985, 384}, kPrevious{40, 384};
// The same spot holds animal 1 on page 1 and animal 13 on page 2, so Which_Page decides what a tap
// here chooses.
const Vec2 kFirstPlace{193, 588};

// Files that come in stages, as in a browser: the test settles each stage; one not named is ready.
struct StagedFiles {
    // Keyed by stage name, such as "picture_1". The source looks here at each query, so a test can
    // change an entry while the picker is waiting.
    std::map<std::string, AssetStages::State> states;
    // Stage names in the order they were asked for, repeats included.
    std::vector<std::string> requests;
    StagedFiles() {
        // Both callbacks hold `this`, so the object must stay where it was built, and alive, for
        // as long as the source is set.
        AssetStages::setSource({[this](const std::string& stage) {
                                    auto it = states.find(stage);
                                    return it == states.end() ? AssetStages::State::Ready : it->second;
                                },
                                [this](const std::string& stage) { requests.push_back(stage); }});
    }
    // Puts an empty source in place, so nothing calls back into the maps of a destroyed object in
    // a later test.
    ~StagedFiles() { AssetStages::setSource({}); }
};
} // namespace

TEST_F(Picker, EnteringResetsTheGridAndTheConfirmationView) {
    // The starting values all differ from the expected ones; the checks can pass only if entering
    // the picker writes them.
    puzzle_2_2_row = 3;
    puzzle_2_2_column = 3;
    selectionArea = false;
    open<Level_Screen>();
    EXPECT_EQ(puzzle_2_2_row, 2);
    EXPECT_EQ(puzzle_2_2_column, 2);
    EXPECT_TRUE(selectionArea);
    EXPECT_FALSE(isMainScreen);
}

TEST_F(Picker, OpensOnThePageLastShownWithItsArrowActive) {
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // Set before create(), because the layer reads it while it builds its pages. The layer is
        // never run here, so the checks see the state before any action has moved.
        Which_Page = page;
        auto picker = Level_Screen::create();
        Layer* shown = picker->getPage(page);
        // 3 - page is the other page: 1 gives 2 and 2 gives 1.
        Layer* hidden = picker->getPage(3 - page);
        EXPECT_EQ(shown->getPosition(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(shown->getScaleX(), 1.f);
        EXPECT_FLOAT_EQ(hidden->getScaleX(), 0.f);
        // The hidden page waits on its own side: page 2 at +300 while page 1 shows, page 1 at -300
        // while page 2 shows.
        EXPECT_FLOAT_EQ(hidden->getPositionX(), page == 1 ? 300.f : -300.f);
        MenuItem* active = picker->getItem(page == 1 ? Level_Screen::kNextTag : Level_Screen::kPreviousTag);
        MenuItem* dimmed = picker->getItem(page == 1 ? Level_Screen::kPreviousTag : Level_Screen::kNextTag);
        EXPECT_EQ(active->getOpacity(), 255);
        EXPECT_EQ(dimmed->getOpacity(), 150);
        EXPECT_EQ(active->getNumberOfRunningActions(), 1u) << "the active arrow pulses";
        EXPECT_EQ(dimmed->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(picker->getThumbnail(page == 1 ? 1 : 13)->getParent(), shown);
    }
}

TEST_F(Picker, TapsInTheFirstFourAndAHalfSecondsDoNothing) {
    Level_Screen* picker = open<Level_Screen>();
    // runUntil takes a total time, not a duration. This scene is the first to run, so 4.4 lies
    // just before the gate at 4.5 s and the 4.6 below just after it.
    runUntil(4.4);
    EXPECT_TRUE(picker->isTouchEnabled()) << "touch is on from 1 s";
    tap(kFirstPlace);
    tap(kNext);
    EXPECT_EQ(CurrentView, 1);
    EXPECT_EQ(Which_Page, 1);
    // The first place is animal 1, so CurrentView reads 1 with or without a choice; the missing
    // name sound shows that the tap did nothing.
    EXPECT_TRUE(played("Selected_Animal_1.mp3").empty());
    runUntil(4.6);
    tap(kFirstPlace);
    EXPECT_EQ(played("Selected_Animal_1.mp3").size(), 1u);
}

TEST_F(Picker, ThumbnailsPopInOneAfterAnother) {
    Level_Screen* picker = open<Level_Screen>();
    runUntil(1.5);
    EXPECT_FLOAT_EQ(picker->getThumbnail(1)->getScaleX(), 0.f);
    runUntil(4.5);
    for (int n = 1; n <= 24; ++n)
        EXPECT_FLOAT_EQ(picker->getThumbnail(n)->getScaleX(), 1.f) << n;
    // Both pages pop in, the hidden one unseen; each place sounds once per page.
    EXPECT_EQ(played("image pop.mp3").size(), 24u);
    // The picker speaks one of two prompts, and the test doesn't know which, so the counts are
    // added and must make one. The space before ".mp3" is part of the first file's name.
    const auto prompts = played("CHOOSE YOUR FAVORITE ANIMAL .mp3").size() +
                         played("CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3").size();
    EXPECT_EQ(prompts, 1u);
}

TEST_F(Picker, ChoosingAnimalThirteenSpeaksItsNameInFullAndOpensTheChooser) {
    Which_Page = 2;
    Level_Screen* picker = open<Level_Screen>();
    runUntil(4.6);
    tap(kFirstPlace);
    EXPECT_EQ(CurrentView, 13);
    auto name = played("Selected_Animal_13.mp3");
    ASSERT_EQ(name.size(), 1u);
    const double length = AudioEngine::getInstance()->durationOf("Selected_Animal_13.mp3");
    // With a length of 0 the check for a cut name further down could never fail.
    ASSERT_GT(length, 0.0);
    EXPECT_EQ(played("particle 1.mp3").size(), 1u);
    // A choice switches off touch and the back item, so no second tap can start another scene
    // change while this one is under way.
    EXPECT_FALSE(picker->isTouchEnabled());
    EXPECT_FALSE(picker->getItem(Level_Screen::kBackTag)->isEnabled());
    wait(0.5);
    EXPECT_FLOAT_EQ(picker->getThumbnail(13)->getScaleX(), 1.f) << "a page-2 thumbnail ends at M";

    ASSERT_NE(waitFor<selectionConfirm>(), nullptr);
    // Runs past the end of the name, so that any stop that could have cut it is already in the
    // trace.
    wait(length + 0.5);
    // Only a stop with the id of this playback counts, with 0.02 s allowed for rounding. A name of
    // 2 s begun at 5 s is cut by a stop before 6.98 s; a later one is its normal end.
    for (const auto& e : effects("stop"))
        EXPECT_FALSE(e.id == name[0].id && e.t < name[0].t + length - 0.02) << "the name was cut at " << e.t;
    EXPECT_TRUE(running<selectionConfirm>()->isConfirmationView());
}

TEST_F(Picker, APictureOnItsWayIsWaitedForAndOneThatCannotComeIsNotChosen) {
    StagedFiles files;
    files.states["picture_1"] = AssetStages::State::Loading;
    Level_Screen* picker = open<Level_Screen>();
    runUntil(4.6);
    tap(kFirstPlace);
    ASSERT_FALSE(files.requests.empty()) << "the picture is asked for at the tap";
    EXPECT_EQ(files.requests.front(), "picture_1");
    // As long as waitFor's default limit, so a chooser opening at its usual pace would have shown
    // by now.
    wait(3.0);
    EXPECT_EQ(running<selectionConfirm>(), nullptr)
        << "the chooser shows the picture: it waits for its files";
    EXPECT_EQ(running<Level_Screen>(), picker);
    files.states["picture_1"] = AssetStages::State::Ready;
    // No second tap is given: the picker remembers the choice and goes on by itself once the files
    // are ready.
    ASSERT_NE(waitFor<selectionConfirm>(), nullptr);

    // A picture whose files did not come: the picker answers again, and a later tap that finds them goes on.
    files.states["picture_1"] = AssetStages::State::Failed;
    picker = open<Level_Screen>();
    // The clock has run on since the first picker, and the input gate counts from the opening of
    // this one, hence now() + 4.6.
    runUntil(now() + 4.6);
    tap(kFirstPlace);
    wait(2.0);
    EXPECT_EQ(running<Level_Screen>(), picker);
    EXPECT_TRUE(picker->isTouchEnabled());
    EXPECT_TRUE(picker->getItem(Level_Screen::kBackTag)->isEnabled());
    files.states["picture_1"] = AssetStages::State::Ready;
    tap(kFirstPlace);
    ASSERT_NE(waitFor<selectionConfirm>(), nullptr);
}

TEST_F(Picker, TwoPageTurnsWithinTwoSecondsAreImpossible) {
    Level_Screen* picker = open<Level_Screen>();
    runUntil(4.6);
    tap(kNext);
    EXPECT_EQ(Which_Page, 2);
    EXPECT_EQ(picker->getItem(Level_Screen::kNextTag)->getOpacity(), 150);
    EXPECT_EQ(picker->getItem(Level_Screen::kPreviousTag)->getOpacity(), 255);
    EXPECT_EQ(played("tap button.mp3").size(), 1u);
    // Halfway through the 2 s lock; the second wait of 1 s takes the clock past its end, so the
    // arrows answer again.
    wait(1.0);
    tap(kPrevious);
    EXPECT_EQ(Which_Page, 2) << "the arrows are off for 2 s";
    wait(1.0);
    EXPECT_EQ(picker->getPage(2)->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(picker->getPage(2)->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(picker->getPage(1)->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(picker->getPage(1)->getPositionX(), -300.f);
    tap(kNext);
    EXPECT_EQ(Which_Page, 2) << "the dimmed arrow does nothing";
    tap(kPrevious);
    EXPECT_EQ(Which_Page, 1);
    wait(0.5);
    // Four arrow taps, two sounds: the tap during the lock and the one on the dimmed arrow turned
    // no page.
    EXPECT_EQ(played("sheet Swoosh.mp3").size(), 2u);
}

TEST_F(Picker, BackItemAndBackKeyLeadHome) {
    open<Level_Screen>();
    // Just after touch comes on at 1 s. The back item works from then on and doesn't wait for the
    // 4.5 s gate of the pictures.
    runUntil(1.1);
    tap({50, 708});
    EXPECT_EQ(played("Other button.mp3").size(), 1u);
    ASSERT_NE(waitFor<Main_Screen>(), nullptr);

    open<Level_Screen>();
    back();
    // The limit of 0.5 s ends before touch comes on at 1 s, so the key pressed too early is shown
    // to be dropped, not kept for later.
    EXPECT_EQ(waitFor<Main_Screen>(0.5), nullptr) << "the back key waits for touch";
    runUntil(now() + 1.0);
    back();
    ASSERT_NE(waitFor<Main_Screen>(), nullptr);
}

TEST_F(Picker, LanguageChooserBlocksThePickerAndTheBackKeyClosesIt) {
    Level_Screen* picker = open<Level_Screen>();
    runUntil(4.6);
    tap({135, 708});
    ASSERT_NE(picker->getChildByTag(Level_Screen::kLanguageChooserTag), nullptr);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    tap(kFirstPlace);
    tap(kNext);
    EXPECT_EQ(CurrentView, 1);
    EXPECT_EQ(Which_Page, 1);
    back();
    EXPECT_EQ(picker->getChildByTag(Level_Screen::kLanguageChooserTag), nullptr);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(running<Level_Screen>(), picker) << "closing the chooser stays on the picker";
}

TEST_F(Picker, AChooserOpenedDuringAPageTurnStaysInCharge) {
    Level_Screen* picker = open<Level_Screen>();
    runUntil(4.6);
    // The order matters: the page turn starts first and the chooser opens within its 2 s, so the
    // turn's end falls while the chooser is up.
    tap(kNext);
    tap({135, 708});
    ASSERT_NE(picker->getChildByTag(Level_Screen::kLanguageChooserTag), nullptr);
    wait(2.1); // the page turn ends and switches touch back on
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    tap(kFirstPlace);
    EXPECT_EQ(CurrentView, 1) << "no choice under the chooser";
}

TEST_F(Picker, NamesCompletionLinesAndPromptsSpeakTheChildsLanguageOrEnglish) {
    // German and French have voices of their own; "em" (English, Emirates) has no folder: English plays.
    const std::pair<const char*, std::string> cases[] = {{"de", "de/"}, {"fr", "fr/"}, {"em", ""}};
    for (const auto& [code, folder] : cases) {
        SCOPED_TRACE(code);
        Device::setLanguageCode(code);
        // Each round counts only its own sounds; without this the prompts and names of the round
        // before would be added in.
        clearTrace();
        open<Level_Screen>();
        wait(4.6);
        const auto prompts = played(folder + "CHOOSE YOUR FAVORITE ANIMAL .mp3").size() +
                             played(folder + "CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3").size();
        EXPECT_EQ(prompts, 1u);
        tap(kFirstPlace);
        EXPECT_EQ(played(folder + "Selected_Animal_1.mp3").size(), 1u);
        start(1);
        wait(3.1);      // the play scene's touch comes on after 3 s
        tap({75, 675}); // solved: the pieces glide home, the plate drops and the name is spoken
        wait(7);
        EXPECT_EQ(played(folder + "Animal_Complete_vocal_1.mp3").size(), 1u);
        // Every voice played is the language's own or, without one, the English file.
        for (const auto& e : effects("play")) {
            // A name without a slash lies in no language folder, as the shared effects and the
            // English voices do. The others must start with the folder, so for "de" the first
            // three characters are compared with "de/".
            if (e.file.find('/') == std::string::npos) continue;
            EXPECT_EQ(e.file.substr(0, folder.size()), folder) << e.file;
        }
    }
}
