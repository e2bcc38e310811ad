// The asset folder check.
#include "asset_check.h"

#include "engine/log.h"

#include <filesystem>

namespace desktop {

bool checkAssetFolder(const std::string& dir, const std::vector<std::string>& expected) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        ENGINE_LOGE("runner", "asset folder %s does not exist: the game runs without pictures or sounds",
                    dir.c_str());
        return false;
    }
    for (const auto& name : expected)
        if (fs::is_regular_file(fs::path(dir) / name, ec)) return true;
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
