// Saving a picture for keeps (the shared picture, screenshots): a kill mid-save never leaves a torn file,
// and whatever someone else put at the name (a link, a FIFO, a device, a folder) is never written through.
#include "asset_dir.h"
#include "log_counter.h"

#include "engine/image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using testing_support::AssetDir;
using testing_support::LogCounter;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = 384;

// Noise compresses badly, so each save takes a while and writes a large file: kills land mid-write.
Image noise(unsigned seed) {
    std::mt19937 rng(seed);
    return testing_support::makeImage(kSide, kSide, [&](int, int) {
        const unsigned v = rng();
        return Color4B(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255);
    });
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether the file decodes as a whole picture of the saved size.
bool wholePicture(const std::string& path) {
    const std::string bytes = readAll(path);
    Image back;
    return back.loadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path) &&
           back.width() == kSide && back.height() == kSide;
}

int temporaries(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
}

// Runs `fn` in a child process; its exit status, or -1 when it has not ended within `seconds` (killed).
template <typename F> int inChild(F fn, double seconds) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(PictureSave, AKillAtAnyPointLeavesTheWholePictureOrNone) {
    AssetDir dir;
    const std::string path = dir.path("Image_Save.png");
    const Image picture = noise(7);
    std::mt19937 rng(31);
    // Kills spread over a few saves' time, however fast this build and machine are.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(picture.savePng(path, false));
    const int saveMicros =
        int(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count());
    std::uniform_int_distribution<int> delay(0, 3 * saveMicros + 1000);
    int whole = 0, absent = 0;
    for (int round = 0; round < 40; ++round) {
        // Half the kills hit a first save, half the replacement of a whole picture.
        if (round % 2 == 0)
            fs::remove(path);
        else
            ASSERT_TRUE(picture.savePng(path, false));
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;)
                (void)picture.savePng(path, false);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (!fs::exists(path)) {
            EXPECT_EQ(round % 2, 0) << "round " << round << ": the old picture is gone";
            ++absent;
            continue;
        }
        EXPECT_TRUE(wholePicture(path))
            << "round " << round << ": a torn picture of " << fs::file_size(path) << " bytes";
        ++whole;
    }
    EXPECT_GE(whole, 20);
    RecordProperty("absent", absent);
    // The next save tidies the temporary files the killed savers left.
    ASSERT_TRUE(picture.savePng(path, false));
    EXPECT_TRUE(wholePicture(path));
    EXPECT_EQ(temporaries(fs::path(path).parent_path()), 0);
}

TEST(PictureSave, WhatSomeoneElsePutAtTheNameIsNeverWrittenThrough) {
    AssetDir dir;
    const std::string path = dir.path("Image_Save.png");
    const std::string target = dir.path("precious.txt");
    struct Case {
        const char* what;
        std::function<bool()> plant; // false: this machine cannot make it (a device without root)
        mode_t type;
    } cases[] = {
        {"a link to a file",
         [&] {
             std::ofstream(target) << "keep me";
             return ::symlink(target.c_str(), path.c_str()) == 0;
         },
         S_IFLNK},
        {"a dangling link", [&] { return ::symlink(dir.path("nowhere").c_str(), path.c_str()) == 0; },
         S_IFLNK},
        {"a FIFO", [&] { return ::mkfifo(path.c_str(), 0644) == 0; }, S_IFIFO},
        // /dev/full: every write fails, which once made the writer remove the node.
        {"a device", [&] { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }, S_IFCHR},
        {"a folder", [&] { return ::mkdir(path.c_str(), 0755) == 0; }, S_IFDIR},
    };
    const Image picture = noise(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(path, ec);
        if (!c.plant()) {
            std::printf("skipped: cannot make %s here\n", c.what);
            continue;
        }
        LogCounter lines("Image_Save.png");
        // In a child with a deadline: a save that opens a FIFO for writing would wait for ever.
        const int rc = inChild([&] { return picture.savePng(path, false); }, 10.0);
        EXPECT_EQ(rc, 1) << (rc == 0 ? "the save wrote through it" : "the save hung");
        if (rc == 1) {
            EXPECT_FALSE(picture.savePng(path, false));
            EXPECT_EQ(lines.count(), 1) << "one log line";
        }
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << "still there";
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "still the same kind of file";
        EXPECT_EQ(temporaries(fs::path(path).parent_path()), 0);
        if (fs::exists(target)) {
            EXPECT_TRUE(readAll(target) == "keep me") << "the link's target is untouched";
        }
    }
    fs::remove_all(path);
    ASSERT_TRUE(picture.savePng(path, false));
    EXPECT_TRUE(wholePicture(path));
}
