// Fuzzes the runner's input-script parser: any text either gives lines the runner can play (times and
// durations finite and not negative, in time order, coordinates finite) or an error naming the line.
#include "script.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto lines = desktop::parseScript(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!lines) {
        if (error.rfind("script line ", 0) != 0) __builtin_trap();
        return 0;
    }
    double last = 0;
    for (const auto& l : *lines) {
        if (!std::isfinite(l.at) || l.at < last || !std::isfinite(l.duration) || l.duration < 0)
            __builtin_trap();
        for (float c : {l.from.x, l.from.y, l.to.x, l.to.y})
            if (!std::isfinite(c)) __builtin_trap();
        last = l.at;
    }
    return 0;
}
