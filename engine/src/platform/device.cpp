// The device language: set by the platform, else read from the process locale.
#include "engine/device.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
constexpr const char* kFallbackLanguage = "en";

std::mutex g_mutex;
std::string g_languageCode;
} // namespace

void Device::setLanguageCode(const std::string& code) {
    // Hosts send what their locale API gives: "en", but also "en-US", "en_US" or " EN ".
    size_t first = code.find_first_not_of(" \t\r\n");
    size_t last = code.find_last_not_of(" \t\r\n");
    std::string trimmed = first == std::string::npos ? std::string() : code.substr(first, last - first + 1);
    std::string lang = languageFromLocale(trimmed);
    if (lang.empty()) {
        for (char c : trimmed)
            lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Android's Locale.getLanguage() still gives the withdrawn ISO 639 codes for these two.
    if (lang == "iw") lang = "he";
    if (lang == "in") lang = "id";
    std::lock_guard lock(g_mutex);
    g_languageCode = lang;
}

std::string Device::languageFromLocale(const std::string& locale) {
    std::string lang;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang == "c" || lang == "posix") return {};
    return lang;
}

std::string Device::getLanguageCode() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_languageCode.empty()) return g_languageCode;
    }
    // The same order as setlocale(LC_MESSAGES, ""): the first variable that is set and not empty decides.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string lang = languageFromLocale(v);
        return lang.empty() ? kFallbackLanguage : lang;
    }
    return kFallbackLanguage;
}

} // namespace engine
