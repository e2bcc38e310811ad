// Translated strings, read afresh from the table at every lookup (lookups happen only while screens are
// built). Returned texts are interned so their pointers stay valid whatever the caller does next.
#include "MultiLanguage.h"

#include "GameState.h"
#include "LanguageCodes.h"

#include "engine/log.h"
#include "engine/plist.h"
#include "engine/user_default.h"

#include <set>
#include <unordered_set>

namespace {
constexpr const char* kTableFile = "MultiLanguage.plist";
constexpr const char* kTag = "MultiLanguage";

const char* intern(const std::string& text) {
    static std::unordered_set<std::string> texts; // node-based: element addresses never move
    return texts.insert(text).first->c_str();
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

const char* OrbMultiLanguageString(std::string key) {
    LanguageID = CurrentLanguageNumber();

    auto table = engine::loadPlistFile(kTableFile); // logs the file name itself when it fails
    if (!table) return fallback(key, "no table for");
    const engine::PlistValue& entry = (*table)[key];
    if (!entry.isArray()) return fallback(key, "no key");
    if (LanguageID < 0 || static_cast<size_t>(LanguageID) >= entry.asArray().size() ||
        !entry[static_cast<size_t>(LanguageID)].isString())
        return fallback(key, "no translation of");
    return intern(entry[static_cast<size_t>(LanguageID)].asString());
}
