// The runner's own inputs and outputs, as a process: a script that is no script, a window no screen has,
// and a dump or trace that cannot be written all stop or fail the run with a line that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Finished {
    int exitCode;
    std::string output;
};

// The leak checker's suppressions for a runner started as another user: that user may not reach the
// checkout (a clone in root's home), so it reads a copy in the test's own folder.
std::string leakOptionsFor(const fs::path& dir) {
    const char* options = std::getenv("LSAN_OPTIONS");
    if (!options) return "";
    std::string value = options;
    const std::string key = "suppressions=";
    const size_t at = value.find(key);
    if (at == std::string::npos) return "";
    const size_t begin = at + key.size();
    const size_t end = value.find(':', begin);
    const fs::path copy = dir / "lsan.supp";
    std::error_code ec;
    fs::copy_file(value.substr(begin, end == std::string::npos ? std::string::npos : end - begin), copy,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return "";
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read, ec);
    value.replace(begin, end == std::string::npos ? std::string::npos : end - begin, copy.string());
    return "env LSAN_OPTIONS='" + value + "' ";
}

// `as` goes in front of the runner (another user); the options are set before it, while still root, since
// the user may not even reach the runner through the checkout's folders by itself.
Finished runner(const fs::path& dir, const std::string& args, const std::string& as = "") {
    const std::string prefix = as.empty() ? "" : leakOptionsFor(dir) + as;
    const std::string cmd = "cd '" + dir.string() + "' && " + prefix +
                            " '" JIGSAW_RUNNER "' --headless --data-dir data " + args + " >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

} // namespace

TEST(RunnerInputs, WhatCannotBeReadOrWrittenEndsTheRunWithAReason) {
    const fs::path dir = fs::temp_directory_path() / ("jigsaw-runner-inputs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a-folder");
    std::ofstream(dir / "dump.txt") << "at 0.1 dump a-folder\nat 0.2 quit\n";
    std::ofstream(dir / "dump-missing.txt") << "at 0.1 dump no-such-folder/scene.json\nat 0.2 quit\n";
    struct Case {
        const char* args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"--script /dev/zero", 2, "64 MiB"},
        {"--size 8193x600", 2, "8192x8192"},
        {"--size 1024x100000", 2, "8192x8192"},
        {"--script dump.txt", 1, "dump: cannot write a-folder"},
        {"--script dump-missing.txt", 1, "dump: cannot write no-such-folder/scene.json"},
        {"--trace /dev/full --seconds 0.1", 2, "cannot open trace file /dev/full"},
        {"--trace a-folder --seconds 0.1", 2, "cannot open trace file a-folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Finished r = runner(dir, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_TRUE(fs::is_directory(dir / "a-folder")) << "left as it was";
    fs::remove_all(dir);
}

// Without a readable pack the start says why in one line, and the hundreds of lines about single files are
// a count at the end.
TEST(RunnerInputs, AMissingOrUnreadablePackIsOneLineAndACount) {
    const fs::path dir = fs::temp_directory_path() / ("jigsaw-runner-pack-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shut");
    std::ofstream(dir / "shut" / "Splash.png") << "png";
    // Root reads everything: the unreadable case runs as nobody, in folders open to it.
    const bool root = ::geteuid() == 0;
    const std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    fs::permissions(dir, fs::perms::all);
    fs::permissions(dir / "data", fs::perms::all);
    fs::permissions(dir / "shut", fs::perms::none);
    struct Case {
        const char* assets;
        const char* says;
    } cases[] = {{"no-such-folder", "does not exist"}, {"shut", "cannot be read (Permission denied)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        const Finished r = runner(dir, std::string("--seconds 4 --assets ") + c.assets, as);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("holds no asset pack"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("more lines about files the pack lacks"), std::string::npos) << r.output;
        EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 12) << r.output;
    }
    fs::permissions(dir / "shut", fs::perms::all);
    fs::remove_all(dir);
}
