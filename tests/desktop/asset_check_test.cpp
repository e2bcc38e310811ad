// The runner's asset folder check: one line for a folder that is missing or holds no pack, none for a pack.
#include "asset_check.h"
#include "log_counter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(RunnerAssetFolder, AMissingOrEmptyFolderIsSaidOnce) {
    const fs::path root = fs::temp_directory_path() / ("jigsaw-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    fs::create_directories(root / "pack");
    std::ofstream(root / "pack" / "Splash.png") << "png";
    struct Case {
        fs::path dir;
        bool ok;
        const char* line;
    };
    const Case cases[] = {{root / "missing", false, "does not exist"},
                          {root / "empty", false, "holds no asset pack"},
                          {root / "pack", true, ""}}; // "" counts every line: none
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.string());
        testing_support::LogCounter lines("asset folder");
        testing_support::LogCounter said(c.line);
        EXPECT_EQ(desktop::checkAssetFolder(c.dir.string(), {"Splash.png", "MultiLanguage.plist"}), c.ok);
        EXPECT_EQ(lines.count(), c.ok ? 0 : 1);
        EXPECT_EQ(said.count(), c.ok ? 0 : 1);
    }
    fs::remove_all(root);
}
