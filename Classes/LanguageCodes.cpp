// The language-code table. Its order is the order of the translation tables and the voice files.
#include "LanguageCodes.h"

#include "engine/device.h"

#include <array>
#include <string_view>

namespace {
// Turns two-letter codes into language numbers and back through one table, in which a code's index
// is its number. Inserting or moving an entry renumbers the languages behind it, including a
// choice already kept in the settings store.
constexpr std::array<std::string_view, kLanguageCount> kCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
};
} // namespace

int LanguageNumberForCode(const std::string& code) {
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code) return static_cast<int>(i);
    }
    // "fr" is found at index 19, while "EN" matches nothing and ends here.
    return kFallbackLanguageID;
}

std::string LanguageCodeForNumber(int id) {
    if (id < 0 || id >= kLanguageCount) return {};
    return std::string(kCodes[static_cast<size_t>(id)]);
}

int DeviceLanguageNumber() {
    return LanguageNumberForCode(engine::Device::getLanguageCode());
}
