// Facts about the device that the platform layer supplies: for now its language.
#pragma once

#include <string>

namespace engine {

class Device {
public:
    /// Sets the device language (the runner's --lang, the Android host's locale): blanks trimmed, only the
    /// language part of a tag ("en-US", "pt_BR"), lower case, and Android's old "iw" / "in" read as
    /// "he" / "id". "" forgets it, so the locale is used again.
    static void setLanguageCode(const std::string& code);
    /// The device language as a two-letter lower-case code: the one set, else from the locale
    /// (LC_ALL, LC_MESSAGES, LANG), else "en".
    static std::string getLanguageCode();
    /// The language part of a locale name ("de_DE.UTF-8" gives "de"; "C", "POSIX" and "" give "").
    static std::string languageFromLocale(const std::string& locale);
};

} // namespace engine
