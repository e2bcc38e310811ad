// The device language as the game's language number: the two-letter codes in the order of the
// translations (13, English, when the code is not among them).
#pragma once

#include <string>

/// Number of languages the game has translations and voices for.
inline constexpr int kLanguageCount = 55;
/// English: the number of a language the game does not know.
inline constexpr int kFallbackLanguageID = 13;

/// The language number of a two-letter code, compared exactly; 13 when it is not in the table.
int LanguageNumberForCode(const std::string& code);
/// The code of a language number ("" outside 0 to 54).
std::string LanguageCodeForNumber(int id);
/// The language number of the device's language (the platform's language code).
int DeviceLanguageNumber();
