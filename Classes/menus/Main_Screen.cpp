// The home screen.
#include "menus/Main_Screen.h"

#include "GameState.h"
#include "MultiLanguage.h"
#include "actions/CCEffects.h"
#include "actions/CCSoundAction.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "menus/Level_Screen.h"
#include "panels/LanguageSelection.h"
#include "panels/settingmainpanel.h"
#include "screen/FilesReady.h"
#include "screen/LabelWrap.h"
#include "screen/SceneWrap.h"

#include "engine/atlas.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/file_utils.h"
#include "engine/image_cache.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/texture_cache.h"

#include <iterator>

using namespace engine;

namespace {
constexpr const char* kTag = "Main_Screen";

// Timeline after entry, in seconds.
constexpr float kPopupAfter = 0.5f;
constexpr float kVolumesAfter = 1.0f;
constexpr float kButtonsAfter = 1.5f;
constexpr float kWobbleAfter = 2.0f;
// Also the pause after a tap on the title: its squash takes five steps of 0.2 s and ends at 1.0 s,
// and the wobble resumes at 3.0 s.
constexpr float kTouchAfter = 3.0f;
constexpr float kNameAfter = 0.5f;
constexpr float kNameLength = 5.0f; // a longer recording is cut off here
// How often randomBatch is asked for more; it declines while a whole batch is still waiting.
constexpr float kBatchEvery = 12.0f;

// Buttons.
constexpr double kPulseFactor = 1.1;
constexpr float kToggleWait = 1.0f, kMusicWait = 1.5f, kPlayWait = 1.5f;
constexpr float kLanguageButtonsOff = 2.0f;
constexpr double kLanguageSquash = 0.9;
constexpr float kLanguageSquashDown = 0.2f, kLanguageSquashUp = 0.1f;
constexpr float kShakeStep = 0.3f, kShakeSecond = 0.1f;
constexpr float kPickerAfter = 0.5f;
constexpr float kPickerFade = 1.0f;
constexpr int kButtonZ = 10;
constexpr int kPanelZ = 100;
constexpr int kPopupZ = 10000;

// Title.
constexpr double kTitleSquash = 0.8;
constexpr float kTitleSquashStep = 0.2f;
constexpr float kWobbleAngle = 2.f, kWobbleStep = 0.2f, kWobbleRest = 2.f;
constexpr float kTitleFontSize = 130.f;
constexpr const char* kTitleFont = "Big_Bottom_Typeface_Normal.ttf";
constexpr int kLabelZ = 30;
constexpr const char* kBackground = "Main_bg.png";
constexpr const char* kTitleBox = "Main_box.png";
constexpr const char* kCharacterAtlases[] = {"girl.atlas", "boy.atlas"};

// A language whose title is a single picture. A logLine, where there is one, is written to the log
// when the title is built.
struct ImageTitle {
    int language;
    const char* file;
    const char* logLine; // null for English
};
// Keyed by LanguageID. A language without a row, such as 3, gets the title composed of
// kTitleLabels.
constexpr ImageTitle kImageTitles[] = {
    {2, "Arabic.png", "8"},
    {10, "German.png", "2"},
    {13, "Main_title.png", nullptr},
    {15, "Spanish.png", "3"},
    {19, "French.png", "1"},
    {21, "Hindi.png", "9"},
    {26, "Japanese.png", "6"},
    {29, "Korean.png", "5"},
    {34, "dutch.png", "7"},
    {41, "Russian.png", "4"},
    {54, "Chinese(simplified).png", "0"},
};

// One line of the composed title. x and y are in the coordinates of the title box, whose child the
// label becomes, and key is looked up through OrbMultiLanguageString.
struct TitleLabel {
    const char* key;
    float x, y;
    float fitWidth;
    bool fitScaled; // the fit width is multiplied by POSX
    Color4B fill;
    float rotation;
};
constexpr Color4B kOrange{236, 132, 14, 255};
constexpr Color4B kYellow{251, 248, 35, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
// Each line is an orange copy with a yellow copy over it, 10 units to the left.
constexpr TitleLabel kTitleLabels[] = {
    {"JIGSAW", 330, 480, 530, true, kOrange, -10},
    {"JIGSAW", 320, 480, 530, false, kYellow, -10},
    {"WOMBRELL", 355, 330, 530, false, kOrange, -10},
    {"WOMBRELL", 345, 335, 530, false, kYellow, -10},
    {"ZIVOZO ZIZ OVAR", 353, 168, 450, false, kWhite, -5},
    {"ZIVOZO ZIZ OVAR", 350, 170, 450, false, kWhite, -5},
};

// Characters' batches: the girl's names; the boy says "Idle" and "Idle_Eb" for "idle" and "idle_EB".
constexpr const char* kBatch[] = {
    "Left_side",
    "idle",
    "idle_EB",
    "idle",
    "Right_side",
    "idle",
    "idle",
    "idle_EB",
    "Down_cross_left",
    "idle",
    "idle_EB",
    "idle",
    "Down_cross_right",
    "idle_EB",
    "idle",
    "up_cross_left",
    "idle_EB",
    "idle_EB",
    "Happy",
    "idle_EB",
    "up_cross_right",
    "idle_EB",
    "idle",
    "up",
    "idle",
    "idle_EB",
    "say_yes",
};
// Setting, appending and counting must all use this track: a count taken on another one would not
// see the queued batches.
constexpr int kCharacterTrack = 1;
// The 27 names above plus the closing idle make 28.
constexpr int kBatchLength = int(std::size(kBatch)) + 1; // with the looping idle at its end

// Counts the entries waiting behind the one that is playing. The playing entry itself is left out,
// and an empty track gives 0.
int queuedEntries(const SkeletonAnimation* who) {
    int n = 0;
    for (const TrackEntry* e = who->getCurrent(kCharacterTrack); e && e->getNext(); e = e->getNext())
        ++n;
    return n;
}

// The title picture of the current language, or null where the title is composed of labels.
const ImageTitle* titleImage() {
    // Walks the whole table, so if a language were listed twice the later row would win.
    const ImageTitle* image = nullptr;
    for (const ImageTitle& t : kImageTitles)
        if (t.language == LanguageID) image = &t;
    return image;
}

} // namespace

RefPtr<Scene> Main_Screen::scene() {
    return sceneWith<Main_Screen>("Main_Screen");
}

RefPtr<Main_Screen> Main_Screen::create() {
    return createScreen(new Main_Screen(), "Main_Screen");
}

// Builds the screen and starts its timeline. addCharacters hangs its figures on m_title, so
// addTitle must come first, and the first batches need the figures that addCharacters creates.
bool Main_Screen::init() {
    if (!Layer::init()) return false;
    const ScreenFactors f = factors();
    const Size win = Director::getInstance()->getWinSize();

    auto panel = settingmainpanel::create();
    if (isIphone)
        panel->setPosition(100, -15 * f.y);
    else if (isIphone5)
        panel->setPosition(0, -30 * f.y);
    setting_main_obj = addChild(panel, kPanelZ);
    m_panel = panel.get();

    GoogleAnalytics::sendScreen("TWK_MainScreen");
    isMainScreen = true;
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    TextureCache::getInstance()->removeAllTextures();

    setKeypadEnabled(true);
    setTouchEnabled(true);
    scheduleOnce([this](float) { call_custom_popup(); }, kPopupAfter, "call_custom_popup");

    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("MAIN SCREEN.mp3", true);
    scheduleOnce([this](float) { Start_BG_Sound(); }, kVolumesAfter, "Start_BG_Sound");

    auto bg = Sprite::create(kBackground);
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    bg->setScale(f.x, f.y);
    m_background = addChild(bg, 0);

    addButtons();
    addTitle();
    addCharacters();
    scheduleOnce([this](float) { Title_Entery_Effect(); }, kWobbleAfter, "Title_Entery_Effect");

    // The direct calls queue a batch at entry; the schedules below ask for more every 12 s.
    Random_Boy();
    Random_Girl();
    schedule([this](float) { Random_Boy(); }, kBatchEvery, "Random_Boy");
    schedule([this](float) { Random_Girl(); }, kBatchEvery, "Random_Girl");

    Button_Off();
    // The name matters: a press on play unschedules "Button_On" so that the buttons stay off while
    // the screen leaves.
    scheduleOnce([this](float) { Button_On(); }, kButtonsAfter, "Button_On");
    touchOff(kTouchAfter);

    runAction(Sequence::create(DelayTime::create(kNameAfter),
                               CCSoundAction::create(localVoice("tumblewick.mp3"), kNameLength)));
    return true;
}

// Loads the pictures the home screen needs and returns them with their references, so they stay
// loaded as long as the caller keeps the vector. LanguageID must be set before, as it decides
// between a title picture and the title box. Files that are missing or fail to load are skipped,
// so the result may be shorter than the list of names.
std::vector<RefPtr<Texture2D>> Main_Screen::preloadPictures() {
    auto* files = FileUtils::getInstance();
    std::vector<std::string> names = {kBackground, titleImage() ? titleImage()->file : kTitleBox};
    for (const char* atlasFile : kCharacterAtlases) {
        // The build reports a missing or broken atlas; here it is only skipped.
        if (!files->isFileExist(atlasFile)) continue;
        // Lives until the end of this pass of the loop and so covers the loading of one atlas.
        Log::Capture quiet;
        if (auto atlas = Atlas::loadFromFile(atlasFile))
            for (size_t page = 0; page < atlas->pages().size(); ++page)
                names.push_back(atlas->pagePath(int(page)));
    }
    std::vector<RefPtr<Texture2D>> textures;
    for (const std::string& name : names)
        if (files->isFileExist(name))
            if (auto t = Texture2D::createWithFile(name)) textures.push_back(std::move(t));
    return textures;
}

// Creates four items, each alone in its own menu; getMenu relies on that when it looks only at a
// menu's first child. The on and off pictures follow the effects and music settings, and each
// toggle gets the same picture for its normal and selected state.
void Main_Screen::addButtons() {
    const ScreenFactors f = factors();
    auto callback = [this](MenuItem* item) { ActionOnButton(item); };
    const Vec2 rest{f.x, f.y};
    const Vec2 big{times(kPulseFactor, f.x), times(kPulseFactor, f.y)};

    auto fx = MenuItemImage::create("MainScrren_Mic_On.png", "MainScrren_Mic_Off.png", callback);
    fx->setTag(kEffectsTag);
    fx->setScale(f.mean);
    m_menus[0] = addItemMenu(fx, 1500, 85, kButtonZ, true);
    fx->runAction(pulse(big, rest, kToggleWait));
    const char* fxImage = effects == 1 ? "MainScrren_Mic_On.png" : "MainScrren_Mic_Off.png";
    (void)fx->setNormalImage(std::string(fxImage));
    (void)fx->setSelectedImage(std::string(fxImage));
    m_effectsItem = fx.get();

    auto lang = MenuItemImage::create("MainScrren_Multi.png", "MainScrren_Multi.png", callback);
    lang->setTag(kLanguageTag);
    lang->setScale(f.x, f.y);
    m_menus[1] = addItemMenu(lang, 1500, 120, kButtonZ, true);
    // The menu is created at (1500, 120), and this move of zero length puts it at (960, 170).
    m_menus[1]->runAction(EaseBounceInOut::create(MoveTo::create(0.f, at(960, 170))));
    lang->runAction(pulse(big, rest, kToggleWait));
    m_languageItem = lang.get();

    auto mus = MenuItemImage::create("MainScrren_Sound_On.png", "MainScrren_Sound_Off.png", callback);
    mus->setTag(kMusicTag);
    mus->setScale(f.mean);
    m_menus[2] = addItemMenu(mus, -330, 68, kButtonZ, true);
    mus->runAction(pulse(big, rest, kMusicWait));
    const char* musImage = music == 1 ? "MainScrren_Sound_On.png" : "MainScrren_Sound_Off.png";
    (void)mus->setNormalImage(std::string(musImage));
    (void)mus->setSelectedImage(std::string(musImage));
    // init has already started the music, so a player who switched it off needs volume 0 now.
    // Start_BG_Sound only raises volumes and would not silence it.
    AudioEngine::getInstance()->setBackgroundMusicVolume(music == 1 ? 1.f : 0.f);
    m_musicItem = mus.get();

    auto play = MenuItemImage::create("MainScrren_Play1.png", "MainScrren_Play1.png", callback);
    play->setTag(kPlayTag);
    play->setScale(0.f); // its first pulse makes it pop up
    m_menus[3] = addItemMenu(play, 530, 90, kButtonZ, true);
    const float m = f.mean;
    play->runAction(pulse({times(kPulseFactor, m), times(kPulseFactor, m)}, {m, m}, kPlayWait));
    m_playItem = play.get();
}

// Leaves m_title pointing at either the single picture or the title box. The wobble, the squash,
// the hit test and the characters work on m_title without caring which it is.
void Main_Screen::addTitle() {
    const ScreenFactors f = factors();
    const ImageTitle* image = titleImage();
    if (!image) {
        addComposedTitle();
        return;
    }
    auto title = Sprite::create(image->file);
    title->setPosition(at(512, 384));
    title->setScale(f.x, f.y);
    m_title = addChild(title, 0);
    if (image->logLine) ENGINE_LOGD(kTag, "%s", image->logLine);
}

// The labels and the extra picture are children of the box, so they follow its scale, wobble and
// squash. Only the box is placed through at(); the rest uses the box's own coordinates.
void Main_Screen::addComposedTitle() {
    const ScreenFactors f = factors();
    auto box = Sprite::create(kTitleBox);
    box->setScale(f.mean);
    box->setPosition(at(512, 410));
    m_title = addChild(box, 0);

    const Size boxSize = box->getContentSize();
    auto forTitle = Sprite::create("Main_For title.png");
    forTitle->setPosition(boxSize.width * 0.5f + 20, boxSize.height * 0.5f + 30);
    m_forTitle = box->addChild(forTitle);

    // Runs over m_titleLabels and indexes kTitleLabels with the same i, so the member array must
    // not be longer than the table's six rows.
    for (size_t i = 0; i < m_titleLabels.size(); ++i) {
        const TitleLabel& title = kTitleLabels[i];
        auto label = Label::createWithTTF(OrbMultiLanguageString(title.key), kTitleFont, kTitleFontSize);
        label->setPosition(title.x, title.y);
        // All labels share one z, so the order of the table decides what covers what: the yellow
        // copy is added after its orange one and lies over it.
        box->addChild(label, kLabelZ);
        wrapText(label.get(), title.fitScaled ? title.fitWidth * f.x : title.fitWidth);
        label->setTextColor(title.fill);
        label->setRotation(title.rotation);
        m_titleLabels[i] = label.get();
    }
}

// Both figures are children of the title, placed in its coordinates, so they wobble and squash
// along with it. The girl's negative scaleX mirrors her.
void Main_Screen::addCharacters() {
    // Added to the title below its own z, so that the children peek out from behind it.
    struct Character {
        const char *json, *atlas;
        float scaleX, scaleY, rotation, x, y;
        const char* idle;
    };
    const Character girl{"girl.json", kCharacterAtlases[0], -0.8f, 0.8f, -35.f, 100.f, 100.f, "idle"};
    const Character boy{"boy.json", kCharacterAtlases[1], 0.72f, 0.72f, 35.f, 565.f, 100.f, "Idle"};
    for (const Character* c : {&girl, &boy}) {
        auto node = SkeletonAnimation::createWithFile(c->json, c->atlas, 1.f);
        node->setSkin("default");
        node->setDebugBonesEnabled(false);
        node->setScale(c->scaleX, c->scaleY);
        node->setRotation(c->rotation);
        node->setPosition(c->x, c->y);
        // A looping idle gives the track a current entry, behind which randomBatch appends.
        node->setAnimation(kCharacterTrack, c->idle, true);
        (c == &girl ? m_girl : m_boy) = m_title->addChild(node, -1);
    }
}

// Appends the whole of kBatch in its fixed order; nothing is chosen at random. idle and blink
// replace the two names that differ between the skeletons, and the other names are used as they
// stand, so both skeletons need them.
void Main_Screen::randomBatch(SkeletonAnimation* who, const char* idle, const char* blink) {
    if (!who) return;
    // A batch that outlasts the 12 s between appends would make the queue grow for as long as the screen
    // stays open; while a whole batch still waits, the next one is not needed yet.
    if (queuedEntries(who) >= kBatchLength) return;
    for (const char* name : kBatch) {
        // Comparing through a string_view compares the text; == on two char pointers would compare
        // addresses.
        const std::string_view n(name);
        const char* step = n == "idle" ? idle : n == "idle_EB" ? blink : name;
        who->addAnimation(kCharacterTrack, step, false, 0.f);
    }
    // Loops, so a figure whose queue has run out keeps moving until the next batch is appended
    // behind it.
    who->addAnimation(kCharacterTrack, idle, true, 0.f);
}

void Main_Screen::Random_Girl() {
    randomBatch(m_girl, "idle", "idle_EB");
}

void Main_Screen::Random_Boy() {
    randomBatch(m_boy, "Idle", "Idle_Eb");
}

// Turns the title by -2 degrees and back by 2, then rests for 2 s: a cycle of 2.4 s that ends at
// the angle it began with, so the title does not drift. Callers must stop a wobble that is already
// running, or the two rotations would add up.
void Main_Screen::Title_Entery_Effect() {
    if (!m_title) return;
    m_title->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.f), RotateBy::create(kWobbleStep, -kWobbleAngle),
                         RotateBy::create(kWobbleStep, kWobbleAngle), DelayTime::create(kWobbleRest))));
}

// Only raises volumes. A setting that is off is left alone, so this cannot undo the silence
// addButtons gave the music.
void Main_Screen::Start_BG_Sound() {
    AudioEngine* audio = AudioEngine::getInstance();
    if (effects == 1) audio->setEffectsVolume(1.f);
    if (music == 1) audio->setBackgroundMusicVolume(1.f);
}

void Main_Screen::call_custom_popup() {
    demoClass::ORBPromotion_ShowHomeScreenPopup(true);
    demoClass::ORBPromotion_ShowMoreButton();
}

void Main_Screen::level_Redirect() {
    // The picker's files may still be on their way (a browser fetches them while the home screen plays);
    // if they cannot come, a fresh home screen lets the child try again.
    whenFilesReady(
        this, kCommonFiles, [] { changeScene(Level_Screen::scene(), kPickerFade); },
        [] { Director::getInstance()->replaceScene(Main_Screen::scene()); });
}

// Finds an item by its current tag. After play was pressed its tag is kPlayPressedTag, so asking
// for kPlayTag then gives null.
MenuItemImage* Main_Screen::getItem(int tag) const {
    for (MenuItemImage* item : {m_effectsItem, m_languageItem, m_musicItem, m_playItem})
        if (item && item->getTag() == tag) return item;
    return nullptr;
}

// Compares only the first child's tag, which is enough because addButtons puts one item in each
// menu. The changed tag of a pressed play button counts here too.
Menu* Main_Screen::getMenu(int tag) const {
    for (Menu* menu : m_menus)
        if (menu && !menu->getChildren().empty() && menu->getChildren().front()->getTag() == tag) return menu;
    return nullptr;
}

// A tap on the title speaks the name and squashes the title. The point is compared directly with
// the title's box because the title is a direct child of this layer.
void Main_Screen::onTouchesBegan(const std::vector<Touch*>& touches) {
    storeTouch(touches);
    if (isMultiLanguagePopupOpen || !m_title) return;
    if (!m_title->getBoundingBox().containsPoint(m_touchPoint)) return;
    const ScreenFactors f = factors();
    // Touch goes off for as long as the wobble is paused; a second tap in that time would queue a
    // second Title_Entery_Effect.
    touchOff(kTouchAfter);
    // Removes the endless wobble; the squash below should have the title to itself.
    m_title->stopAllActions();
    AudioEngine::getInstance()->playEffect(localVoice("tumblewick.mp3"));
    const float m = f.mean;
    const float sm = times(kTitleSquash, m);
    const float sx = times(kTitleSquash, f.x), sy = times(kTitleSquash, f.y);
    // With all factors at 1 the scale goes to 0.8, then 1 by 0.8, 0.8 by 1, 1 by 0.8 and back to
    // 1.
    m_title->runAction(
        Sequence::create(ScaleTo::create(kTitleSquashStep, sm), ScaleTo::create(kTitleSquashStep, f.x, sy),
                         ScaleTo::create(kTitleSquashStep, sx, f.y),
                         ScaleTo::create(kTitleSquashStep, f.x, sy), ScaleTo::create(kTitleSquashStep, m)));
    // Runs on the screen and not on the title, so stopping the title's actions does not cancel the
    // restart of the wobble.
    runAction(Sequence::create(DelayTime::create(kTouchAfter),
                               CallFunc::create([this] { Title_Entery_Effect(); })));
}

// Handles all four buttons by tag. An open or pending language chooser blocks them all, since its
// flag is checked first.
void Main_Screen::ActionOnButton(MenuItem* sender) {
    if (isMultiLanguagePopupOpen) return;
    auto* item = dynamic_cast<MenuItemImage*>(sender);
    if (!item) return;
    AudioEngine* audio = AudioEngine::getInstance();
    const ScreenFactors f = factors();
    switch (item->getTag()) {
    case kEffectsTag:
        if (effects == 1) {
            effects = 0;
            (void)item->setNormalImage(std::string("MainScrren_Mic_Off.png"));
            audio->setEffectsVolume(0.f);
        } else {
            effects = 1;
            (void)item->setNormalImage(std::string("MainScrren_Mic_On.png"));
            audio->setEffectsVolume(1.f);
            // Played after the volume is back up, so that the player hears that effects are on.
            // Switching them off plays nothing here.
            Other_Sound();
        }
        break;
    case kLanguageTag: {
        Button_Off();
        scheduleOnce([this](float) { Button_On(); }, kLanguageButtonsOff, "Button_On");
        const float small = times(kLanguageSquash, f.mean);
        item->runAction(squash({small, small}, {f.mean, f.mean}, kLanguageSquashDown, kLanguageSquashUp));
        // Set before the wait for the fonts, so no other button acts in the meantime. If the files
        // cannot come, the failure callback clears it; otherwise it stays set when the chooser is
        // added.
        isMultiLanguagePopupOpen = true;
        Other_Sound();
        // The chooser writes every language's name: it waits for the fonts (a browser fetches them
        // once the home screen shows).
        whenFilesReady(
            this, kTextFiles,
            [this] {
                auto chooser = LanguageSelection::create();
                // The tag is what onKeyBackClicked uses to find the chooser; it does not rely on
                // the pointer kept here.
                language = addChild(chooser, kPopupZ, kLanguageChooserTag);
            },
            [] { isMultiLanguagePopupOpen = false; });
        break;
    }
    case kMusicTag: {
        Other_Sound();
        // Any value other than 1 counts as off and becomes 1. The result, 0 or 1, then serves
        // directly as the volume.
        music = music == 1 ? 0 : 1;
        audio->setBackgroundMusicVolume(float(music));
        const std::string image = music == 1 ? "MainScrren_Sound_On.png" : "MainScrren_Sound_Off.png";
        (void)item->setNormalImage(image);
        (void)item->setSelectedImage(image);
        break;
    }
    case kPlayTag: {
        // This also silences the back key, because onKeyBackClicked returns while touch is off.
        setTouchEnabled(false);
        // The screen is leaving: for the half second before the picker neither the buttons nor the
        // settings bar may start anything else (a pending Button_On would wake the buttons again).
        unschedule("Button_On");
        Button_Off();
        if (m_panel) m_panel->getMenu()->setEnabled(false);
        demoClass::ORBPromotion_HideMoreButton();
        // A further tap now lands in the default case, so level_Redirect is scheduled once.
        item->setTag(kPlayPressedTag);
        CCEffects::ShakingJelly_Circle_Inner(item, kShakeStep, kShakeSecond);
        audio->playEffect("particle 1.mp3");
        auto burst = ParticleSystem::create("Tool_Completion_Particle.plist");
        burst->setScale(f.x, f.y);
        burst->setPosition(at(525, 80));
        addChild(burst, kPopupZ);
        // The half second leaves time for the shake and the burst to show before the picker is
        // asked for.
        scheduleOnce([this](float) { level_Redirect(); }, kPickerAfter, "level_Redirect");
        break;
    }
    default: // 111 included: the play button was pressed already
        break;
    }
}

// Does nothing while touch is off, which includes the wait after play was pressed. Otherwise it
// closes an open chooser first and passes the key to the host only when there is none.
void Main_Screen::onKeyBackClicked() {
    if (!isTouchEnabled()) return;
    AudioEngine::getInstance()->stopAllEffects();
    if (auto* chooser = dynamic_cast<LanguageSelection*>(getChildByTag(kLanguageChooserTag))) {
        // Flag off, the chooser gone, the host's home popup and more button back.
        chooser->backKeyClose();
    } else {
        ENGINE_LOGD(kTag, "Open Web View......");
        demoClass::ORBPromotion_GetInstance();
    }
    ENGINE_LOGD(kTag, "Back Key Click");
}
