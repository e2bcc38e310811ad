// Files and folders: asset search paths, full-path lookup, whole-file reads and the writable folder.
// Names that come from outside the code never reach outside those folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& dirs);
    void addSearchPath(const std::string& dir);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    /// The full path of an asset name, "" (and one log line) when it is missing or unsafe.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// The whole file, or nothing (with a log line).
    [[nodiscard]] std::optional<std::string> getStringFromFile(const std::string& name) const;
    [[nodiscard]] std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name) const;

    /// The folder the game may write to, with a trailing '/'. Created when missing.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    /// True for a relative name with no ".." part and no NUL; logs a rejected name.
    static bool isSafeRelativeName(const std::string& name);

private:
    FileUtils();
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

} // namespace engine
