// The translated-string lookup: every word on screen comes from "MultiLanguage.plist" by key, in the
// language the player chose or else the device's.
#pragma once

#include <string>

/// The text of `key` in the current language. Refreshes `LanguageID` first: the stored choice
/// ("IsLocalAppLanguage" / "MyMultiLanguageID") wins over the device language. A missing key, a missing
/// table or a too-short array gives the key itself (logged once per key). The text stays valid for the
/// life of the process; copy it into a label at once all the same.
const char* OrbMultiLanguageString(std::string key);

/// The language number the game runs in: the stored choice when the player made one and it names a
/// language, else the device's. Launch and every lookup take it from here, so a stored number outside
/// 0 to 54 (logged once per value) falls back to the device language in both.
int CurrentLanguageNumber();

/// The voice of `file` in the current language: "<code>/<file>" (the language's code, the English file's
/// name) where the pack has it, else `file` itself, the English voice.
std::string localVoice(const std::string& file);
