// The key-value settings store, kept in one human-readable file in the writable folder and shared with
// the host layer. Saves are atomic; a corrupt file is moved aside and defaults are used.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    /// Forgets the loaded store (tests; after the writable folder changes).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0.f);
    std::string getStringForKey(const std::string& key, const std::string& def = "");

    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);

    /// Writes the store to disk atomically. False (and a log line) when it could not.
    bool flush();
    /// Reads the file again if another writer saved it since.
    void reloadIfChanged();
    /// The file's full path.
    std::string filePath() const;

private:
    UserDefault();
    using Value = std::variant<bool, int, float, std::string>;
    std::map<std::string, Value> m_values;
    std::string m_path;
    long long m_loadedStamp = 0;
};

}  // namespace engine
