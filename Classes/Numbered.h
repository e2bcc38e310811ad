// File and caption names that carry a number ("Level_%d.png", "Animal_%d_Shadow.json"), made in one place.
#pragma once

#include <cstdio>
#include <string>

/// `pattern` (one %d) with `n` in it; the game's names are short, longer ones are cut at 127 bytes.
inline std::string numbered(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
