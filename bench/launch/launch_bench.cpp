// Launch to the first home frame, as a player sees it: the game's own runner started afresh in an SDL
// window (under Xvfb when there is no display), from exec to the moment its first home frame is shown,
// the splash's 0.2 s on the wall clock included. Once with the audio as the machine has it and once
// with SDL's audio driver dummied, alternating, each launch in a process of its own so that the
// libraries, files and the GL driver start cold each time. The runner's --stop-at-scene line gives the
// steady clock at each step (main, window and GL context, the game launched, first frame, home shown)
// and the two frames at the end: the one that built the home screen and the home screen's first.
//
// The virtual display runs with -noreset and each launch starts a quarter of a second after the last
// one ended: an X server resets itself when its last client leaves, and a launch right behind it waits
// 30-50 ms for that reset, which a player's desktop never does.
//
// The launches share one fresh data folder, as a player's launches share their settings: the first
// saves them, the others find them saved and write nothing.
//
// The third row is the old headless harness: a GL context without a window, frames stepped on the
// virtual clock as fast as they go, held against building the home screen again warm.
//
//   bench_launch [--runner PATH] [ASSET_DIR]     (--runner: another build's jigsaw, to compare)
#include "AppDelegate.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "menus/Main_Screen.h"

#include "engine/director.h"
#include "engine/layer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace engine;

namespace {

constexpr int kLaunches = 7;
constexpr double kAimMs = 300;
constexpr int kWarmBuilds = 7;
constexpr double kSplashLimit = 5.0; // game seconds: a launch that has not reached home by then failed

bool homeIsRunning() {
    Scene* s = Director::getInstance()->getRunningScene();
    Layer* l = s ? s->getMainLayer() : nullptr;
    return l && l->getClassName() == std::string_view("Main_Screen");
}

// One cold launch in this process: prints "launch CONTEXT_MS HOME_MS CPU_MS" and returns 0.
int launchOnce(const char* assets) {
    const double t0 = bench::wallMs(), c0 = bench::processCpuMs();
    bench::GameHarness h(assets ? assets : "");
    if (!h.ok()) return 1;
    const double tContext = bench::wallMs();
    AppDelegate app;
    app.applicationDidFinishLaunching();
    h.frame();
    while (!homeIsRunning() && Director::getInstance()->getTotalTime() < kSplashLimit)
        h.frame();
    if (!homeIsRunning()) return 1;
    h.frame(); // the frame that draws the home screen (it became running at the start of the last one)
    std::printf("launch %.3f %.3f %.3f\n", tContext - t0, bench::wallMs() - t0, bench::processCpuMs() - c0);
    // Warm: the home screen built again, to its first finished frame.
    std::vector<double> warm;
    for (int i = 0; i < kWarmBuilds; ++i) {
        h.clearScene();
        const double w0 = bench::wallMs();
        Director::getInstance()->replaceScene(Main_Screen::scene());
        h.frame();
        h.frame();
        warm.push_back(bench::wallMs() - w0);
    }
    std::printf("warm %.3f\n", bench::summarize(warm).median);
    return 0;
}

struct Figures {
    double context = 0, home = 0, cpu = 0, warm = 0;
};

// Runs argv with `env`, its stdout (or stderr) read whole; false when it cannot start or fails.
bool runChild(const std::vector<std::string>& args, const std::vector<std::string>& env, bool readStderr,
              std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], readStderr ? STDERR_FILENO : STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, readStderr ? STDOUT_FILENO : STDERR_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> environment(const char* set = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    if (set) {
        const std::string key = std::string(set).substr(0, std::string(set).find('=') + 1);
        std::erase_if(env, [&](const std::string& v) { return v.rfind(key, 0) == 0; });
        env.emplace_back(set);
    }
    return env;
}

bool spawnOnce(const char* self, const char* assets, Figures& out) {
    std::vector<std::string> args = {self, "--once"};
    if (assets) args.emplace_back(assets);
    std::string text;
    if (!runChild(args, environment(), false, text)) return false;
    const char* l = std::strstr(text.c_str(), "launch ");
    const char* w = std::strstr(text.c_str(), "warm ");
    return l && w && std::sscanf(l, "launch %lf %lf %lf", &out.context, &out.home, &out.cpu) == 3 &&
           std::sscanf(w, "warm %lf", &out.warm) == 1;
}

// One launch of the runner in a window: milliseconds from exec to each step.
struct WindowLaunch {
    double main = 0, window = 0, launched = 0, firstFrame = 0, shown = 0, longestFrame = 0;
    double buildFrame = 0, homeFrame = 0; // their lengths, 0 from a runner that does not say
};

bool launchWindow(const std::string& runner, const char* assets, const std::string& dataDir, const char* env,
                  WindowLaunch& out) {
    std::vector<std::string> args = {runner, "--stop-at-scene", "Main_Screen", "--seconds",
                                     "5",    "--data-dir",      dataDir};
    if (assets) {
        args.emplace_back("--assets");
        args.emplace_back(assets);
    }
    const auto vars = environment(env);
    std::string text;
    const double t0 = bench::wallMs(); // the same steady clock as the runner's
    if (!runChild(args, vars, true, text)) return false;
    const char* l = std::strstr(text.c_str(), "steady clock ms:");
    WindowLaunch w;
    double from = 0;
    // An older runner's line ends after the longest frame: its last two figures stay 0.
    if (!l || std::sscanf(l,
                          "steady clock ms: main %lf window %lf launched %lf first-frame %lf shown %lf; "
                          "longest frame before it %lf ms; the frame that built it %lf ms from %lf, its own "
                          "%lf",
                          &w.main, &w.window, &w.launched, &w.firstFrame, &w.shown, &w.longestFrame,
                          &w.buildFrame, &from, &w.homeFrame) < 6)
        return false;
    out = {w.main - t0,  w.window - t0,  w.launched - t0, w.firstFrame - t0,
           w.shown - t0, w.longestFrame, w.buildFrame,    w.homeFrame};
    return true;
}

struct WindowRow {
    const char* name;
    const char* env; // what the launch's environment sets, or null
    std::vector<double> main, window, launched, firstFrame, shown, longest, buildFrame, homeFrame;
};

// Without a display the whole benchmark runs again under a virtual one.
bool needsVirtualDisplay() {
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

int rerunUnderXvfb(int argc, char** argv) {
    // The path itself: "/proc/self/exe" would name xvfb-run's shell by the time it runs.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return -1;
    std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset", self};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::vector<char*> a;
    for (auto& s : args)
        a.push_back(s.data());
    a.push_back(nullptr);
    execvp("xvfb-run", a.data());
    return -1; // no xvfb-run
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return launchOnce(argc > 2 ? argv[2] : nullptr);
    const char* assets = nullptr;
    std::string runner = JIGSAW_RUNNER;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runner") == 0 && i + 1 < argc)
            runner = argv[++i];
        else
            assets = argv[i];
    }
    if (needsVirtualDisplay() && !std::getenv("BENCH_LAUNCH_NO_XVFB")) {
        setenv("BENCH_LAUNCH_NO_XVFB", "1", 1); // once only, should Xvfb give no display either
        rerunUnderXvfb(argc, argv);
        std::fprintf(stderr, "bench_launch: no display and no xvfb-run: the window rows are left out\n");
    }
    std::printf("bench_launch: %s, %d launches a row, each in a fresh process, %d cores (load average %s)\n",
                runner.c_str(), kLaunches, bench::usableCores(), [] {
                    static char buf[64] = "?";
                    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
                        std::fclose(f);
                        buf[std::strcspn(buf, " ")] = 0;
                    }
                    return buf;
                }());

    WindowRow rows[] = {
        {"in a window, audio as the machine has it", nullptr, {}, {}, {}, {}, {}, {}, {}, {}},
        {"in a window, audio driver dummied", "SDL_AUDIODRIVER=dummy", {}, {}, {}, {}, {}, {}, {}, {}}};
    if (!needsVirtualDisplay()) {
        char dir[] = "/tmp/bench_launch_XXXXXX";
        if (!mkdtemp(dir)) {
            std::fprintf(stderr, "bench_launch: no temporary folder\n");
            return 1;
        }
        for (int i = 0; i < kLaunches; ++i)
            for (WindowRow& r : rows) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                WindowLaunch w;
                if (!launchWindow(runner, assets, dir, r.env, w)) {
                    std::fprintf(stderr, "bench_launch: a launch in a window failed (%s)\n", runner.c_str());
                    std::filesystem::remove_all(dir);
                    return 1;
                }
                r.main.push_back(w.main);
                r.window.push_back(w.window);
                r.launched.push_back(w.launched);
                r.firstFrame.push_back(w.firstFrame);
                r.shown.push_back(w.shown);
                r.longest.push_back(w.longestFrame);
                r.buildFrame.push_back(w.buildFrame);
                r.homeFrame.push_back(w.homeFrame);
            }
        std::filesystem::remove_all(dir);
        for (WindowRow& r : rows) {
            const auto med = [](const std::vector<double>& v) { return bench::summarize(v).median; };
            std::printf("  %s:\n", r.name);
            std::printf("    exec to first home frame shown %s\n",
                        bench::minMedMax(bench::summarize(r.shown)).c_str());
            std::printf(
                "    medians from exec: main %.1f, window and GL context %.1f, game launched %.1f, first "
                "(splash) frame shown %.1f ms; longest frame before home %.1f ms\n",
                med(r.main), med(r.window), med(r.launched), med(r.firstFrame), med(r.longest));
            std::printf("    medians: the frame that built the home screen %.1f ms, the home screen's first "
                        "frame %.1f ms\n",
                        med(r.buildFrame), med(r.homeFrame));
            bench::tableRow(std::string("launch to the first home frame ") + r.name,
                            bench::cell(med(r.shown), "ms"), "aim: " + bench::cell(kAimMs, "ms", 0),
                            bench::cell(med(r.shown) / kAimMs, "x", 2));
        }
    }

    std::vector<double> context, home, cpu, warm, ratio;
    for (int i = 0; i < kLaunches; ++i) {
        Figures f;
        if (!spawnOnce("/proc/self/exe", assets, f)) {
            std::fprintf(stderr, "bench_launch: a launch failed (is the asset pack built?)\n");
            return 1;
        }
        context.push_back(f.context);
        home.push_back(f.home);
        cpu.push_back(f.cpu);
        warm.push_back(f.warm);
        ratio.push_back(f.home / f.warm);
    }
    const auto sh = bench::summarize(home), sw = bench::summarize(warm), sr = bench::summarize(ratio);
    std::printf("  headless harness (virtual clock, no window):\n");
    std::printf("    GL context              %s\n", bench::minMedMax(bench::summarize(context)).c_str());
    std::printf("    launch to first home frame %s (process CPU median %.1f ms)\n",
                bench::minMedMax(sh).c_str(), bench::summarize(cpu).median);
    std::printf("    home screen built warm  %s\n", bench::minMedMax(sw).c_str());
    std::printf("    ratio launch / warm build %s\n", bench::minMedMax(sr, "x").c_str());
    bench::tableRow(
        "launch to the first home frame, headless harness (fresh process)", bench::cell(sh.median, "ms"),
        "the home screen built again, warm: " + bench::cell(sw.median, "ms"), bench::cell(sr.median, "x", 2));
    return 0;
}
