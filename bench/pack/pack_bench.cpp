// The pack from scratch: runs the generator scripts/assets builds (build/assetgen-tool) into a fresh
// empty folder, as a fresh checkout's build does, and prints the wall and CPU time of each build and
// the median. `--cores 2` (or `--cpus 0,1`, or taskset from outside) pins it and so the generator.
// The CPU time is the figure to compare on a shared machine: others' work on the same cores stretches
// the wall time, not the work done.
//   bench_pack [--jobs N] [--rounds N] [--tool DIR] [--cores N | --cpus LIST]
#include "bench_stats.h"
#include "bench_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

int runQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    int jobs = 2;
    int rounds = 3;
    int cores = 0;
    std::string cpus;
    fs::path tool = fs::path(JIGSAW_REPO_ROOT) / "build/assetgen-tool";
    for (int i = 1; i + 1 < argc; ++i) {
        if (bench::takeCoreOption(argc, argv, i, cores, cpus)) continue;
        if (!std::strcmp(argv[i], "--jobs"))
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--tool"))
            tool = argv[++i];
    }
    if (cores > 0 || !cpus.empty()) bench::limitCores(cores, cpus);
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("pack from scratch: %d workers on %d cores, load average %.1f at the start\n", jobs,
                bench::usableCores(), load);
    const fs::path assetgen = tool / "assetgen";
    if (!fs::exists(assetgen)) {
        std::fprintf(stderr, "bench_pack: no generator at %s; run scripts/assets once\n", assetgen.c_str());
        return 1;
    }
    const fs::path out = fs::temp_directory_path() / ("bench-pack-" + std::to_string(::getpid()));
    std::vector<double> seconds, cpuSeconds;
    auto childCpu = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    for (int r = 0; r < rounds; ++r) {
        std::error_code ec;
        fs::remove_all(out, ec);
        const double cpuBefore = childCpu();
        const auto start = std::chrono::steady_clock::now();
        const int rc =
            runQuiet({assetgen.string(), "--twemoji", (tool / "npm/node_modules/@twemoji/svg").string(),
                      "--out", out.string(), "--jobs", std::to_string(jobs)});
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0) {
            std::fprintf(stderr, "bench_pack: the generator failed (exit %d)\n", rc);
            fs::remove_all(out, ec);
            return 1;
        }
        seconds.push_back(s);
        cpuSeconds.push_back(childCpu() - cpuBefore);
        std::printf("pack from scratch, %d workers, round %d: %.1f s wall, %.1f s CPU\n", jobs, r + 1, s,
                    cpuSeconds.back());
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    const double median = bench::summarize(seconds).median;
    const double cpuMedian = bench::summarize(cpuSeconds).median;
    bench::tableRow("asset pack from scratch (" + std::to_string(jobs) + " workers, " +
                        std::to_string(bench::usableCores()) + " cores)",
                    bench::cell(median, "s"), "10 s target", bench::cell(median / 10.0, "x", 2));
    // The wall time the same work would take with the cores to itself.
    bench::tableRow("asset pack from scratch, CPU time / " + std::to_string(jobs) + " workers",
                    bench::cell(cpuMedian / jobs, "s"), "10 s target",
                    bench::cell(cpuMedian / jobs / 10.0, "x", 2));
    return 0;
}
