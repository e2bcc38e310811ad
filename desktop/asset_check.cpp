// The asset folder check.
#include "asset_check.h"

#include "engine/log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace desktop {

// Checks the folder first, then its permissions, then its files. The first expected file that
// exists decides the result: with Splash.png missing, a readable MultiLanguage.plist is enough,
// but an unreadable Splash.png fails without trying the next.
bool checkAssetFolder(const std::string& dir, const std::vector<std::string>& expected) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool folder = fs::is_directory(dir, ec);
    if (!folder && ec != std::errc::permission_denied) {
        ENGINE_LOGE("runner", "asset folder %s does not exist: the game runs without pictures or sounds",
                    dir.c_str());
        return false;
    }
    // A folder that is there but shut to us is said as such, not as one without a pack.
    if (ec == std::errc::permission_denied || ::access(dir.c_str(), R_OK | X_OK) != 0) {
        // The reason comes from ec when the folder lookup itself was refused, otherwise from the
        // errno that access() has just set.
        ENGINE_LOGE("runner", "asset folder %s cannot be read (%s): the game runs without pictures or sounds",
                    dir.c_str(), std::strerror(ec ? ec.value() : errno));
        return false;
    }
    for (const auto& name : expected) {
        const std::string path = (fs::path(dir) / name).string();
        // Passing ec keeps a failed lookup from throwing; such a file counts as absent.
        if (!fs::is_regular_file(path, ec)) continue;
        if (::access(path.c_str(), R_OK) == 0) return true;
        ENGINE_LOGE("runner",
                    "asset folder %s: %s cannot be read (%s): the game runs without pictures or sounds",
                    dir.c_str(), name.c_str(), std::strerror(errno));
        return false;
    }
    // Joins the names as "Splash.png, MultiLanguage.plist" for the message. An empty list also
    // ends here and returns false.
    std::string names;
    for (const auto& name : expected)
        names += (names.empty() ? "" : ", ") + name;
    ENGINE_LOGE("runner",
                "asset folder %s holds no asset pack (none of %s): the game runs without pictures "
                "or sounds",
                dir.c_str(), names.c_str());
    return false;
}

} // namespace desktop
