// The pack from scratch: runs the generator scripts/assets builds (build/assetgen-tool) into a fresh
// empty folder, as a fresh checkout's build does, and prints the wall time of each build and the
// median. Pin it to the cores to measure on (`taskset -c 0,1 bench_pack`); the generator inherits them.
//   bench_pack [--jobs N] [--rounds N] [--tool DIR]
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
    fs::path tool = fs::path(JIGSAW_REPO_ROOT) / "build/assetgen-tool";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--jobs"))
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--tool"))
            tool = argv[i + 1];
    }
    const fs::path assetgen = tool / "assetgen";
    if (!fs::exists(assetgen)) {
        std::fprintf(stderr, "bench_pack: no generator at %s; run scripts/assets once\n", assetgen.c_str());
        return 1;
    }
    const fs::path out = fs::temp_directory_path() / ("bench-pack-" + std::to_string(::getpid()));
    std::vector<double> seconds;
    for (int r = 0; r < rounds; ++r) {
        std::error_code ec;
        fs::remove_all(out, ec);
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
        std::printf("pack from scratch, %d workers, round %d: %.1f s\n", jobs, r + 1, s);
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    bench::tableRow("asset pack from scratch (" + std::to_string(jobs) + " workers)",
                    bench::cell(median, "s"), "10 s target", bench::cell(median / 10.0, "x", 2));
    return 0;
}
