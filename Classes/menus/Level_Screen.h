// The animal picker: 24 thumbnails on two pages of twelve that pop in one after another, arrows to turn
// the page, a back button and a language button. A tap speaks the animal's name, records the choice and
// opens the piece-count chooser.
#pragma once

#include "menus/MenuScreen.h"

#include "engine/menu_item_image.h"
#include "engine/sprite.h"

#include <array>

class LanguageSelection;

class Level_Screen : public MenuScreen {
public:
    static constexpr int kBackTag = 10;
    static constexpr int kLanguageTag = 11;
    static constexpr int kPreviousTag = 12;
    static constexpr int kNextTag = 13;
    static constexpr int kLanguageChooserTag = 2373;
    static constexpr int kAnimals = 24;
    static constexpr int kPerPage = 12;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Level_Screen> create();

    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override;

    /// Clears the input block of the language flag (unless a language chooser is open), then the back key
    /// and touch on.
    void setTouchON() override;
    /// Thumbnails and arrows answer from now on.
    void Set_Touch_OnScreen();
    /// The host's more button and full-screen ad, then the top menu answers.
    void Load_More();
    /// One of the two spoken prompts, chosen by a random bit.
    void Start_Sound();
    /// The callback of both arrows.
    void ActionOnNextPrv(engine::MenuItem* item);
    /// The callback of the back and language items.
    void ActionOnButton(engine::MenuItem* item);
    /// On to the piece-count chooser.
    void Navigation();
    /// Back to the home screen.
    void NavigationToHome();

    /// The thumbnail of animal n (1 to 24).
    engine::Sprite* getThumbnail(int n) const { return m_thumbs.at(size_t(n - 1)); }
    engine::Layer* getPage(int page) const { return m_pages.at(size_t(page - 1)); }
    engine::MenuItemImage* getItem(int tag) const;
    engine::Menu* getTopMenu() const { return m_topMenu; }
    engine::Menu* getArrowMenu(int tag) const { return tag == kPreviousTag ? m_previousMenu : m_nextMenu; }
    bool isPictureTouchOn() const { return m_pictureTouch; }

protected:
    Level_Screen() : MenuScreen("Level_Screen") {}

private:
    void addThumbnails();
    void addButtons();
    void showPage();
    // The open language chooser is found by its tag: it may close and remove itself.
    LanguageSelection* chooser() const;

    engine::Sprite* m_background = nullptr;
    std::array<engine::Layer*, 2> m_pages{};
    std::array<engine::Sprite*, kAnimals> m_thumbs{};
    engine::MenuItemImage* m_previous = nullptr;
    engine::MenuItemImage* m_next = nullptr;
    engine::MenuItemImage* m_back = nullptr;
    engine::MenuItemImage* m_languageItem = nullptr;
    engine::Menu* m_previousMenu = nullptr;
    engine::Menu* m_nextMenu = nullptr;
    engine::Menu* m_topMenu = nullptr;
    bool m_pictureTouch = false;
};
