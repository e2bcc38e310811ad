// The headless platform with every frame drawn and finished, against drawing only the frames that are
// looked at: for the home screen and the play scene, a short and a long run each in a fresh process,
// printing wall time and peak resident memory. Memory must not grow with the length of a run.
//
// Usage: bench_headless_frames [SHORT_SECONDS LONG_SECONDS]   (game seconds; default 10 and 60)
#include "AppDelegate.h"
#include "GameState.h"
#include "play/RND.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/platform.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Result {
    double wallSeconds = 0;
    long peakKb = 0;
};

// One run in this (child) process: launch, optionally open a puzzle, run `seconds` of game time.
Result runGame(HeadlessFrames frames, bool play, double seconds) {
    Log::setStderrLevel(LogLevel::Error);
    AudioEngine::setPreferredBackend("silent");
    const auto data =
        std::filesystem::temp_directory_path() / ("jigsaw-bench-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setSearchPaths({JIGSAW_ASSET_DIR});
    FileUtils::getInstance()->setWritablePath(data.string() + "/");
    Device::setLanguageCode("en");
    auto* d = Director::getInstance();
    d->setFrameSize({1024, 768});
    auto platform = createHeadlessPlatform(frames);
    if (!platform) std::exit(3);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    if (play) {
        CurrentView = 7;
        puzzle_2_2_row = puzzle_2_2_column = 3;
        d->replaceScene(RND::scene());
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) {
        d->mainLoop(kFrame);
        platform->present();
    }
    Result r;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    r.peakKb = ru.ru_maxrss;
    std::filesystem::remove_all(data);
    return r;
}

Result inChild(HeadlessFrames frames, bool play, double seconds) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(2);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Result r = runGame(frames, play, seconds);
        (void)!::write(fds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(fds[1]);
    Result r;
    if (::read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const double shortRun = argc > 2 ? std::atof(argv[1]) : 10;
    const double longRun = argc > 2 ? std::atof(argv[2]) : 60;
    std::printf("%-8s %-6s %8s %10s %10s\n", "frames", "scene", "game s", "wall s", "peak MB");
    for (bool play : {false, true}) {
        for (HeadlessFrames frames : {HeadlessFrames::Every, HeadlessFrames::Watched}) {
            const char* mode = frames == HeadlessFrames::Every ? "every" : "watched";
            const char* scene = play ? "play" : "home";
            const Result a = inChild(frames, play, shortRun);
            const Result b = inChild(frames, play, longRun);
            std::printf("%-8s %-6s %8.0f %10.2f %10.1f\n", mode, scene, shortRun, a.wallSeconds,
                        a.peakKb / 1024.0);
            std::printf(
                "%-8s %-6s %8.0f %10.2f %10.1f   long/short peak %.2f, wall per game second %.1f ms\n", mode,
                scene, longRun, b.wallSeconds, b.peakKb / 1024.0,
                a.peakKb ? double(b.peakKb) / double(a.peakKb) : 0.0, 1000.0 * b.wallSeconds / longRun);
        }
    }
    return 0;
}
