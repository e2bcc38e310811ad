// Asset search paths and the writable folder. Every name is checked before it touches the file system,
// since names also come from the host and from data files.
#include "engine/file_utils.h"

#include "engine/log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace engine {

namespace {
// Whole-file reads beyond this are refused: no asset comes near it, and a hostile name
// (a device file, say) must not exhaust memory.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// Takes an environment variable only when it holds an absolute path, which also rules out an empty
// one; the temporary folder is the last resort. Each result ends in a slash because names are
// appended to it directly.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/jigsaw/";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/jigsaw/";
    return (fs::temp_directory_path() / "jigsaw").string() + "/";
}

// Lets callers join folder and name by plain concatenation. An empty string stays empty, since a
// slash added to it would mean the root folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
} // namespace

// Created on the first call and not deleted here, so it stays usable while other static objects
// are being destroyed.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : m_writablePath(defaultWritablePath()) {}

// Goes through addSearchPath, so empty and repeated folders drop out and the given order becomes
// the lookup order.
void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    m_searchPaths.clear();
    for (const auto& d : dirs)
        addSearchPath(d);
}

void FileUtils::addSearchPath(const std::string& dir) {
    if (dir.empty()) return;
    // A host that adds its folder on every start must not grow the list.
    const std::string path = withSlash(dir);
    // Compared after the slash is added, so "assets" and "assets/" count as one folder, which
    // keeps its first position.
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), path) != m_searchPaths.end()) return;
    m_searchPaths.push_back(path);
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    auto reject = [&](const char* why) {
        ENGINE_LOGE("files", "rejected file name '%s': %s", name.c_str(), why);
        return false;
    };
    if (name.empty()) return reject("empty");
    // The system calls stop at a NUL, so the file opened would differ from the name checked.
    if (name.find('\0') != std::string::npos) return reject("contains NUL");
    if (name.front() == '/') return reject("absolute path");
    // Compares whole path components: "a/../b.png" is refused, while "a..b.png" passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..") return reject("'..' leaves the asset folders");
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isSafeRelativeName(name)) return "";
    // With an error_code the checks report an unreadable folder as no match instead of throwing.
    std::error_code ec;
    for (const auto& dir : m_searchPaths) {
        std::string p = dir + name;
        if (fs::is_regular_file(p, ec)) return p;
    }
    // The writable folder comes last, so a file saved there cannot hide an asset of the same name.
    std::string p = m_writablePath + name;
    if (fs::is_regular_file(p, ec)) return p;
    ENGINE_LOGW("files", "file not found: %s", name.c_str());
    return "";
}

// Searches the same folders as fullPathForFilename but logs nothing, so callers can probe for
// optional files.
bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::error_code ec;
    for (const auto& dir : m_searchPaths)
        if (fs::is_regular_file(dir + name, ec)) return true;
    return fs::is_regular_file(m_writablePath + name, ec);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    // The size is known and checked before the buffer is allocated.
    auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        ENGINE_LOGE("files", "cannot read %s", name.c_str());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data(size);
    // A file that shrank since the size was taken gives a short read, which fails here. An empty
    // file succeeds with an empty vector.
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size))) {
        ENGINE_LOGE("files", "cannot read %s", name.c_str());
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// Creates the folder on demand at each call. The path is returned even when that fails, so a
// caller cannot tell failure from the result.
std::string FileUtils::getWritablePath() const {
    std::error_code ec;
    fs::create_directories(m_writablePath, ec);
    if (ec)
        ENGINE_LOGE("files", "cannot create the writable folder %s: %s", m_writablePath.c_str(),
                    ec.message().c_str());
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty folder would make later names resolve against the working directory, so the old one
    // is kept.
    if (dir.empty()) return;
    m_writablePath = withSlash(dir);
}

} // namespace engine
