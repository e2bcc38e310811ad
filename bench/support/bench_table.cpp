#include "bench_table.h"

#include <cstdio>

namespace bench {

namespace {
// A cell must not break the table: a '|' in it would start a new column.
std::string clean(std::string s) {
    for (char& c : s)
        if (c == '|' || c == '\n') c = '/';
    return s;
}
} // namespace

void tableRow(const std::string& measure, const std::string& figure, const std::string& against,
              const std::string& ratio) {
    std::printf("table | %s | %s | %s | %s\n", clean(measure).c_str(), clean(figure).c_str(),
                clean(against).c_str(), clean(ratio).c_str());
    std::fflush(stdout);
}

std::string cell(double value, const char* unit, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, value, unit);
    return buf;
}

} // namespace bench
