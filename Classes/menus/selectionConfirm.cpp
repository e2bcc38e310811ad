// The piece-count chooser.
#include "menus/selectionConfirm.h"

#include "GameState.h"
#include "MultiLanguage.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "menus/Level_Screen.h"
#include "play/RND.h"
#include "screen/FilesReady.h"
#include "screen/LabelWrap.h"
#include "screen/SceneWrap.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/texture_cache.h"

#include <cstdio>
#include <string>
#include <tuple>

using namespace engine;

namespace {
constexpr float kTouchAfter = 1.0f;
constexpr float kVoiceAfter = 0.5f;
// Matches the length of the press animations: bounce() takes 0.2 + 0.2 s and the back squash two
// steps of 0.2 s, so the button is back at rest when the screen changes.
constexpr float kPressedToNext = 0.4f; // continue, start and back: the squash, then the next screen
constexpr float kCancelToPicker = 0.5f;
constexpr float kFade = 0.5f;
constexpr double kPressed = 0.85;
constexpr float kBackSquashStep = 0.2f;

constexpr const char* kFont = "Big_Bottom_Typeface_Normal.ttf";
constexpr const char* kNumberFont = "Arial Rounded MT Bold";
constexpr float kNumberSize = 30.f;
constexpr int kLabelZ = 30;
constexpr int kBackMenuZ = 200;

constexpr Color3B kWhite3{255, 255, 255};
constexpr Color3B kBlack3{0, 0, 0};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kBoxTint4{220, 225, 64, 255};
constexpr Color3B kBoxTint{220, 225, 64};
constexpr Color3B kSelectedTint{51, 153, 255};

// The drop-down boxes: the options rest under the box at y 177 and slide out to 145 ("2") and 114 ("3").
constexpr float kRowsX = 416.f, kColumnsX = 794.f;
// When the rows box is tapped shut, its "3" option swings through x 418 instead of 416 on the way
// up.
constexpr float kRowsCloseVia = 418.f;
constexpr float kClosedY = 177.f, kMiddleY = 145.f, kOpenY = 114.f;
constexpr float kOpenFirst = 0.25f, kOpenSecond = 0.2f;
constexpr float kCloseWait = 0.2f, kCloseStep = 0.2f;
constexpr float kNumberPop = 0.5f;

// The name follows the global CurrentView: a value of 7 gives "Original_Image_7.png".
std::string pictureFile() {
    char name[48];
    std::snprintf(name, sizeof name, "Original_Image_%d.png", CurrentView);
    return name;
}
} // namespace

// The state is read from where the "3" option stands, so during a slide neither isClosed nor
// isOpen holds. The comparison is exact: the moves must end on the very float that kClosedY *
// POSY() gives, so placing and testing have to use the same constants. Before the options are
// built the answer is false.
bool selectionConfirm::DropDown::isClosed() const {
    return three && three->getPositionY() == kClosedY * POSY();
}

bool selectionConfirm::DropDown::isOpen() const {
    return three && three->getPositionY() == kOpenY * POSY();
}

RefPtr<Scene> selectionConfirm::scene() {
    return sceneWith<selectionConfirm>("selectionConfirm");
}

RefPtr<selectionConfirm> selectionConfirm::create() {
    RefPtr<selectionConfirm> l(new selectionConfirm());
    l->setClassName("selectionConfirm");
    return l->init() ? l : nullptr;
}

bool selectionConfirm::init() {
    if (!Layer::init()) return false;
    // The mode is copied once. The touch and back key handlers change the global selectionArea for
    // the next instance while this one is still running, and this screen must go on behaving as
    // the view it built.
    m_confirmation = selectionArea;
    const ScreenFactors f = factors();
    const Size win = Director::getInstance()->getWinSize();

    GoogleAnalytics::sendScreen("TWK_PartsSelectionScreen");
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    // The cache is emptied before the first sprite below is created, so this screen's own pictures
    // are loaded after the purge.
    TextureCache::getInstance()->removeAllTextures();
    AudioEngine::getInstance()->stopAllEffects();
    demoClass::ORBPromotion_HideMoreButton();

    // One second outlasts the 0.5 s fade that leads here from another instance of this screen, so
    // the layer takes no touch or back key until that fade is over.
    touchOff(kTouchAfter);

    auto bg = Sprite::create("selectioncinfirmbg.png");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    bg->setScale(f.x, f.y);
    m_background = addChild(bg, 0);
    auto shine = ParticleSystem::create("shine_level.plist");
    shine->setPosition(at(512, 384));
    shine->setScale(f.x, f.y);
    m_shine = addChild(shine, 0);
    auto book = Sprite::create("book.png");
    book->setPosition(win.width * 0.5f, win.height * 0.5f);
    book->setScale(f.x, f.y);
    m_book = addChild(book, 0);

    if (m_confirmation)
        buildConfirmationView();
    else
        buildChoiceView();
    return true;
}

// Adds a localized, outlined label to parent and returns a plain pointer, valid while the parent
// holds the label. fitWidth is applied before callers scale the label, so it counts in unscaled
// units.
Label* selectionConfirm::addCaption(Node* parent, const char* key, float size, Vec2 place, float fitWidth,
                                    Color4B outline, Color4B fill, int z) {
    auto label = Label::createWithTTF(OrbMultiLanguageString(key), kFont, size);
    label->setPosition(place);
    parent->addChild(label, z);
    wrapText(label.get(), fitWidth);
    label->enableOutline(outline, 3);
    label->setTextColor(fill);
    return label.get();
}

// Continue and cancel are plain sprites, not menu items; onTouchesBegan finds them by their
// bounding boxes.
void selectionConfirm::buildConfirmationView() {
    const ScreenFactors f = factors();
    auto picture = Sprite::create(pictureFile());
    picture->setPosition(at(534, 440));
    picture->setScale(times(0.8, f.x), times(0.8, f.y));
    m_picture = addChild(picture, 0);

    auto cont = Sprite::create("button.png");
    cont->setPosition(at(320, 122));
    // The scale is the same on both axes because bounce() works with a single number and returns
    // the button to exactly this f.mean.
    cont->setScale(f.mean);
    m_continue = addChild(cont, 0);
    auto cancel = Sprite::create("button.png");
    cancel->setPosition(at(745, 122));
    cancel->setScale(f.mean);
    m_cancel = addChild(cancel, 0);

    // The label places are in the button's own unscaled space, so the texts shrink and grow with
    // the button when it is pressed.
    for (auto [button, key, place] :
         {std::tuple{m_continue, "continue", Vec2(103, 47)}, std::tuple{m_cancel, "cancel", Vec2(101, 57)}}) {
        auto label = Label::createWithTTF(OrbMultiLanguageString(key), kFont, 50);
        label->setPosition(place);
        button->addChild(label, kLabelZ);
        label->setColor(kWhite3);
        wrapText(label.get(), 150);
        label->enableOutline(kWhite, 3);
        label->setTextColor(kGreen);
    }
}

void selectionConfirm::buildChoiceView() {
    const ScreenFactors f = factors();
    auto back =
        MenuItemImage::create("Setting_menu1.png", "Setting_menu1.png", [this](MenuItem*) { LevelSction(); });
    // LevelSction ends its squash on this same pair of scales; change both together or the button
    // rests at another size after a press.
    back->setScale(Btn_Scale * f.x, f.y);
    m_backMenu = addItemMenu(back, 71, 700, kBackMenuZ, false);
    m_backItem = back.get();

    scheduleOnce([this](float) { Start_Sound(); }, kVoiceAfter, "Start_Sound");

    m_heading =
        addCaption(this, "choose the number of pieces", 40, at(522, 692), 710, kBlack, kBoxTint4, kLabelZ);
    m_heading->setScale(f.x, f.y);

    auto picture = Sprite::create(pictureFile());
    picture->setPosition(at(505, 435));
    picture->setScale(times(0.65, f.x), times(0.65, f.y));
    m_picture = addChild(picture, 0);

    m_rowsCaption = addCaption(this, "rows :", 30, at(300, 190), 150, kBlack, kBoxTint4, kLabelZ);
    m_rowsCaption->setScale(f.x, f.y);
    auto rowsLayer = Layer::create();
    rowsLayer->setPosition(0, 0);
    addChild(rowsLayer);
    // The row options sit in a layer of their own while their box is a child of this screen, which
    // is why tapGroup converts the point before testing them. That layer is added before the box,
    // so the box still draws on top.
    buildDropDown(m_rows, rowsLayer.get(), kRowsX, kRowsCloseVia, &puzzle_2_2_row, Vec2(40, 20));

    m_columnsCaption = addCaption(this, "columns :", 35, at(641, 185), 210, kBlack, kBoxTint4, kLabelZ);
    m_columnsCaption->setScale(f.x, f.y);
    // With closeVia equal to the column's own x, this group closes straight up, without the
    // sideways swing of the rows.
    buildDropDown(m_columns, this, kColumnsX, kColumnsX, &puzzle_2_2_column, Vec2(-1, -1));

    auto start = Sprite::create("button.png");
    start->setPosition(at(560, 80));
    start->setScale(f.mean);
    m_start = addChild(start, 0);
    auto label = Label::createWithTTF(OrbMultiLanguageString("start"), kFont, 27);
    label->setPosition(105, 47);
    start->addChild(label, kLabelZ);
    label->setColor(kBlack3);
    label->setColor(kWhite3);
    wrapText(label.get(), 150);
    label->enableOutline(kWhite, 3);
    label->setTextColor(kGreen);
}

// Fills g with the box and its two options, all three starting at the closed height. choice must
// point to something that outlives the screen's use of g, as choose() writes the picked number
// through it.
void selectionConfirm::buildDropDown(DropDown& g, Node* optionsParent, float x, float closeVia, int* choice,
                                     Vec2 threeLabelAt) {
    const ScreenFactors f = factors();
    g.x = x;
    g.closeVia = closeVia;
    g.choice = choice;
    auto make = [&](Node* parent, const char* number, Color3B tint, Vec2 labelAt) {
        auto box = Sprite::create("white.png");
        box->setScale(f.x, f.y);
        box->setPosition(at(x, kClosedY));
        box->setColor(tint);
        parent->addChild(box);
        const Size s = box->getContentSize();
        auto label = Label::createWithSystemFont(number, kNumberFont, kNumberSize);
        label->setColor(kBlack3);
        // A negative x asks for the centre: in a box of 100 x 60 the number goes to (50, 30).
        // Otherwise labelAt is used as given.
        label->setPosition(labelAt.x < 0 ? Vec2(s.width * 0.5f, s.height * 0.5f) : labelAt);
        box->addChild(label, kLabelZ);
        return std::pair{box.get(), label.get()};
    };
    // The options first, then the box over them, so that the closed box covers them.
    g.three = make(optionsParent, "3", kBoxTint, threeLabelAt).first;
    g.two = make(optionsParent, "2", kSelectedTint, Vec2(-1, -1)).first;
    std::tie(g.box, g.boxLabel) = make(this, "2", kBoxTint, Vec2(-1, -1));
}

// Both options drop together to 145 in 0.25 s; "2" stays there and "3" goes on to 114 in another
// 0.2 s. busy holds for the whole 0.45 s, until the last step of the "3" action clears it.
void selectionConfirm::open(DropDown& g) {
    Tap_Sound();
    g.busy = true;
    // The group is told apart by its address, so g has to be m_rows or m_columns itself; a copy
    // would clear the wrong flag.
    void (selectionConfirm::*done)() =
        &g == &m_rows ? &selectionConfirm::callingTrue : &selectionConfirm::callingTrue2;
    g.two->runAction(MoveTo::create(kOpenFirst, at(g.x, kMiddleY)));
    g.three->runAction(Sequence::create(MoveTo::create(kOpenFirst, at(g.x, kMiddleY)),
                                        MoveTo::create(kOpenSecond, at(g.x, kOpenY)),
                                        CallFunc::create([this, done] { (this->*done)(); })));
}

// The opening in reverse: "3" climbs from 114 to 145 while "2" waits 0.2 s, then both rise to 177
// in the next 0.2 s. via is the x that "3" passes through at the middle height. The "3" action
// ends last in the sequence and releases busy after 0.4 s.
void selectionConfirm::close(DropDown& g, float via) {
    g.busy = true;
    void (selectionConfirm::*done)() =
        &g == &m_rows ? &selectionConfirm::callingTrue : &selectionConfirm::callingTrue2;
    g.two->runAction(
        Sequence::create(DelayTime::create(kCloseWait), MoveTo::create(kCloseStep, at(g.x, kClosedY))));
    g.three->runAction(Sequence::create(MoveTo::create(kCloseStep, at(via, kMiddleY)),
                                        MoveTo::create(kCloseStep, at(g.x, kClosedY)),
                                        CallFunc::create([this, done] { (this->*done)(); })));
}

// n is expected to be 2 or 3; the tints treat anything but 3 as 2. The number is stored at once,
// before the closing animation, so pressing start during it already uses the new choice.
void selectionConfirm::choose(DropDown& g, int n) {
    Tap_Sound();
    *g.choice = n;
    g.boxLabel->setString(std::to_string(n));
    // The zero-length first step makes the new number vanish, then it grows back to full size in
    // 0.5 s.
    g.boxLabel->runAction(Sequence::create(ScaleTo::create(0.f, 0.f), ScaleTo::create(kNumberPop, 1.f)));
    (n == 3 ? g.three : g.two)->setColor(kSelectedTint);
    (n == 3 ? g.two : g.three)->setColor(kBoxTint);
    close(g, g.x);
}

// Returns true when the tap was used up. A group that is still sliding returns false, so the tap
// goes on to the next test in onTouchesBegan.
bool selectionConfirm::tapGroup(DropDown& g, Vec2 p) {
    if (g.busy) return false;
    if (g.box->getBoundingBox().containsPoint(p)) {
        if (g.isClosed()) {
            open(g);
            return true;
        }
        if (g.isOpen()) {
            Tap_Sound();
            close(g, g.closeVia);
            return true;
        }
    }
    // Closed options lie under the box at the same place, so they are tested only when the list is
    // fully open.
    if (!g.isOpen()) return false;
    // p is in this layer's space, while a bounding box is in its parent's. For the columns the
    // parent is this layer and the point comes back unchanged.
    const Vec2 inOptions = g.three->getParent()->convertToNodeSpace(convertToWorldSpace(p));
    // "3" is tested first, so it wins wherever the two boxes overlap.
    for (int n : {3, 2}) {
        if ((n == 3 ? g.three : g.two)->getBoundingBox().containsPoint(inOptions)) {
            choose(g, n);
            return true;
        }
    }
    return false;
}

// The confirmation branch must return before the drop-downs and the start button are touched,
// since those are built only in the choice view.
void selectionConfirm::onTouchesBegan(const std::vector<Touch*>& touches) {
    storeTouch(touches);
    const float m = factors().mean;
    const float pressed = times(kPressed, m);
    if (m_confirmation) {
        if (m_continue->getBoundingBox().containsPoint(m_touchPoint)) {
            // This clears the pending timers and so has to stay ahead of the scheduleOnce below,
            // which would otherwise be dropped with them.
            unscheduleAllCallbacks();
            leaving();
            Other_Sound();
            // Set before redirect() builds the next instance, whose init reads it and then shows
            // the choice view.
            selectionArea = false;
            m_continue->runAction(bounce(pressed, m));
            scheduleOnce([this](float) { redirect(); }, kPressedToNext, "redirect");
        } else if (m_cancel->getBoundingBox().containsPoint(m_touchPoint)) {
            Other_Sound();
            leaving();
            m_cancel->runAction(bounce(pressed, m));
            scheduleOnce([this](float) { Navigate_To_Level(); }, kCancelToPicker, "Navigate_To_Level");
        }
        return;
    }
    // The order matters: a tap taken by the rows never reaches the columns, and one taken by
    // either never reaches the start button.
    if (tapGroup(m_rows, m_touchPoint)) return;
    if (tapGroup(m_columns, m_touchPoint)) return;
    if (m_start->getBoundingBox().containsPoint(m_touchPoint)) {
        Other_Sound();
        leaving();
        m_start->runAction(bounce(pressed, m));
        scheduleOnce([this](float) { Navigate_To_RND(); }, kPressedToNext, "Navigate_To_RND");
    }
}

// Shuts off input for the time until the next screen. The setTouchON timer from init must go
// first: if this ran at 0.7 s, the timer would fire at 1.0 s, ahead of a change due at 1.1 s. The
// back menu is not gated, so it is disabled by hand; the confirmation view has none.
void selectionConfirm::leaving() {
    unschedule("setTouchON");
    touchOff();
    if (m_backMenu) m_backMenu->setEnabled(false);
}

// Last step of the rows' open and close actions; from here on tapGroup accepts taps on the rows
// again.
void selectionConfirm::callingTrue() {
    m_rows.busy = false;
}

void selectionConfirm::callingTrue2() {
    m_columns.busy = false;
}

void selectionConfirm::Start_Sound() {
    AudioEngine::getInstance()->playEffect(localVoice("CHOOSE THE NUMBER OF PIECES.mp3"));
}

// Pressing the back item squashes it to one uniform scale, 0.85 of the mean factor, and then
// restores its own separate x and y scales.
void selectionConfirm::LevelSction() {
    const ScreenFactors f = factors();
    Other_Sound();
    leaving();
    const float small = times(kPressed, f.mean);
    m_backItem->runAction(squash({small, small}, {Btn_Scale * f.x, f.y}, kBackSquashStep, kBackSquashStep));
    scheduleOnce([this](float) { Level(); }, kPressedToNext, "Level");
}

// Builds a second instance of this same screen; selectionArea is already false, so it opens as the
// choice view.
void selectionConfirm::redirect() {
    changeScene(selectionConfirm::scene(), kFade);
}

// Reached from cancel, which leaves selectionArea as it was, unlike continue.
void selectionConfirm::Navigate_To_Level() {
    changeScene(Level_Screen::scene(), kFade);
}

void selectionConfirm::Level() {
    changeScene(Level_Screen::scene(), kFade);
}

// The fade may start later than the 0.4 s press if the files are still on their way. leaving() has
// already switched touch and the back key off, so this wait takes no second press.
void selectionConfirm::Navigate_To_RND() {
    // The picture's files were asked for when it was picked; a picture that cannot come is not played.
    whenFilesReady(
        this, pictureFiles(CurrentView), [] { changeScene(RND::scene(), kFade); },
        [] { changeScene(Level_Screen::scene(), kFade); });
}

// Touch and the back key are switched together, so this check also ignores a key that arrives
// after leaving(), which would start a second scene change. Unlike the buttons, the key changes
// the scene at once, with no press animation to wait for.
void selectionConfirm::onKeyBackClicked() {
    if (!isTouchEnabled()) return;
    AudioEngine::getInstance()->stopAllEffects();
    leaving();
    if (m_confirmation) {
        changeScene(Level_Screen::scene(), kFade);
    } else {
        // From the choice view the key goes one step back, to the confirmation view, while the
        // back button on the screen goes to the picker. The flag has to be set before scene() runs
        // init.
        selectionArea = true;
        changeScene(selectionConfirm::scene(), kFade);
    }
}
