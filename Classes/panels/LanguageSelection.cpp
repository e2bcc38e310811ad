// The language chooser. Depends on the scroll view for the list, on "LanguageName.plist" and the flag
// pictures, on the settings store for the stored choice and on the host bridge.
#include "panels/LanguageSelection.h"

#include "GameState.h"
#include "host/demoClass.h"
#include "menus/Main_Screen.h"
#include "screen/FilesReady.h"
#include "screen/ScreenFactors.h"

#include "engine/asset_stages.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/user_default.h"

#include <cstdio>

using namespace engine;

namespace {
constexpr const char* kTag = "LanguageSelection";
constexpr const char* kClick = "Other button.mp3";
constexpr const char* kNames = "LanguageName.plist";
constexpr int kBackgroundTag = 1000;
constexpr int kCloseTag = 1001;
constexpr int kCloseZ = 25;
constexpr int kListZ = 20;
constexpr float kListWidth = 600.f;
// Room the popup's frame leaves above and below the list, in design points.
constexpr float kLandscapeMargin = 200.f;
constexpr float kPortraitMargin = 500.f;
const Color3B kRowTint{27, 181, 247};
constexpr float kFlagScale = 0.7f;
constexpr float kTextSize = 30.f;
// Where flag, code and name sit across a row, as divisors of its width.
constexpr float kFlagAt = 7.5f;
constexpr float kCodeAt = 3.8f;
constexpr float kNameAt = 1.8f;
} // namespace

RefPtr<LanguageSelection> LanguageSelection::create() {
    RefPtr<LanguageSelection> l(new LanguageSelection());
    if (!l->init()) ENGINE_LOGE(kTag, "the language chooser could not be set up");
    return l;
}

// The comparison matters when another chooser has registered itself in language meanwhile: only
// this object's own entry is cleared.
LanguageSelection::~LanguageSelection() {
    // The hosts keep a plain pointer; it must not outlive the chooser.
    if (language == this) language = nullptr;
}

// Builds from back to front: the background with its box, the close button, then the scrolling
// list. From here until one of the ways out the host's popup and "more" button stay hidden.
bool LanguageSelection::init() {
    if (!Layer::init()) return false;
    setClassName("LanguageSelection");
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    demoClass::ORBPromotion_HideMoreButton();
    setTouchEnabled(true);
    // SettingBar::ActionOnSettingPanel ignores its buttons while this is true, so each way out
    // (CloseAction, Back_Key_Close, Navi) has to set it back to false.
    isMultiLanguagePopupOpen = true;

    const Size win = Director::getInstance()->getWinSize();
    const ScreenFactors f = screenFactors();
    // A square window counts as portrait.
    const bool landscape = win.width > win.height;

    auto bg = Sprite::create("Complete_PopupBg.png");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    bg->setScale(f.x, f.y);
    m_background = addChild(bg, 0, kBackgroundTag);

    // The box is a child of the background, so its position is in the background's own content
    // space and it takes over that node's scale.
    auto box = Sprite::create("PopUp_Box.png");
    const Size bgSize = bg->getContentSize();
    box->setPosition(bgSize.width * 0.5f, bgSize.height * 0.5f);
    box->setRotation(90.f);
    bg->addChild(box);

    auto close =
        MenuItemImage::create("PopUp_Close.png", "PopUp_Close.png", [this](MenuItem*) { CloseAction(); });
    close->setScale(f.x * Btn_Scale, f.y);
    close->setTag(kCloseTag);
    m_closeItem = close.get();
    auto menu = Menu::createWithItems(close);
    menu->setPosition(landscape ? at(850, 680) : at(700, 800));
    m_closeMenu = addChild(menu, kCloseZ);

    auto scroll = VEScrollView::create();
    scroll->setPosition(win.width * 0.5f, win.height * 0.5f);
    scroll->setScrollType(VEScrollView::kScrollVertical);
    // The height is what the window leaves after the margin: with f.y at 1, a landscape window 768
    // high gives a list of 568, a portrait window 1024 high one of 524.
    scroll->setViewSize(
        {kListWidth * f.x, win.height - (landscape ? kLandscapeMargin : kPortraitMargin) * f.y});
    scroll->setTapTarget(this, &LanguageSelection::scrollTouchHandler);
    m_scroll = scroll.get();
    // Needs m_scroll, because buildRows adds its cells through that pointer.
    buildRows();
    addChild(scroll, kListZ);
    return true;
}

// Makes one row per language number. The loop always runs to kLanguageCount, so a short or absent
// plist costs a row its texts but not its flag, its tag or its place in the list.
void LanguageSelection::buildRows() {
    const ScreenFactors f = screenFactors();
    const auto table = loadPlistFile(kNames);
    // Static, so that names and codes have something lasting to refer to when the plist did not
    // load.
    static const PlistValue kNone;
    const PlistValue& names = table ? (*table)["Name"] : kNone;
    const PlistValue& codes = table ? (*table)["LanguageCode"] : kNone;
    if (!table || names.asArray().size() < kLanguageCount || codes.asArray().size() < kLanguageCount)
        ENGINE_LOGW(kTag, "%s lacks some of the %d names or codes; those rows stay blank", kNames,
                    kLanguageCount);

    for (int i = 0; i < kLanguageCount; ++i) {
        auto row = Sprite::create("RoundBox.png");
        row->setScale(f.x, f.y);
        // The tag is the only link from a row back to its language; scrollTouchHandler and getRow
        // both depend on it.
        row->setTag(kRowTagBase + i);
        row->setColor(kRowTint);
        m_scroll->addCell(row);
        const Size size = row->getContentSize();

        char flagFile[32];
        // Flag files count from 1, languages from 0: language 0 has tag 10000 and FlagNo_1.png,
        // language 54 has tag 10054 and FlagNo_55.png.
        std::snprintf(flagFile, sizeof flagFile, "FlagNo_%d.png", i + 1);
        auto flag = Sprite::create(flagFile);
        // Children sit in the row's unscaled space. In a row 600 wide the flag is at x 80, the
        // code at about 158 and the name at about 333.
        flag->setPosition(size.width / kFlagAt, size.height * 0.5f);
        flag->setScale(kFlagScale);
        row->addChild(flag);

        auto code = Label::createWithSystemFont(codes[size_t(i)].asString(), "Arial Bold", kTextSize);
        code->setTextColor({0, 0, 0, 255});
        code->setPosition(size.width / kCodeAt, size.height * 0.5f);
        row->addChild(code);

        auto name = Label::createWithSystemFont(names[size_t(i)].asString(), "Arial", kTextSize);
        name->setTextColor({0, 0, 0, 255});
        name->setPosition(size.width / kNameAt, size.height * 0.5f);
        row->addChild(name);
    }
}

// Searches the cells by tag, so language 3 is the cell tagged 10003. A number outside 0 to 54
// matches no language row and gives nullptr.
Node* LanguageSelection::getRow(int languageNumber) const {
    if (!m_scroll) return nullptr;
    for (Node* cell : m_scroll->getAllCells())
        if (cell->getTag() == kRowTagBase + languageNumber) return cell;
    return nullptr;
}

void LanguageSelection::scrollTouchHandler(Node* node) {
    if (!node || m_picked) return;
    // Reverses the tagging in buildRows: tag 10012 is language 12.
    const int picked = node->getTag() - kRowTagBase;
    // Checked before anything is changed, so a tap on some other cell leaves the language as it
    // was and the chooser still usable.
    if (picked < 0 || picked >= kLanguageCount) {
        ENGINE_LOGW(kTag, "tapped row %d is no language", node->getTag());
        return;
    }
    // One pick: further taps while the new home screen is on its way change nothing.
    m_picked = true;
    // m_picked also turns CloseAction and Back_Key_Close into no-ops, so after a pick the chooser
    // is left only through Navi.
    setTouchEnabled(false);
    AudioEngine::getInstance()->playEffect(kClick);
    std::printf("scrollTouchHandler %d\n", node->getTag());
    std::fflush(stdout);
    // Must come before the calls below, which store the number, tell the host about it and choose
    // the files by it.
    LanguageID = picked;
    auto* store = UserDefault::getInstance();
    store->setBoolForKey(StoreKey::IsLocalAppLanguage, true);
    store->flush();
    store->setIntegerForKey(StoreKey::MyMultiLanguageID, LanguageID);
    store->flush();
    demoClass::ORBPromotion_ShowMoreButton();
    demoClass::My_LanguageCodeIs(LanguageID);
    // Asked for before the delay starts, so loading can already be under way when Navi begins to
    // wait.
    AssetStages::request(languageFiles(LanguageID));
    scheduleOnce([this](float) { Navi(); }, kNaviDelay, "Navi");
}

void LanguageSelection::Navi() {
    // The new home screen shows the language's title and its cheers follow: wait for its files (a
    // browser fetches them now); a language whose files cannot come still changes the words.
    auto goHome = [this] {
        RefPtr<LanguageSelection> keep(this); // removing it from its host may drop the last reference
        // Cleared before the new home screen is built, so that screen does not start with its
        // buttons blocked.
        isMultiLanguagePopupOpen = false;
        Director::getInstance()->replaceScene(Main_Screen::scene());
        removeFromParent();
    };
    // goHome is given for both outcomes, files ready and files failed, so a pick leads to the home
    // screen either way.
    whenFilesReady(this, languageFiles(LanguageID), goHome, goHome);
}

// Undoes what init hid, but brings the home screen popup back only when the host is the main
// screen.
void LanguageSelection::CloseAction() {
    if (m_picked) return;
    AudioEngine::getInstance()->playEffect(kClick);
    demoClass::ORBPromotion_ShowMoreButton();
    isMultiLanguagePopupOpen = false;
    if (isMainScreen) demoClass::ORBPromotion_ShowHomeScreenPopup(true);
    leaveHost();
}

void LanguageSelection::Back_Key_Close() {
    if (m_picked) return;
    isMultiLanguagePopupOpen = false;
    // The layer leaves its host before the remaining calls here, so this reference keeps the
    // object alive until the method returns.
    RefPtr<LanguageSelection> keep(this);
    leaveHost();
    if (isMainScreen) demoClass::ORBPromotion_ShowHomeScreenPopup(true);
    demoClass::ORBPromotion_ShowMoreButton();
}

void LanguageSelection::leaveHost() {
    // The host may hold the last reference; without this one the object could be destroyed while
    // its own removeFromParent is still running.
    RefPtr<LanguageSelection> keep(this);
    removeFromParent();
}

// Each touch handler keeps just the first touch, converted to this layer's space; an empty list
// leaves the last point standing.
void LanguageSelection::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}
void LanguageSelection::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}
void LanguageSelection::onTouchesEnded(const std::vector<Touch*>& touches) {
    if (!touches.empty()) m_touchPoint = convertToNodeSpace(touches.front()->getLocation());
}
