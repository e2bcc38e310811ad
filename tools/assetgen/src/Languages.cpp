// Languages: codes in the game's own order. Flags pick the country that fits the language best;
// Esperanto gets a globe. Three codes of the game's table name a country or nothing: "ad" is Andorra's
// Catalan, "em" English (Emirates) and "px" English (US), each with the texts of the language it speaks.
#include "Languages.h"

#include <cstdio>

namespace assetgen {

// Maps each upper-case letter to its regional indicator by its distance from 'A', with 0x1f1e6
// standing for 'A'. "DE" has distances 3 and 4 and becomes "1f1e9-1f1ea". A string of any other
// length comes back unchanged, which is how the "1f30d" of Esperanto gets through. Lower-case
// letters would land outside the indicator range.
std::string Languages::flagOf(const std::string& country) {
    if (country.size() != 2) return country; // already an emoji file name
    char buf[32];
    std::snprintf(buf, sizeof buf, "%x-%x", 0x1f1e6 + (country[0] - 'A'), 0x1f1e6 + (country[1] - 'A'));
    return buf;
}

// The table is built by the lambda on the first call and kept for the life of the program, so
// callers may hold on to the reference and to the entries in it.
const std::vector<LanguageInfo>& Languages::all() {
    static const std::vector<LanguageInfo> table = [] {
        struct Row {
            const char *code, *name, *country, *voice, *texts = nullptr;
        };
        // A row's position is the language number, so rows must not be reordered: "en" stands at
        // index 13, which is kEnglish. There must be exactly kCount rows. One more does not
        // compile, and one fewer leaves a row of null pointers, from which no std::string can be
        // made.
        const Row rows[kCount] = {
            {"ad", "Català (Andorra)", "AD", "ca", "ca"},
            {"af", "Afrikaans", "ZA", "af"},
            {"ar", "العربية", "SA", "ar"},
            {"be", "Беларуская", "BY", "be"},
            {"bg", "Български", "BG", "bg"},
            {"bn", "বাংলা", "BD", "bn"},
            {"bs", "Bosanski", "BA", "bs"},
            {"ca", "Català", "AD", "ca"},
            {"cs", "Čeština", "CZ", "cs"},
            {"da", "Dansk", "DK", "da"},
            {"de", "Deutsch", "DE", "de"},
            {"el", "Ελληνικά", "GR", "el"},
            {"em", "English (Emirates)", "AE", "", "en"},
            {"en", "English", "GB", "en-gb"},
            {"eo", "Esperanto", "1f30d", "eo"},
            {"es", "Español", "ES", "es"},
            {"et", "Eesti", "EE", "et"},
            {"fa", "فارسی", "IR", "fa"},
            {"fi", "Suomi", "FI", "fi"},
            {"fr", "Français", "FR", "fr"},
            {"he", "עברית", "IL", "he"},
            {"hi", "हिन्दी", "IN", "hi"},
            {"hr", "Hrvatski", "HR", "hr"},
            {"hu", "Magyar", "HU", "hu"},
            {"id", "Bahasa Indonesia", "ID", "id"},
            {"it", "Italiano", "IT", "it"},
            {"ja", "日本語", "JP", "ja"},
            {"ka", "ქართული", "GE", "ka"},
            {"kn", "ಕನ್ನಡ", "IN", "kn"},
            {"ko", "한국어", "KR", "ko"},
            {"lt", "Lietuvių", "LT", "lt"},
            {"lv", "Latviešu", "LV", "lv"},
            {"mk", "Македонски", "MK", "mk"},
            {"mr", "मराठी", "IN", "mr"},
            {"nl", "Nederlands", "NL", "nl"},
            {"no", "Norsk", "NO", "nb"},
            {"pa", "ਪੰਜਾਬੀ", "IN", "pa"},
            {"pl", "Polski", "PL", "pl"},
            {"pt", "Português (Brasil)", "BR", "pt-br"}, // texts and voice are Brazilian
            {"px", "English (US)", "US", "en-us", "en"},
            {"ro", "Română", "RO", "ro"},
            {"ru", "Русский", "RU", "ru"},
            {"sk", "Slovenčina", "SK", "sk"},
            {"sl", "Slovenščina", "SI", "sl"},
            {"sq", "Shqip", "AL", "sq"},
            {"sr", "Српски", "RS", "sr"},
            {"sv", "Svenska", "SE", "sv"},
            {"ta", "தமிழ்", "IN", "ta"},
            {"te", "తెలుగు", "IN", "te"},
            {"th", "ไทย", "TH", "th"},
            {"tr", "Türkçe", "TR", "tr"},
            {"uk", "Українська", "UA", "uk"},
            {"ur", "اردو", "PK", "ur"},
            {"vi", "Tiếng Việt", "VN", "vi"},
            {"zh", "中文（简体）", "CN", "cmn-latn-pinyin"},
        };
        std::vector<LanguageInfo> out;
        // The fifth column is filled in just for rows that borrow another language's texts;
        // elsewhere it is null and the row's own code is used. So "de" reads the column "de",
        // while "px" reads "en".
        for (int i = 0; i < kCount; ++i)
            out.push_back({i, rows[i].code, rows[i].name, flagOf(rows[i].country), rows[i].voice,
                           rows[i].texts ? rows[i].texts : rows[i].code});
        return out;
    }();
    return table;
}

} // namespace assetgen
