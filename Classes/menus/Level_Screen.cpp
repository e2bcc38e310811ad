// The animal picker.
#include "menus/Level_Screen.h"

#include "GameState.h"
#include "MultiLanguage.h"
#include "actions/CCSoundAction.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "menus/Main_Screen.h"
#include "menus/selectionConfirm.h"
#include "panels/LanguageSelection.h"
#include "screen/FilesReady.h"
#include "screen/SceneWrap.h"

#include "engine/asset_stages.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/texture_cache.h"

#include <cstdio>
#include <string>

using namespace engine;

namespace {
// Timeline after entry, in seconds.
constexpr float kLoadMoreAfter = 1.0f;
constexpr float kTouchAfter = 1.0f;
// The last place of a page starts its pop at 1.3 + 12 / 4.6, about 3.9 s, and has shrunk to its
// resting size at about 4.2 s. Taps open at 4.5 s, so the squash of a tapped thumbnail does not
// meet a pop that is still running. Keep this beyond the pop-in when changing either.
constexpr float kPicturesAfter = 4.5f;
constexpr float kPromptAfter = 2.0f;
// The arrows are in place at 4.0 s, half a second before m_pictureTouch lets them answer.
constexpr float kArrowsAfter = 3.5f, kArrowsSlide = 0.5f;
constexpr float kChooserAfter = 2.0f;
// Equal to kPressDown + kPressUp, so the back button finishes its squash before the scene changes.
constexpr float kHomeAfter = 0.3f;
constexpr float kFade = 1.0f;

// Thumbnails pop in one after another: a common wait, then k / 4.6 s for the k-th place of a page.
constexpr float kPopWait = 1.3f;
// A divisor, not a delay: place 1 waits 1 / 4.6, about 0.22 s, and place 12 about 2.61 s, both on
// top of kPopWait.
constexpr double kPopSpacing = 4.6;
constexpr double kPopSize = 2.0;
constexpr float kPopShrink = 0.3f;
constexpr float kPopSoundLength = 1.0f;
constexpr double kPressed = 0.9;
constexpr float kPressDown = 0.2f, kPressUp = 0.1f;

// Design coordinates of the places of one page, row by row, four to a row. Both pages use them
// through (n - 1) % kPerPage, so animals 1 and 13 share the first entry.
const Vec2 kPlaces[Level_Screen::kPerPage] = {
    {193, 588}, {405, 588}, {618, 588}, {828, 588}, {192, 375}, {404, 375},
    {616, 375}, {828, 375}, {194, 163}, {404, 163}, {616, 163}, {830, 163},
};

// Buttons.
constexpr double kTopPulseSmall = 0.9, kTopPulseBack = 0.95;
constexpr float kBackWait = 1.0f, kLanguageWait = 1.5f;
constexpr double kArrowBig = 1.1;
constexpr float kArrowWait = 1.0f;
constexpr uint8_t kDimmed = 150, kActive = 255;
constexpr int kTopMenuZ = 1000;
constexpr int kPopupZ = 10000;

// Page turns.
constexpr float kPageAway = 300.f; // design units beside the screen where the hidden page waits
// The leaving page swells until 0.4 s and shrinks until 0.8 s; the arriving one starts at 0.6 s
// and is in place at 1.0 s, so the two overlap for 0.2 s.
constexpr float kTurnSwell = 0.4f, kTurnStep = 0.4f, kArriveWait = 0.6f;
constexpr float kTurnSwellScale = 1.2f;
// Must outlast both page movements, the later of which ends at 1.0 s: a second turn begun earlier
// would run its scale and move actions against those of the first.
constexpr float kTurnBlock = 2.0f;
constexpr float kSwooshLength = 1.0f;

// fmt must hold exactly one int conversion: "Level_%d.png" with 7 gives "Level_7.png". A result
// longer than 63 characters is cut off by snprintf.
std::string numbered(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

} // namespace

RefPtr<Scene> Level_Screen::scene() {
    return sceneWith<Level_Screen>("Level_Screen");
}

// A failed init yields null, and the local reference lets go of the half-built layer.
RefPtr<Level_Screen> Level_Screen::create() {
    RefPtr<Level_Screen> l(new Level_Screen());
    l->setClassName("Level_Screen");
    return l->init() ? l : nullptr;
}

// Builds everything at once and leaves the waiting to named callbacks: Load_More at 1 s,
// Start_Sound at 2 s, Set_Touch_OnScreen at 4.5 s. The order of the build steps matters:
// addThumbnails needs the page layers, and showPage needs both the pages and the arrows that
// addButtons creates.
bool Level_Screen::init() {
    if (!Layer::init()) return false;
    const ScreenFactors f = factors();
    const Size win = Director::getInstance()->getWinSize();
    AudioEngine* audio = AudioEngine::getInstance();

    GoogleAnalytics::sendScreen("TWK_LevelScreen");
    isMainScreen = false;
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    audio->stopAllEffects();
    // Emptied before the first sprite of this screen is created; done later, it would throw out
    // the entries the screen has just loaded.
    TextureCache::getInstance()->removeAllTextures();

    // Taps and buttons wait until setTouchON clears this.
    isMultiLanguagePopupOpen = true;
    scheduleOnce([this](float) { Load_More(); }, kLoadMoreAfter, "Load_More");
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("LEVEL SCREEN.mp3", true);

    // What the chooser and the play scene take over unless the chooser changes it.
    selectionArea = true;
    puzzle_2_2_row = 2;
    puzzle_2_2_column = 2;
    m_pictureTouch = false;
    touchOff(kTouchAfter);
    scheduleOnce([this](float) { Set_Touch_OnScreen(); }, kPicturesAfter, "Set_Touch_OnScreen");

    auto bg = Sprite::create("Level_bg.png");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    bg->setScale(f.x, f.y);
    m_background = addChild(bg, 0);

    // Both pages exist for the life of the screen. The one not in view is scaled to zero and moved
    // aside, not removed, so the pointers in m_thumbs stay usable for both.
    for (auto& page : m_pages) {
        auto layer = Layer::create();
        layer->setPosition(0, 0);
        page = addChild(layer, 0);
    }
    addThumbnails();
    addButtons();
    showPage();
    scheduleOnce([this](float) { Start_Sound(); }, kPromptAfter, "Start_Sound");
    return true;
}

// Creates the thumbnails at scale zero and gives each its own delayed pop. Animal 14 gets k = 2,
// goes to the second page and pops at 1.3 + 2 / 4.6, about 1.73 s. Animal 2 does so at the same
// moment, as both pages run the same timings and the hidden one is merely unseen.
void Level_Screen::addThumbnails() {
    const ScreenFactors f = factors();
    for (int n = 1; n <= kAnimals; ++n) {
        const int k = (n - 1) % kPerPage + 1;
        auto thumb = Sprite::create(numbered("Level_%d.png", n));
        thumb->setScale(0.f);
        m_pages[n <= kPerPage ? 0 : 1]->addChild(thumb);
        const float pop = times(kPopSize, f.mean);
        // The jump to twice the mean factor takes no time; what the player sees is the shrink from
        // there to the fitted size, followed by the pop sound.
        thumb->runAction(Sequence::create(ScaleTo::create(0.f, 0.f), DelayTime::create(kPopWait),
                                          DelayTime::create(static_cast<float>(k / kPopSpacing)),
                                          ScaleTo::create(0.f, pop),
                                          EaseBackIn::create(ScaleTo::create(kPopShrink, f.x, f.y)),
                                          CCSoundAction::create("image pop.mp3", kPopSoundLength)));
        // A plain pointer: the page layer holds the reference that keeps the sprite alive.
        m_thumbs[size_t(n - 1)] = thumb.get();
    }
    for (int n = 1; n <= kAnimals; ++n) {
        const Vec2 p = kPlaces[(n - 1) % kPerPage];
        m_thumbs[size_t(n - 1)]->setPosition(at(p.x, p.y));
        m_thumbs[size_t(n - 1)]->setOpacity(255);
    }
}

// The arrows get a menu each, so that each can slide in by itself, while back and language share
// the top menu. The item pointers are kept because showPage, the touch handler and the page turn
// change single items later.
void Level_Screen::addButtons() {
    const ScreenFactors f = factors();
    const float m = f.mean;

    auto previous =
        MenuItemImage::create("Level_pre.png", "Level_pre.png", [this](MenuItem* i) { ActionOnNextPrv(i); });
    previous->setTag(kPreviousTag);
    previous->setScale(m);
    auto next = MenuItemImage::create("Level_next.png", "Level_next.png",
                                      [this](MenuItem* i) { ActionOnNextPrv(i); });
    next->setTag(kNextTag);
    next->setScale(m);
    m_previous = previous.get();
    m_next = next.get();

    auto back = MenuItemImage::create("Setting_Back.png", "Setting_Back.png",
                                      [this](MenuItem* i) { ActionOnButton(i); });
    back->setTag(kBackTag);
    auto lang = MenuItemImage::create("Setting_Multi.png", "Setting_Multi.png",
                                      [this](MenuItem* i) { ActionOnButton(i); });
    lang->setTag(kLanguageTag);
    const Vec2 topScale{Btn_Scale * f.x, f.y};
    for (MenuItemImage* item : {back.get(), lang.get()})
        item->setScale(topScale.x, topScale.y);
    back->setPosition(isIphone5 ? at(50, 708) : at(50, 715));
    lang->setPosition(isIphone5 ? at(135, 708) : at(150, 715));
    const float small = times(kTopPulseSmall, m);
    const Vec2 pulseBack{times(kTopPulseBack, Btn_Scale * f.x), f.y};
    back->runAction(pulse({small, small}, pulseBack, kBackWait));
    lang->runAction(pulse({small, small}, pulseBack, kLanguageWait));
    m_back = back.get();
    m_languageItem = lang.get();

    auto top = Menu::createWithItems(back, lang);
    top->setPosition(0, 0);
    // Load_More enables it. Until then the top buttons are visible and pulsing but dead.
    top->setEnabled(false);
    m_topMenu = addChild(top, kTopMenuZ);

    m_nextMenu = addItemMenu(next, 1100, 384, 0, true);
    m_previousMenu = addItemMenu(previous, -60, 384, 0, true);
    // The arrows start at x -60 and 1100 and slide to 40 and 985. The menus move, not the items,
    // so the slide does not interfere with the items' own scaling.
    m_previousMenu->runAction(
        Sequence::create(DelayTime::create(kArrowsAfter), MoveTo::create(kArrowsSlide, at(40, 384))));
    m_nextMenu->runAction(
        Sequence::create(DelayTime::create(kArrowsAfter), MoveTo::create(kArrowsSlide, at(985, 384))));
}

// Lays out both pages from Which_Page, which init does not set: 2 means the second page, any other
// value is treated as the first.
void Level_Screen::showPage() {
    const ScreenFactors f = factors();
    const float big = times(kArrowBig, f.mean);
    const bool first = Which_Page != 2;
    Layer* shown = m_pages[first ? 0 : 1];
    Layer* hidden = m_pages[first ? 1 : 0];
    hidden->setScale(0.f);
    // The hidden page waits on the side it will enter from: the second page at +300, the first at
    // -300, times f.x. ActionOnNextPrv sends a leaving page to the same spot, so the next turn
    // finds it where it expects it.
    hidden->setPosition((first ? kPageAway : -kPageAway) * f.x, 0);
    shown->setPosition(0, 0);
    MenuItemImage* dimmed = first ? m_previous : m_next;
    MenuItemImage* active = first ? m_next : m_previous;
    // More than looks: ActionOnNextPrv reads the opacity to decide whether an arrow may turn the
    // page.
    dimmed->setOpacity(kDimmed);
    active->runAction(pulse({big, big}, {f.mean, f.mean}, kArrowWait));
}

// Null when no child has the tag, because dynamic_cast passes a null pointer through.
LanguageSelection* Level_Screen::chooser() const {
    return dynamic_cast<LanguageSelection*>(getChildByTag(kLanguageChooserTag));
}

// The base call runs even with a chooser open. Touch and the back key then return while the flag
// stays set, and onKeyBackClicked needs touch to be on before it will close the chooser.
void Level_Screen::setTouchON() {
    // A chooser opened during a page turn keeps the picker blocked until it closes.
    if (!chooser()) isMultiLanguagePopupOpen = false;
    MenuScreen::setTouchON();
}

void Level_Screen::Set_Touch_OnScreen() {
    m_pictureTouch = true;
}

// Enabling the menu is not enough for its buttons to act: ActionOnButton also returns while
// isMultiLanguagePopupOpen is set.
void Level_Screen::Load_More() {
    demoClass::ORBPromotion_ShowMoreButton();
    demoClass::ShowFullScreenAd();
    m_topMenu->setEnabled(true);
}

void Level_Screen::Start_Sound() {
    const bool odd = (Random::shared().next() & 1u) != 0;
    AudioEngine::getInstance()->playEffect(
        localVoice(odd ? "CHOOSE YOUR FAVORITE ANIMAL .mp3" : "CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3"));
}

// Skips pointers that are still null, so it may be called before addButtons; an unknown tag gives
// null.
MenuItemImage* Level_Screen::getItem(int tag) const {
    for (MenuItemImage* item : {m_back, m_languageItem, m_previous, m_next})
        if (item && item->getTag() == tag) return item;
    return nullptr;
}

// Looks for the tapped thumbnail on the page in view, numbers 1 to 12 or 13 to 24, and takes the
// first whose box holds the point. A hit locks the screen, records the choice and leaves the rest
// to Navigation two seconds later.
void Level_Screen::onTouchesBegan(const std::vector<Touch*>& touches) {
    storeTouch(touches);
    if (isMultiLanguagePopupOpen || !m_pictureTouch) return;
    const ScreenFactors f = factors();
    const bool firstPage = Which_Page != 2;
    Layer* page = m_pages[firstPage ? 0 : 1];
    // The thumbnails are children of the page and their boxes are in its coordinates, so the point
    // goes through world space into the page.
    const Vec2 p = page->convertToNodeSpace(convertToWorldSpace(m_touchPoint));
    const int from = firstPage ? 1 : kPerPage + 1;
    for (int n = from; n < from + kPerPage; ++n) {
        Sprite* thumb = m_thumbs[size_t(n - 1)];
        if (!thumb->getBoundingBox().containsPoint(p)) continue;
        // Blocks a second choice and the arrows during the wait. Navigation switches the same four
        // items on again if the picture's files cannot come.
        for (MenuItemImage* item : {m_back, m_languageItem, m_next, m_previous})
            item->setEnabled(false);
        setTouchEnabled(false); // the scene is left: touch stays off
        AudioEngine* audio = AudioEngine::getInstance();
        audio->playEffect(localVoice(numbered("Selected_Animal_%d.mp3", n)));
        audio->playEffect("particle 1.mp3");
        auto burst = ParticleSystem::create("New_Event_Complete.plist");
        // The thumbnail's position belongs to its page but the burst is added to this layer. The
        // two agree because the page in view rests at (0, 0) with scale 1.
        burst->setPosition(thumb->getPosition());
        addChild(burst);
        CurrentView = n;
        AssetStages::request(pictureFiles(n)); // on its way while the chooser asks for the pieces
        const float small = times(kPressed, f.mean);
        const Vec2 rest = firstPage ? Vec2{f.x, f.y} : Vec2{f.mean, f.mean};
        thumb->runAction(squash({small, small}, rest, kPressDown, kPressUp));
        demoClass::ORBPromotion_HideMoreButton();
        scheduleOnce([this](float) { Navigation(); }, kChooserAfter, "Navigation");
        return;
    }
}

// Turns the page. From page 1 the next arrow makes Which_Page 2, drops to opacity 150 and raises
// the other arrow to 255. Since only an arrow at 255 gets through, Which_Page cannot leave 1 to 2
// once it is in that range.
void Level_Screen::ActionOnNextPrv(MenuItem* sender) {
    if (!m_pictureTouch || isMultiLanguagePopupOpen) return;
    auto* item = dynamic_cast<MenuItemImage*>(sender);
    if (!item || item->getOpacity() != kActive) return; // the dimmed arrow
    const bool forward = item->getTag() == kNextTag;
    const ScreenFactors f = factors();

    Button_Off();
    Tap_Sound();
    MenuItemImage* other = forward ? m_previous : m_next;
    item->setOpacity(kDimmed);
    Which_Page += forward ? 1 : -1;
    other->setOpacity(kActive);
    // Ends the pulse showPage may have started on this arrow; otherwise the pulse and the squash
    // would both be setting its scale.
    item->stopAllActions();
    const float big = times(kArrowBig, f.mean);
    item->runAction(squash({big, big}, {f.mean, f.mean}, kPressDown, kPressUp));
    setTouchEnabled(false);

    // Going forward, the first page leaves to the left and the second comes in from the right;
    // going back, the reverse.
    Layer* leaving = m_pages[forward ? 0 : 1];
    Layer* arriving = m_pages[forward ? 1 : 0];
    leaving->runAction(Sequence::create(
        ScaleTo::create(kTurnSwell, kTurnSwellScale),
        Spawn::create(EaseBackOut::create(ScaleTo::create(kTurnStep, 0.f)),
                      MoveTo::create(kTurnStep, Vec2((forward ? -kPageAway : kPageAway) * f.x, 0)),
                      CCSoundAction::create("sheet Swoosh.mp3", kSwooshLength))));
    arriving->runAction(Sequence::create(DelayTime::create(kArriveWait),
                                         Spawn::create(EaseBackOut::create(ScaleTo::create(kTurnStep, 1.f)),
                                                       MoveTo::create(kTurnStep, Vec2(0, 0)))));
    // Undoes Button_Off and setTouchEnabled(false) above. No other callback here switches the
    // buttons on again after a turn.
    scheduleOnce(
        [this](float) {
            setTouchON();
            Button_On();
        },
        kTurnBlock, "PageTurned");
}

// Back locks the screen and schedules the way home. Language sets the popup flag before the
// chooser is added, so thumbnails, arrows and these two buttons ignore taps while it is open.
void Level_Screen::ActionOnButton(MenuItem* sender) {
    if (isMultiLanguagePopupOpen) return;
    auto* item = dynamic_cast<MenuItemImage*>(sender);
    if (!item) return;
    const ScreenFactors f = factors();
    const float small = times(kPressed, f.mean);
    const Vec2 rest{Btn_Scale * f.x, f.y};
    switch (item->getTag()) {
    case kBackTag:
        setTouchEnabled(false);
        m_topMenu->setEnabled(false);
        item->runAction(squash({small, small}, rest, kPressDown, kPressUp));
        Other_Sound();
        scheduleOnce([this](float) { NavigationToHome(); }, kHomeAfter, "NavigationToHome");
        break;
    case kLanguageTag: {
        item->runAction(squash({small, small}, rest, kPressDown, kPressUp));
        isMultiLanguagePopupOpen = true;
        Other_Sound();
        auto popup = LanguageSelection::create();
        // No pointer is kept: chooser() finds the popup by this tag, so one that has removed
        // itself leaves nothing dangling.
        addChild(popup, kPopupZ, kLanguageChooserTag);
        break;
    }
    default:
        break;
    }
}

// Reads the CurrentView that onTouchesBegan stored, so it must run after a thumbnail was hit.
void Level_Screen::Navigation() {
    demoClass::ORBPromotion_HideMoreButton();
    // The chooser shows the picture: wait for its files (a browser may still be fetching them). A
    // picture whose files cannot come is not chosen; the picker answers again.
    whenFilesReady(
        this, pictureFiles(CurrentView), [] { changeScene(selectionConfirm::scene(), kFade); },
        [this] {
            for (MenuItemImage* item : {m_back, m_languageItem, m_next, m_previous})
                item->setEnabled(true);
            setTouchEnabled(true);
        });
}

void Level_Screen::NavigationToHome() {
    // Drops callbacks still waiting, such as the spoken prompt, before the effects are stopped. A
    // prompt that fired later would talk over the fade.
    unscheduleAllCallbacks();
    AudioEngine::getInstance()->stopAllEffects();
    changeScene(Main_Screen::scene(), kFade);
}

void Level_Screen::onKeyBackClicked() {
    // Touch is off during a page turn and after a choice, so the back key is ignored then as well.
    if (!isTouchEnabled()) return;
    if (LanguageSelection* popup = chooser()) {
        popup->Back_Key_Close(); // the flag off, the chooser gone, the host's more button back
        return;
    }
    // Off before the scene change, so that a second press during the fade does not start another
    // one.
    setKeypadEnabled(false);
    unscheduleAllCallbacks();
    setTouchEnabled(false);
    AudioEngine::getInstance()->stopAllEffects();
    changeScene(Main_Screen::scene(), kFade);
}
