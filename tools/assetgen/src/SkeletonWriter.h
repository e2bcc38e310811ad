// SkeletonWriter: writes a rig as the pack carries it: the skeleton JSON (3.8 export style), its libGDX
// text atlas and the atlas page its parts are packed into.
#pragma once

#include "PackWriter.h"
#include "Rig.h"

#include <string>
#include <vector>

namespace assetgen {

class SkeletonWriter {
public:
    /// Writes baseName.json, .atlas and .png with the named animations (made by RigMotion); "" on
    /// success, else a one-line failure.
    [[nodiscard]] static std::string write(PackWriter& pack, const std::string& baseName, const Rig& rig,
                                           const std::vector<std::string>& animations);
};

} // namespace assetgen
