// The fold-out settings bar that both settings panels are: a settings button that slides the music,
// effects, share (and, on the play scene, back) buttons out beside it and folds them back again.
#pragma once

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/menu_item_image.h"

#include <vector>

/// How one panel differs from the other; the home and the play panel each give one.
struct SettingBarDef {
    const char* className = "SettingBar";
    /// The home panel writes its building steps to the log.
    bool logBuilding = false;
    /// Design points of the settings button and of the fanned buttons at rest.
    engine::Vec2 settingsAt{80, 710};
    engine::Vec2 fannedAt{80, 710};
    /// Tags of the buttons that slide out, in their order k = 1, 2, ... (the play panel adds back).
    std::vector<int> fanned{1002, 1003, 1004};
    /// Tags in the order the menu is made, the first drawn lowest.
    std::vector<int> drawOrder{1003, 1004, 1002, 1000};
    /// The effects button's picture when effects are on.
    const char* effectsOnImage = "Setting_Micon.png";
    /// +1: the bar folds out to the right of the settings button, -1: to the left.
    float foldSide = 1.f;
    /// Design point the fanned buttons slide back to.
    engine::Vec2 foldBackTo{80, 720};
};

class SettingBar : public engine::Layer {
public:
    static constexpr int kSettingsTag = 1000;
    static constexpr int kBackTag = 1001;
    static constexpr int kMusicTag = 1002;
    static constexpr int kEffectsTag = 1003;
    static constexpr int kShareTag = 1004;

    /// Seconds after opening before the fanned buttons take presses, and between two shares.
    static constexpr float kEnableDelay = 2.0f;
    static constexpr float kShareLock = 2.0f;
    /// The picture handed to the share sheet, in the writable folder.
    static constexpr const char* kShareFile = "Image_Save.png";

    bool init() override;

    /// The callback of every button; dispatches on the item's tag.
    void ActionOnSettingPanel(engine::MenuItem* item);
    /// Lets the fanned buttons take presses.
    void EnabledPanel();
    /// Makes the fanned buttons ignore presses.
    void DisabledPanel();
    /// Shows the settings button and the fanned buttons.
    void ShowSettingPanel();
    /// Hides them (the play scene does while a piece is held).
    void HideSettingPanel();
    /// Allows the next share.
    void reset_Share();

    /// The bar is folded out.
    bool isOpen() const { return m_open != 0; }
    /// A share started less than two seconds ago.
    bool isShareBusy() const { return m_shareBusy != 0; }
    /// The button with a tag of the table above, or nullptr.
    engine::MenuItemImage* getButton(int tag) const;
    /// The fanned buttons in their fold-out order.
    const std::vector<engine::MenuItemImage*>& getFannedButtons() const { return m_fanned; }
    engine::Menu* getMenu() const { return m_menu; }
    /// The id of the last click sound.
    unsigned getClickSound() const { return m_clickSound; }
    /// Whether the settings button is shown.
    bool areControlsShown() const;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

protected:
    explicit SettingBar(const SettingBarDef& def) : m_def(def) {}

    /// The play panel's way back to the animal picker.
    virtual void backPressed() {}
    /// Pulse and click of a pressed button.
    void pulse(engine::MenuItemImage* button);
    void clickSound();

private:
    engine::RefPtr<engine::MenuItemImage> makeButton(int tag, const char* image, engine::Vec2 designAt);
    void deviceScale(engine::Node* button) const;
    void toggleBar();
    void toggleMusic(engine::MenuItemImage* button);
    void toggleEffects(engine::MenuItemImage* button);
    void share(engine::MenuItemImage* button);
    void recordTouch(const std::vector<engine::Touch*>& touches);

    SettingBarDef m_def;
    int m_shareBusy = 0;
    unsigned m_clickSound = 0;
    int m_open = 0;
    engine::Menu* m_menu = nullptr;
    engine::MenuItemImage* m_settings = nullptr;
    std::vector<engine::MenuItemImage*> m_fanned; // owned by the menu
    engine::Vec2 m_touchPoint;
};
