// The settings of a particle system as plain data: every field has the default that a particle-designer
// property list leaves it at when its key is missing. Fill one by hand, or read one from a file with
// loadParticleDef, and hand it to ParticleSystem::create.
#pragma once

#include "engine/plist.h"
#include "engine/ref.h"
#include "engine/render_types.h"
#include "engine/texture.h"
#include "engine/types.h"

#include <optional>
#include <string>

namespace engine {

struct ParticleDef {
    /// Gravity: particles fly with a speed and accelerate; Radius: they circle the emitter.
    enum class Mode { Gravity, Radius };
    /// Free: particles stay where they were born in the world; Relative: they follow the parent's
    /// movement but not the emitter's; Grouped: they move with the emitter.
    enum class PositionType { Free, Relative, Grouped };
    static constexpr float kDurationInfinity = -1.f;
    static constexpr float kStartSizeEqualToEndSize = -1.f;
    static constexpr float kStartRadiusEqualToEndRadius = -1.f;
    /// The most particles a system holds; more are clamped to it.
    static constexpr int kMaxParticles = 100000;

    // Every "...Var" field is a variance: each particle draws its value from [value - var, value + var].

    /// The most particles alive at once ("maxParticles").
    int totalParticles = 0;
    /// Seconds of emission, or kDurationInfinity ("duration").
    float duration = kDurationInfinity;
    /// Particles born per second ("emissionRate"; a file without it gives totalParticles / life).
    float emissionRate = 0;
    /// Seconds a particle lives ("particleLifespan", "particleLifespanVariance").
    float life = 1, lifeVar = 0;
    /// Direction of birth in degrees, counter-clockwise from +x ("angle", "angleVariance").
    float angle = 0, angleVar = 0;
    /// Size in points at birth and death; an endSize of kStartSizeEqualToEndSize keeps the birth size
    /// ("startParticleSize", "finishParticleSize" and their variances).
    float startSize = 1, startSizeVar = 0;
    float endSize = kStartSizeEqualToEndSize, endSizeVar = 0;
    /// Spin in degrees clockwise at birth and death ("rotationStart", "rotationEnd" and variances).
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    /// Colour at birth and death, each channel in [0, 1] ("startColor...", "finishColor...").
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    /// Where particles are born relative to the emitter, and how far around that.
    Vec2 sourcePosition, posVar;
    /// Where the emitter node stands in its parent ("sourcePositionx", "sourcePositiony").
    Vec2 position;
    Mode mode = Mode::Gravity;
    PositionType positionType = PositionType::Free;
    /// "blendFuncSource", "blendFuncDestination".
    BlendFunc blend = BlendFunc::kAlphaPremultiplied;
    /// The particles' picture; none draws nothing ("textureFileName" or "textureImageData").
    RefPtr<Texture2D> texture;

    // Gravity mode.
    /// Points per second squared ("gravityx", "gravityy").
    Vec2 gravity;
    /// Points per second at birth ("speed", "speedVariance").
    float speed = 0, speedVar = 0;
    /// Acceleration away from the emitter and around it ("radialAcceleration", "tangentialAcceleration").
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    /// Turns each particle to face the way it flies ("rotationIsDir").
    bool rotationIsDir = false;

    // Radius mode.
    /// Distance from the emitter at birth and at death; an endRadius of kStartRadiusEqualToEndRadius
    /// keeps the birth distance ("maxRadius", "minRadius" and variances).
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = 0, endRadiusVar = 0;
    /// Degrees per second around the emitter ("rotatePerSecond", "rotatePerSecondVariance").
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
};

/// Reads a particle-designer property list; an empty optional (and one log line naming the file) when
/// it is missing or not a particle dictionary. A missing picture leaves `texture` empty, with a log line.
[[nodiscard]] std::optional<ParticleDef> loadParticleDef(const std::string& plistFile);
/// The same from a dictionary already read; `dir` is the folder of relative texture names, `name` names
/// the source in log lines.
[[nodiscard]] ParticleDef particleDefFromPlist(const PlistValue& dict, const std::string& dir,
                                               const std::string& name);

} // namespace engine
