// The home screen: the title in the current language with two animated children peeking out behind it,
// the pulsing play button, the language button and the home settings panel. Music starts, a voice says
// the game's name, and the play button leads to the animal picker.
#pragma once

#include "menus/MenuScreen.h"

#include "engine/label.h"
#include "engine/menu_item_image.h"
#include "engine/skeleton_animation.h"
#include "engine/texture.h"

#include <array>

class settingmainpanel;

class Main_Screen : public MenuScreen {
public:
    // Item tags; the play button's tag changes once it is pressed, so a second press does nothing.
    static constexpr int kEffectsTag = 101;
    static constexpr int kLanguageTag = 102;
    static constexpr int kMusicTag = 103;
    static constexpr int kPlayTag = 104;
    static constexpr int kPlayPressedTag = 111;
    static constexpr int kLanguageChooserTag = 2373;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Main_Screen> create();
    /// The screen's largest pictures (background, title, the children's atlas pages) as textures, decoded
    /// on the workers and uploaded a few a frame, so that a screen shown before it (the splash) hides
    /// that work: while the caller holds them, the screen's build is given these very textures. Nothing
    /// is shown.
    static std::vector<engine::RefPtr<engine::Texture2D>> preloadPictures();

    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override;

    /// The callback of all four items, by tag.
    void ActionOnButton(engine::MenuItem* item);
    /// The endless title wobble.
    void Title_Entery_Effect();
    /// Queue the girl's / the boy's fixed animation batch behind what its track holds.
    void Random_Girl();
    void Random_Boy();
    /// Volumes up where the switches are on.
    void Start_BG_Sound();
    /// The host's home-screen promotion.
    void call_custom_popup();
    /// On to the animal picker.
    void level_Redirect();

    engine::Node* getTitle() const { return m_title; }
    /// The composed title's labels (null for an image title).
    const std::array<engine::Label*, 6>& getTitleLabels() const { return m_titleLabels; }
    engine::SkeletonAnimation* getGirl() const { return m_girl; }
    engine::SkeletonAnimation* getBoy() const { return m_boy; }
    engine::MenuItemImage* getItem(int tag) const;
    engine::Menu* getMenu(int tag) const;

protected:
    Main_Screen() : MenuScreen("Main_Screen") {}

private:
    void addButtons();
    void addTitle();
    void addComposedTitle();
    void addCharacters();
    void randomBatch(engine::SkeletonAnimation* who, const char* idle, const char* blink);

    engine::Sprite* m_background = nullptr;
    engine::Node* m_title = nullptr;
    engine::Sprite* m_forTitle = nullptr;
    std::array<engine::Label*, 6> m_titleLabels{};
    engine::SkeletonAnimation* m_girl = nullptr;
    engine::SkeletonAnimation* m_boy = nullptr;
    engine::MenuItemImage* m_effectsItem = nullptr;
    engine::MenuItemImage* m_languageItem = nullptr;
    engine::MenuItemImage* m_musicItem = nullptr;
    engine::MenuItemImage* m_playItem = nullptr;
    std::array<engine::Menu*, 4> m_menus{}; // effects, language, music, play
    settingmainpanel* m_panel = nullptr;    // child of this layer
};
