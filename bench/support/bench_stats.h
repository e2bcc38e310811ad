// Figures for benchmarks: clocks, summaries (min / median / max, percentiles) and memory of the process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

/// Wall-clock milliseconds (steady clock).
double wallMs();
/// CPU milliseconds of the whole process (every thread, the software rasteriser's included).
double processCpuMs();

struct Summary {
    double min = 0, median = 0, max = 0;
    double p50 = 0, p99 = 0;
    size_t count = 0;
};
/// Nearest-rank percentiles and the median of a sample.
Summary summarize(std::vector<double> sample);
/// "min a / median b / max c" with a unit.
std::string minMedMax(const Summary& s, const char* unit = "ms");

/// Resident set now and its peak since the last resetPeakMemory(), in MiB (from /proc/self/status).
double residentMiB();
double peakResidentMiB();
/// Starts a new peak (writes 5 to /proc/self/clear_refs); false when the kernel refuses.
bool resetPeakMemory();

/// Pins the process to `cores` of the CPUs it may use and tells llvmpipe to use as many threads. Call
/// before the GL context is made. `cpus` is a list such as "6,7" or "4-5" (what `--cpus LIST` gives);
/// empty: the last `cores` CPUs of the affinity set, so that two pinned benchmarks started with
/// different lists do not share CPUs. Returns the number of cores now in use.
int limitCores(int cores, const std::string& cpus = "");
/// Takes `--cores N` or `--cpus LIST` at `argv[i]` into `cores` or `cpus`, `i` then on its value; false
/// for any other argument.
bool takeCoreOption(int argc, char** argv, int& i, int& cores, std::string& cpus);
/// The CPUs the process may run on.
int usableCores();

} // namespace bench
