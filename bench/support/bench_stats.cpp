// Clocks, summaries and process memory for the benchmarks.
#include "bench_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <sched.h>

namespace bench {

// Gives the benchmarks their clocks, sample summaries, memory figures from /proc and control over
// CPU affinity. A benchmark passes its arguments through takeCoreOption(), hands the result to
// limitCores() before any GL context exists, then collects differences of the clocks and reduces
// them with summarize(). The clocks have arbitrary starting points, so only differences mean
// anything.
double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

Summary summarize(std::vector<double> v) {
    Summary s;
    s.count = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // Rank is ceil(p * count), counted from 1: with 7 samples p50 is the 4th and p99 the 7th. The
    // clamp keeps the index inside the sample.
    auto rank = [&](double p) {
        size_t k = size_t(std::ceil(p * double(v.size())));
        return v[std::clamp<size_t>(k, 1, v.size()) - 1];
    };
    s.min = v.front();
    s.max = v.back();
    // An even count averages the middle two, so the median can differ from p50: for 1, 2, 3, 4 it
    // is 2.5 and p50 is 2.
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    return s;
}

std::string minMedMax(const Summary& s, const char* unit) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "min %.2f / median %.2f / max %.2f %s", s.min, s.median, s.max, unit);
    return buf;
}

namespace {
double statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    // Skips the name and its colon; atof passes over the blanks and stops at the unit. A missing
    // field gives 0.
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n + 1);
    return 0;
}
} // namespace

double residentMiB() {
    return statusKiB("VmRSS") / 1024.0;
}
double peakResidentMiB() {
    return statusKiB("VmHWM") / 1024.0;
}
bool resetPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

int limitCores(int cores, const std::string& cpus) {
    cpu_set_t set, mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return usableCores();
    int taken = 0;
    if (!cpus.empty()) {
        // "a,b,c-d": each CPU named that the process may use.
        size_t at = 0;
        while (at < cpus.size()) {
            // With no comma left, find() returns npos and the minimum turns that into the end of
            // the list.
            const size_t end = std::min(cpus.find(',', at), cpus.size());
            const std::string item = cpus.substr(at, end - at);
            const size_t dash = item.find('-');
            const int lo = std::atoi(item.c_str());
            const int hi = dash == std::string::npos ? lo : std::atoi(item.c_str() + dash + 1);
            // A CPU named twice counts once: "4-5,5" takes two.
            for (int cpu = lo; cpu <= hi && cpu < CPU_SETSIZE; ++cpu)
                if (cpu >= 0 && CPU_ISSET(cpu, &set) && !CPU_ISSET(cpu, &mine)) {
                    CPU_SET(cpu, &mine);
                    ++taken;
                }
            at = end + 1;
        }
        if (taken == 0) std::fprintf(stderr, "--cpus %s names no CPU this process may use\n", cpus.c_str());
    } else {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < cores; --cpu)
            if (CPU_ISSET(cpu, &set)) {
                CPU_SET(cpu, &mine);
                ++taken;
            }
    }
    // If nothing was taken the affinity stays as it was, and the thread count follows the CPUs
    // already usable.
    if (taken > 0) sched_setaffinity(0, sizeof mine, &mine);
    setenv("LP_NUM_THREADS", std::to_string(taken > 0 ? taken : usableCores()).c_str(), 1);
    return usableCores();
}

bool takeCoreOption(int argc, char** argv, int& i, int& cores, std::string& cpus) {
    // Both options need a value, so one that comes last on the line is not taken.
    if (i + 1 >= argc) return false;
    if (std::strcmp(argv[i], "--cores") == 0)
        cores = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--cpus") == 0)
        cpus = argv[++i];
    else
        return false;
    return true;
}

} // namespace bench
