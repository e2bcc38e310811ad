// Launch to the first home frame: a fresh process makes its GL context, launches the game (start
// settings, music, language, the splash) and steps frames on the virtual clock until the home screen's
// first frame is finished (glFinish). Every launch runs in a process of its own, so fonts, files and
// the GL driver start cold each time, as on a device; held against building the home screen again in
// a warm process, which is what a launch costs beyond the screen itself.
#include "AppDelegate.h"
#include "bench_stats.h"
#include "bench_table.h"
#include "game_harness.h"
#include "menus/Main_Screen.h"

#include "engine/director.h"
#include "engine/layer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace engine;

namespace {

constexpr int kLaunches = 7;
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

bool spawnOnce(const char* self, const char* assets, Figures& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {self, "--once"};
    if (assets) args.emplace_back(assets);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    const char* l = std::strstr(text.c_str(), "launch ");
    const char* w = std::strstr(text.c_str(), "warm ");
    return l && w && std::sscanf(l, "launch %lf %lf %lf", &out.context, &out.home, &out.cpu) == 3 &&
           std::sscanf(w, "warm %lf", &out.warm) == 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return launchOnce(argc > 2 ? argv[2] : nullptr);
    const char* assets = argc > 1 ? argv[1] : nullptr;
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
    std::printf("bench_launch: %d launches, each in a fresh process, %d cores\n", kLaunches,
                bench::usableCores());
    std::printf("  GL context              %s\n", bench::minMedMax(bench::summarize(context)).c_str());
    std::printf("  launch to first home frame %s (process CPU median %.1f ms)\n",
                bench::minMedMax(sh).c_str(), bench::summarize(cpu).median);
    std::printf("  home screen built warm  %s\n", bench::minMedMax(sw).c_str());
    std::printf("  ratio launch / warm build %s\n", bench::minMedMax(sr, "x").c_str());
    bench::tableRow("launch to the first home frame (fresh process)", bench::cell(sh.median, "ms"),
                    "the home screen built again, warm: " + bench::cell(sw.median, "ms"),
                    bench::cell(sr.median, "x", 2));
    return 0;
}
