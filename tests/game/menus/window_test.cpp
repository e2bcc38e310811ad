// The path a player uses: the runner opens its SDL window on the X display that xvfb-run gives the test,
// a real mouse click from xdotool presses play on the home screen, and the window's own screenshots show
// the home screen and then the animal picker, each close to the same screen drawn headless.
#include "engine/image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kHomeAt = 2.5; // game seconds: the home screen's buttons answer from 1.7 s
// The picker has settled: thumbnails and arrows are in by 5 s after it opens.
constexpr double kPickerAt = 14.0;
constexpr int kClickX = 530, kClickY = 768 - 90; // the play button, in window pixels from the top left
constexpr double kSameScreen = 12.0; // mean difference per channel (0 to 255) of one screen drawn twice

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

double meanDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 255.0;
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels().size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n)
            sum += std::abs(int(a.pixels()[i + c]) - int(b.pixels()[i + c]));
    return n ? sum / double(n) : 255.0;
}

engine::Image load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    engine::Image img;
    EXPECT_TRUE(img.loadPng(bytes.data(), bytes.size(), file)) << file;
    return img;
}

std::vector<std::string> screens(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::string line;
    std::vector<std::string> out;
    while (std::getline(in, line)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded() && e.value("kind", "") == "scene" &&
            e.value("name", "") != "CCTransitionRoundFade")
            out.push_back(e.value("name", ""));
    }
    return out;
}

} // namespace

TEST(Window, AMouseClickOnPlayOpensThePicker) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test command runs this under xvfb-run)";
    const std::string out = (std::filesystem::path(JIGSAW_RUNNER).parent_path() / "shots-window").string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const std::string runner = quoted(JIGSAW_RUNNER) + " --lang en --assets " + quoted(JIGSAW_ASSET_DIR);
    const std::string at = std::to_string(kHomeAt), later = std::to_string(kPickerAt);

    // The same two screens drawn headless, for comparison; play is tapped at 3 s.
    std::ofstream(out + "/headless.script") << "at 3 tap " << kClickX << " 90\n";
    ASSERT_EQ(
        std::system((runner + " --headless --data-dir " + quoted(out + "/data-headless") + " --seconds " +
                     later + " --script " + quoted(out + "/headless.script") + " --screenshot-at " + at +
                     " " + quoted(out + "/headless_home.png") + " --screenshot-at " + later + " " +
                     quoted(out + "/headless_picker.png") + " 2>" + quoted(out + "/headless.log"))
                        .c_str()),
        0);

    // The window, and a real click into it once the home screen's buttons answer.
    const std::string window = runner + " --data-dir " + quoted(out + "/data-window") + " --seconds " +
                               std::to_string(kPickerAt + 0.5) + " --trace " + quoted(out + "/window.jsonl") +
                               " --screenshot-at " + at + " " + quoted(out + "/window_home.png") +
                               " --screenshot-at " + later + " " + quoted(out + "/window_picker.png") +
                               " 2>" + quoted(out + "/window.log");
    // The click waits for the window's home screenshot: on a busy machine the game clock falls behind the
    // wall clock, so a fixed sleep could press play before the buttons answer.
    const std::string homeShot = quoted(out + "/window_home.png");
    const std::string script =
        window + " & pid=$!; " + "wid=$(timeout 20 xdotool search --sync --name '^Jigsaw$' | head -n 1); " +
        "[ -n \"$wid\" ] || { kill $pid; exit 3; }; " + "n=0; while [ ! -s " + homeShot +
        " ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done; sleep 0.2; " +
        "xdotool mousemove --window \"$wid\" " + std::to_string(kClickX) + " " + std::to_string(kClickY) +
        " click 1; wait $pid";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0) << "see " << out << "/window.log";

    std::ifstream log(out + "/window.log");
    std::string first;
    std::getline(log, first);
    EXPECT_NE(first.find("platform: window"), std::string::npos) << "the runner fell back: " << first;
    EXPECT_EQ(screens(out + "/window.jsonl"),
              (std::vector<std::string>{"SplashActivity", "Main_Screen", "Level_Screen"}));

    const engine::Image homeWindow = load(out + "/window_home.png"),
                        homeHeadless = load(out + "/headless_home.png");
    const engine::Image pickerWindow = load(out + "/window_picker.png");
    const engine::Image pickerHeadless = load(out + "/headless_picker.png");
    ASSERT_EQ(pickerWindow.width(), 1024);
    ASSERT_EQ(pickerWindow.height(), 768);
    const double home = meanDifference(homeWindow, homeHeadless);
    const double picker = meanDifference(pickerWindow, pickerHeadless);
    const double apart = meanDifference(pickerWindow, homeHeadless);
    EXPECT_LT(home, kSameScreen) << "the window's home screen";
    EXPECT_LT(picker, kSameScreen) << "the window's picker";
    EXPECT_GT(apart, 3 * picker) << "the picker is not the home screen";
}
