// Asset lookup and the guard on names from outside.
#include "engine/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::FileUtils;

// Builds a temporary tree with two search folders, a writable folder and one file outside them,
// then looks names up through the shared FileUtils object. Its search paths outlive a test, so
// SetUp saves them before setting its own and TearDown puts them back.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::path(::testing::TempDir()) / ("fu-" + std::to_string(::getpid()));
        fs::create_directories(root / "a" / "sub");
        fs::create_directories(root / "b");
        fs::create_directories(root / "w");
        std::ofstream(root / "a" / "one.txt") << "from a";
        std::ofstream(root / "b" / "one.txt") << "from b";
        std::ofstream(root / "b" / "two.txt") << "two";
        std::ofstream(root / "a" / "sub" / "three.txt") << "three";
        // Lies directly above the search folders, so "../secret.txt" would reach a real file and
        // its refusal cannot be a mere failed lookup.
        std::ofstream(root / "secret.txt") << "outside";
        std::ofstream(root / "w" / "saved.png") << "png";
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({(root / "a").string(), (root / "b").string()});
        FileUtils::getInstance()->setWritablePath((root / "w").string());
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(saved);
        fs::remove_all(root);
    }
    fs::path root;
    std::vector<std::string> saved;
};

TEST_F(FileUtilsTest, FirstSearchPathWinsThenTheWritableFolder) {
    auto* f = FileUtils::getInstance();
    EXPECT_EQ(f->getStringFromFile("one.txt").value(), "from a");
    EXPECT_EQ(f->getStringFromFile("two.txt").value(), "two");
    EXPECT_EQ(f->getStringFromFile("sub/three.txt").value(), "three");
    EXPECT_EQ(f->getStringFromFile("saved.png").value(), "png");
    EXPECT_FALSE(f->getStringFromFile("missing.txt"));
    // The path was set without a final slash and comes back with one.
    EXPECT_EQ(f->getWritablePath(), (root / "w").string() + "/");
}

TEST_F(FileUtilsTest, NamesThatLeaveTheFoldersAreRejected) {
    auto* f = FileUtils::getInstance();
    // The second name goes down one folder and up two. By contrast "a..b.png" below is accepted,
    // since its dots are not a whole path part.
    for (const char* bad : {"../secret.txt", "sub/../../secret.txt", "/etc/passwd", "", "..", "a/.."}) {
        EXPECT_FALSE(FileUtils::isSafeRelativeName(bad)) << bad;
        EXPECT_EQ(f->fullPathForFilename(bad), "") << bad;
        EXPECT_FALSE(f->getDataFromFile(bad)) << bad;
    }
    // The length 12 keeps the zero byte and the "../x" after it; without it the string would end
    // at "one.txt", a good name.
    EXPECT_FALSE(FileUtils::isSafeRelativeName(std::string("one.txt\0../x", 12)));
    for (const char* good :
         {"one.txt", "sub/three.txt", "Puzzle_2B2_r_1_c_1.png", "put sound.mp3", "a..b.png"})
        EXPECT_TRUE(FileUtils::isSafeRelativeName(good)) << good;
}
