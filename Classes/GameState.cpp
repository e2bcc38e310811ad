// The globals with their values at process start.
#include "GameState.h"

// Defines the process-wide globals and a function that puts them back. Each start value stands
// twice, here and in ResetGameState, so a new default must be entered in both places or a reset
// will differ from a fresh start.
int CurrentView = 1;
int puzzle_2_2_row = 2;
int puzzle_2_2_column = 2;
int No_Of_Rows = 0;
int No_Of_Columns = 0;
int Which_Page = 1;
bool selectionArea = true;
int music = 1;
int effects = 1;
int LanguageID = 10;
float Btn_Scale = 1.0f;
bool isIphone = false;
bool isIphone5 = false;
float ScalePixels = 100.0f;
bool isMainScreen = false;
bool isMultiLanguagePopupOpen = false;
SettingPanel* setting = nullptr;
settingmainpanel* setting_main_obj = nullptr;
LanguageSelection* language = nullptr;

void ResetGameState() {
    CurrentView = 1;
    puzzle_2_2_row = 2;
    puzzle_2_2_column = 2;
    No_Of_Rows = 0;
    No_Of_Columns = 0;
    Which_Page = 1;
    selectionArea = true;
    music = 1;
    effects = 1;
    LanguageID = 10;
    Btn_Scale = 1.0f;
    isIphone = false;
    isIphone5 = false;
    ScalePixels = 100.0f;
    isMainScreen = false;
    isMultiLanguagePopupOpen = false;
    // Only the pointers are cleared; the panels they point to are not deleted.
    setting = nullptr;
    setting_main_obj = nullptr;
    language = nullptr;
}
