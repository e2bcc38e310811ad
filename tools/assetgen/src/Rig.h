// Rig: a character as the generator builds it before writing it out: bones with their setup pose, the
// parts (one atlas region, slot and attachment each) hung on them in drawing order, its skins and the
// roles its motions use.
#pragma once

#include "RigMotion.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

struct Bone {
    std::string name, parent;
    double x = 0, y = 0, length = 0, rotation = 0;
};

/// One picture on one bone. A part named "<part>_cap" is the joint cap of the part on the same bone:
/// the parent's pixels round the joint, drawn under the parent, so that no pose opens a gap there.
struct Part {
    std::string name, bone;
    cairo_surface_t* image = nullptr; // owned, cropped to its content
    double x = 0, y = 0;              // centre of the attachment in its bone's space
};

struct Rig {
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<std::string> skins;
    RigRoles roles;
    Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig() {
        for (auto& p : parts)
            if (p.image) cairo_surface_destroy(p.image);
    }
};

/// The suffix that marks a joint cap's part name.
inline constexpr const char* kCapSuffix = "_cap";

} // namespace assetgen
