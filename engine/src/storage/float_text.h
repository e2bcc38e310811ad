// Floating-point numbers to and from their shortest round-trip text, in the C locale. std::to_chars and
// std::from_chars where the standard library has them for floating point; where it lacks them (the
// libc++ of the browser build), printf and strtod, which ignore locales there.
#pragma once

#include <charconv>
#include <optional>
#include <string>

#if !defined(__cpp_lib_to_chars)
#include <cstdio>
#include <cstdlib>
#endif

namespace engine {

/// The shortest text that reads back as exactly `v`.
inline std::string shortestFloatText(float v) {
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    return std::string(buf, res.ptr);
#else
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
#endif
}

/// The whole of `s` as a number; nothing when any of it is not part of one.
inline std::optional<double> parseDoubleText(const std::string& s) {
    double d = 0;
#if defined(__cpp_lib_to_chars)
    auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
#else
    // from_chars takes no sign, blanks or hex prefix: refuse them as it would.
    if (s.empty() || s[0] == '+' || s[0] == ' ' || s.find_first_of("xX \t\n") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
#endif
    return d;
}

} // namespace engine
