// The runner as a process, twice with the same data folder: the first run shares a picture and picks a
// language from the home screen (scrolling the list with the wheel), the second starts in that language.
#include "runner_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using runner_test::Played;
using runner_test::readTrace;

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The language numbers the host was told, in order.
std::vector<std::string> languageCalls(const Played& played) {
    std::vector<std::string> out;
    for (const auto& e : played.events("host"))
        if (e.value("method", "") == "call_multilang") out.push_back(e["args"].dump());
    return out;
}

int run(const std::string& args, const fs::path& output) {
    const std::string cmd =
        std::string(JIGSAW_RUNNER) + " --headless " + args + " > " + output.string() + " 2>&1";
    return std::system(cmd.c_str());
}

TEST(LanguageRestart, ThePickedLanguageSurvivesARestartOfTheRunner) {
    const fs::path dir = fs::temp_directory_path() / ("jigsaw-restart-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "pick.txt") << "at 3.2 tap 80 695       # the home panel's settings button\n"
                                       "at 5.4 tap 347 695      # share, two seconds later\n"
                                       "at 5.8 tap 960 170      # the language button\n"
                                       "at 6.2 wheel 512 400 -24\n"
                                       "at 6.8 tap 512 400      # row 21, now in the middle\n"
                                       "at 8 quit\n";
    const std::string common = "--data-dir " + (dir / "data").string() + " --lang de";
    ASSERT_EQ(
        run(common + " --script " + (dir / "pick.txt").string() + " --trace " + (dir / "one.jsonl").string(),
            dir / "one.txt"),
        0)
        << readAll(dir / "one.txt");
    const std::string out = readAll(dir / "one.txt");
    EXPECT_NE(out.find("scrollTouchHandler 10021"), std::string::npos) << out;
    EXPECT_NE(out.find("shared picture saved to " + (dir / "data" / "Image_Save.png").string()),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(dir / "data" / "Image_Save.png"));
    const Played one{dir, readTrace(dir / "one.jsonl")};
    EXPECT_EQ(languageCalls(one), (std::vector<std::string>{"[\"10\"]", "[\"21\"]"}));
    EXPECT_EQ(one.scenes("Main_Screen").size(), 2u); // after the splash, and again in the new language

    ASSERT_EQ(run(common + " --seconds 1 --trace " + (dir / "two.jsonl").string(), dir / "two.txt"), 0)
        << readAll(dir / "two.txt");
    EXPECT_EQ(languageCalls({dir, readTrace(dir / "two.jsonl")}), (std::vector<std::string>{"[\"21\"]"}));
    fs::remove_all(dir);
}

} // namespace
