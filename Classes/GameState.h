// The state that crosses from one screen to the next: process-wide globals (engine thread only, so no
// locks) and the names of the keys kept in the settings store.
#pragma once

class SettingPanel;
class settingmainpanel;
class LanguageSelection;

extern int CurrentView;               // the chosen animal picture, 1 to 24
extern int puzzle_2_2_row;            // rows chosen for the next puzzle, 2 or 3
extern int puzzle_2_2_column;         // columns chosen for the next puzzle, 2 or 3
extern int No_Of_Rows;                // rows of the running puzzle
extern int No_Of_Columns;             // columns of the running puzzle
extern int Which_Page;                // the animal picker's page, 1 or 2
extern bool selectionArea;            // the piece-count chooser shows its confirmation view
extern int music;                     // background music on (1) or off (0); acts through the volume
extern int effects;                   // sound effects on (1) or off (0); acts through the volume
extern int LanguageID;                // the current language number, 0 to 54
extern float Btn_Scale;               // extra scale of some buttons
extern bool isIphone;                 // a small classic phone screen
extern bool isIphone5;                // wide phone layout; true after every launch
extern float ScalePixels;             // the running scene's vertical scale in percent, from the banner report
extern bool isMainScreen;             // the home screen is the running screen
extern bool isMultiLanguagePopupOpen; // the language chooser is open, or a screen must ignore input
extern SettingPanel* setting;         // the play scene's settings panel, while it runs
extern settingmainpanel* setting_main_obj; // the home screen's settings panel, while it runs
extern LanguageSelection* language;        // the open language chooser

/// Resets every global to its value at process start (tests).
void ResetGameState();

/// Keys of the settings store.
namespace StoreKey {
inline constexpr const char* IsLocalAppLanguage = "IsLocalAppLanguage";
inline constexpr const char* MyMultiLanguageID = "MyMultiLanguageID";
inline constexpr const char* Scale_Ratio = "Scale_Ratio";
inline constexpr const char* Ad_Gravity_Bottom = "Ad_Gravity_Bottom";
inline constexpr const char* isAdLoaded = "isAdLoaded";
inline constexpr const char* AdScaleRatio = "AdScaleRatio";
} // namespace StoreKey
