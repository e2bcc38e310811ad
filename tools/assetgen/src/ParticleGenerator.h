// ParticleGenerator: particle-designer property lists for every particle system the game loads,
// with their textures both as files and embedded (gzip + base64), as runtimes accept either.
#pragma once

#include "PackWriter.h"

#include <string>
#include <vector>

namespace assetgen {

class ParticleGenerator {
public:
    /// File names of the particle systems the game loads.
    static const std::vector<std::string>& particleFiles();
    /// Writes the plists and their textures; "" or a failure message.
    [[nodiscard]] static std::string generate(PackWriter& pack);
    /// gzip-compressed bytes (no time stamp in the header).
    static std::string gzip(const std::string& bytes);
    static std::string base64(const std::string& bytes);
};

} // namespace assetgen
