// Translated strings. The table is read again only when its file changes (its modification time or
// size), so an edited table shows on the next lookup while a screen's dozen lookups parse it once.
// Returned texts are interned so their pointers stay valid whatever the caller does next.
#include "MultiLanguage.h"

#include "CaptionFaces.h"
#include "GameState.h"
#include "LanguageCodes.h"

#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/user_default.h"

#include <filesystem>
#include <optional>
#include <set>
#include <unordered_set>

namespace {
constexpr const char* kTableFile = "MultiLanguage.plist";
constexpr const char* kTag = "MultiLanguage";

const char* intern(const std::string& text) {
    static std::unordered_set<std::string> texts; // node-based: element addresses never move
    return texts.insert(text).first->c_str();
}

// The parsed table, or nothing when it is missing or does not parse (that is logged, at each lookup).
const engine::PlistValue* table() {
    struct Cached {
        std::string path;
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
        std::optional<engine::PlistValue> table;
    };
    static Cached cached;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(kTableFile);
    if (path.empty()) {
        cached = {};
        return nullptr;
    }
    std::error_code ec;
    const auto mtime = std::filesystem::last_write_time(path, ec);
    const auto size = std::filesystem::file_size(path, ec);
    if (!cached.table || cached.path != path || cached.mtime != mtime || cached.size != size) {
        cached.table = engine::loadPlistFile(kTableFile); // logs the file name itself when it fails
        cached.path = path;
        cached.mtime = mtime;
        cached.size = size;
    }
    return cached.table ? &*cached.table : nullptr;
}

const char* fallback(const std::string& key, const char* why) {
    static std::set<std::string> reported;
    if (reported.insert(key).second)
        ENGINE_LOGW(kTag, "%s: %s \"%s\" for language %d; showing the key", kTableFile, why, key.c_str(),
                    LanguageID);
    return intern(key);
}
} // namespace

int CurrentLanguageNumber() {
    auto* store = engine::UserDefault::getInstance();
    if (!store->getBoolForKey(StoreKey::IsLocalAppLanguage, false)) return DeviceLanguageNumber();
    const int stored = store->getIntegerForKey(StoreKey::MyMultiLanguageID, 0);
    if (stored >= 0 && stored < kLanguageCount) return stored;
    // A number outside the tables would index past every translation and voice; the value is kept in
    // the store (the player's next pick mends it).
    static std::set<int> reported;
    if (reported.insert(stored).second)
        ENGINE_LOGW(kTag, "stored language %d out of range in %s; using the device language", stored,
                    store->filePath().c_str());
    return DeviceLanguageNumber();
}

namespace {
// The labels' fallback faces follow the language (Urdu in Nastaliq); set again only when it changes.
void useCaptionFaces(int language) {
    static int applied = -1;
    if (language == applied) return;
    applied = language;
    const auto families = captionfaces::fallbacksFor(LanguageCodeForNumber(language));
    engine::Label::setFallbackFonts({families.begin(), families.end()});
}
} // namespace

const char* OrbMultiLanguageString(std::string key) {
    LanguageID = CurrentLanguageNumber();
    useCaptionFaces(LanguageID);

    const engine::PlistValue* strings = table();
    if (!strings) return fallback(key, "no table for");
    const engine::PlistValue& entry = (*strings)[key];
    if (!entry.isArray()) return fallback(key, "no key");
    if (LanguageID < 0 || static_cast<size_t>(LanguageID) >= entry.asArray().size() ||
        !entry[static_cast<size_t>(LanguageID)].isString())
        return fallback(key, "no translation of");
    return intern(entry[static_cast<size_t>(LanguageID)].asString());
}

std::string localVoice(const std::string& file) {
    const std::string own = LanguageCodeForNumber(CurrentLanguageNumber()) + "/" + file;
    return engine::FileUtils::getInstance()->isFileExist(own) ? own : file;
}
