// The piece-count chooser, between the animal picker and the play scene. Its confirmation view shows the
// chosen picture with "continue" and "cancel"; its choice view has two drop-down boxes for the rows and
// the columns (2 or 3 each) and "start". Which view is fixed when the screen is built, from selectionArea.
#pragma once

#include "menus/MenuScreen.h"

#include "engine/label.h"
#include "engine/menu_item_image.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class selectionConfirm : public MenuScreen {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<selectionConfirm> create();

    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override;

    /// The end of a rows / columns drop-down movement: that group answers again.
    void callingTrue();
    void callingTrue2();
    /// "CHOOSE THE NUMBER OF PIECES.mp3".
    void Start_Sound();
    /// The back item of the choice view.
    void LevelSction();
    /// Rebuilds the screen (in the view selectionArea now names).
    void redirect();
    /// Back to the animal picker.
    void Navigate_To_Level();
    void Level();
    /// On to the play scene.
    void Navigate_To_RND();

    /// One drop-down group: the box that shows the choice and the two options that slide out below it.
    struct DropDown {
        engine::Sprite* box = nullptr;
        engine::Label* boxLabel = nullptr;
        engine::Sprite* three = nullptr;
        engine::Sprite* two = nullptr;
        float x = 0.f;        // design x of the group
        float closeVia = 0.f; // design x the "3" option passes on its way back
        bool busy = false;
        int* choice = nullptr; // puzzle_2_2_row or puzzle_2_2_column
        bool isClosed() const;
        bool isOpen() const;
    };

    bool isConfirmationView() const { return m_confirmation; }
    engine::Sprite* getContinueButton() const { return m_continue; }
    engine::Sprite* getCancelButton() const { return m_cancel; }
    engine::Sprite* getStartButton() const { return m_start; }
    engine::MenuItemImage* getBackItem() const { return m_backItem; }
    const DropDown& getRows() const { return m_rows; }
    const DropDown& getColumns() const { return m_columns; }

protected:
    selectionConfirm() : MenuScreen("selectionConfirm") {}

private:
    void buildConfirmationView();
    void buildChoiceView();
    /// A caption from the translation table, fitted, outlined and filled.
    engine::Label* addCaption(engine::Node* parent, const char* key, float size, engine::Vec2 at,
                              float fitWidth, engine::Color4B outline, engine::Color4B fill, int z);
    void buildDropDown(DropDown& g, engine::Node* optionsParent, float x, float closeVia, int* choice,
                       engine::Vec2 threeLabelAt);
    void open(DropDown& g);
    void close(DropDown& g, float via);
    void choose(DropDown& g, int n);
    /// The box and option tests of one group, in their order; true when one of them acted.
    bool tapGroup(DropDown& g, engine::Vec2 p);
    /// A button leads away: nothing of the view answers any more, the back item and the back key
    /// included, until the scene is left.
    void leaving();

    bool m_confirmation = true;
    engine::Sprite* m_background = nullptr;
    engine::ParticleSystem* m_shine = nullptr;
    engine::Sprite* m_book = nullptr;
    engine::Sprite* m_picture = nullptr;
    engine::Sprite* m_continue = nullptr;
    engine::Sprite* m_cancel = nullptr;
    engine::Sprite* m_start = nullptr;
    engine::MenuItemImage* m_backItem = nullptr;
    engine::Menu* m_backMenu = nullptr;
    engine::Label* m_heading = nullptr;
    engine::Label* m_rowsCaption = nullptr;
    engine::Label* m_columnsCaption = nullptr;
    DropDown m_rows;
    DropDown m_columns;
};
