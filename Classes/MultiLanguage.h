// The translated-string lookup: every word on screen comes from "MultiLanguage.plist" by key, in the
// language the player chose or else the device's.
#pragma once

#include <string>

/// The text of `key` in the current language. Refreshes `LanguageID` first: the stored choice
/// ("IsLocalAppLanguage" / "MyMultiLanguageID") wins over the device language. A missing key, a missing
/// table or a too-short array gives the key itself (logged once per key). The text stays valid for the
/// life of the process; copy it into a label at once all the same.
const char* OrbMultiLanguageString(std::string key);
