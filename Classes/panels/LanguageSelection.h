// The language chooser: a popup over the home screen or the animal picker with a scrolling list of the
// 55 languages (flag, code, name in its own script). A pick is stored and opens a new home screen in the
// new language.
#pragma once

#include "panels/VEScrollView.h"

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/menu_item_image.h"
#include "engine/sprite.h"

class LanguageSelection : public engine::Layer {
public:
    /// The hosting screens add the chooser at this z-order and with this tag.
    static constexpr int kHostZ = 10000;
    static constexpr int kHostTag = 2373;
    /// A row's tag is this plus its language number.
    static constexpr int kRowTagBase = 10000;
    static constexpr int kLanguageCount = 55;
    /// Seconds from a pick to the new home screen.
    static constexpr float kNaviDelay = 0.1f;

    /// A new chooser; never null.
    static engine::RefPtr<LanguageSelection> create();
    ~LanguageSelection() override;
    bool init() override;

    /// The scroll view's tap report: picks the row's language.
    void scrollTouchHandler(engine::Node* node);
    /// The close button: back to the hosting screen, the language unchanged.
    void CloseAction();
    /// After a pick: a new home screen in the new language, without a transition.
    void Navi();
    /// The hosting screen's back key while the chooser is open: closes it like the home screen and the
    /// animal picker do (no sound; the host stops the effects itself).
    void backKeyClose();

    VEScrollView* getScrollView() const { return m_scroll; }
    engine::Sprite* getBackground() const { return m_background; }
    engine::MenuItemImage* getCloseItem() const { return m_closeItem; }
    engine::Menu* getCloseMenu() const { return m_closeMenu; }
    /// The row of a language number, or nullptr.
    engine::Node* getRow(int languageNumber) const;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

protected:
    LanguageSelection() = default;

private:
    void buildRows();
    void leaveHost();

    VEScrollView* m_scroll = nullptr;
    engine::Sprite* m_background = nullptr;
    engine::MenuItemImage* m_closeItem = nullptr;
    engine::Menu* m_closeMenu = nullptr;
    engine::Vec2 m_touchPoint;
    bool m_picked = false; // a pick is on its way to the new home screen
};
