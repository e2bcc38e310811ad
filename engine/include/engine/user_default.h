// The key-value settings store, kept in one human-readable file in the writable folder and shared with
// the host layer. Saves are atomic; a corrupt file is moved aside and defaults are used.
//
// The file is "UserDefault.json" in FileUtils::getWritablePath(): one flat JSON object (UTF-8), where the
// JSON type of a value is its type, so a writer needs no JSON library:
//
//     {
//       "AdScaleRatio": 0.5,
//       "IsLocalAppLanguage": true,
//       "MyMultiLanguageID": 13,
//       "name": "text"
//     }
//
//   true / false                          bool
//   a number without '.', 'e' or 'E'      integer
//   a number with '.', 'e' or 'E'         float (the store always writes a '.', e.g. 1.0)
//   a string                              string
// Other values (null, arrays, objects) are skipped with one log line and not written back.
//
// Another writer (the host layer) must save the same way the store does: take the write lock on
// "UserDefault.json.lock" (an fcntl lock on the whole file), read the file, write a new temporary file in
// the same folder, rename it over "UserDefault.json", release the lock. Temporary names
// "UserDefault.json.tmp-<pid>[-<n>]" are the store's own. A save is at most 16 MiB, the most the store
// reads. Every get and set first checks (one stat) whether the file changed and reloads it, keeping this
// process's unsaved sets on top, so reads after another writer's save see its values.
//
// Each set writes to the trace: {"kind":"store", "key":key, "value":value} (value in its JSON type).
// Main thread only, like the rest of the engine's game-facing API.
#pragma once

#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    /// The store, loaded on first use from the writable folder of that moment.
    static UserDefault* getInstance();
    /// Forgets the loaded store (tests; after the writable folder changes). Unsaved sets are lost.
    static void destroyInstance();
    /// True between getInstance() and destroyInstance(): the store is open.
    static bool hasInstance();

    /// The stored value, or `def` when the key is absent. A value of another type converts when it can:
    /// numbers to each other (float to int truncates), bool to 0 / 1, numeric or "true" / "false" text.
    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0.f);
    /// Text as stored; other types in their JSON spelling.
    std::string getStringForKey(const std::string& key, const std::string& def = "");

    /// Sets the value in memory (the key takes the new type); flush() saves it.
    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    /// Infinity and NaN have no JSON form: they are refused with a log line and the old value stays.
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);

    /// Writes the store to disk atomically, under the writers' lock (temporary file, fsync, rename, fsync
    /// of the folder). Waits while another writer saves. Cheap when nothing changed since the last save.
    /// False (and a log line) when it could not, or when the file would be too large to read back; the
    /// unsaved values are kept for the next try.
    bool flush();
    /// Reads the file again if another writer saved it since.
    void reloadIfChanged();
    /// The file's full path.
    std::string filePath() const;

    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    UserDefault();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
