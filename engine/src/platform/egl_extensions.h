// Whether an EGL extension string names an extension, shared by the EGL users among the back-ends.
// Header-only so that each back-end library stands alone.
#pragma once

#include <cstring>

namespace engine::platform {

/// Whole names only: "EGL_KHR_foo" is not found in "EGL_KHR_foo_bar".
inline bool hasEglExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

} // namespace engine::platform
