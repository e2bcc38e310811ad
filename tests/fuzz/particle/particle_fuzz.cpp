// Fuzzes particle files as ParticleSystem reads them (a property list, its keys, an embedded gzip picture),
// then runs the system for a few frames and builds its quads: nothing may crash or hang, and the system
// never holds more particles than it allows.
#include "engine/log.h"
#include "engine/particle_def.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/texture_cache.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace engine;

namespace {
constexpr int kFrames = 4;
constexpr float kFrame = 1.f / 60.f;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::setStderrLevel(LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::string error;
    auto plist = parsePlist(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!plist || !plist->isDict()) return 0;
    auto system = ParticleSystem::create(particleDefFromPlist(*plist, "fuzz/", "fuzz.plist"));
    for (int i = 0; i < kFrames; ++i) {
        system->update(kFrame);
        if (system->getParticleCount() > system->getTotalParticles()) __builtin_trap();
    }
    if (system->buildQuads(AffineTransform::identity()).size() > size_t(system->getTotalParticles()))
        __builtin_trap();
    // Embedded pictures are cached under the file's name: start each input from an empty cache.
    TextureCache::getInstance()->removeAllTextures();
    return 0;
}
