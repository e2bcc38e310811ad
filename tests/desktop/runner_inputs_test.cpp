// The runner's own inputs and outputs, as a process: a script that is no script, a window no screen has,
// and a dump or trace that cannot be written all stop or fail the run with a line that says why.
#include <gtest/gtest.h>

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

Finished runner(const fs::path& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && '" JIGSAW_RUNNER "' --headless --data-dir data " +
                            args + " >out.txt 2>&1";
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
