// ParticleSystem: a quad particle emitter that runs a ParticleDef (read from a particle-designer property
// list, or filled by hand). Runs on the scheduler's clock; randomness comes from Random::shared().
#pragma once

#include "engine/node.h"
#include "engine/particle_def.h"
#include "engine/render_types.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

class ParticleSystem : public Node {
public:
    using Mode = ParticleDef::Mode;
    using PositionType = ParticleDef::PositionType;
    static constexpr float kDurationInfinity = ParticleDef::kDurationInfinity;

    /// A system from a property-list file; a missing or malformed file gives an inactive, empty system
    /// (and one log line naming the file).
    [[nodiscard]] static RefPtr<ParticleSystem> create(const std::string& plistFile);
    /// A system with these settings, emitting from now on.
    [[nodiscard]] static RefPtr<ParticleSystem> create(const ParticleDef& def);
    std::string_view typeName() const override { return "ParticleSystem"; }

    /// The settings it runs with. setDef takes new ones and starts emitting again from nothing.
    const ParticleDef& getDef() const { return m_def; }
    void setDef(const ParticleDef& def);
    /// The property-list file it was made from ("" when made from a definition).
    const std::string& getFile() const { return m_file; }

    /// Starts emitting again from nothing.
    void resetSystem();
    /// Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return m_active; }
    /// True when it no longer emits and no particle lives.
    bool isFinished() const { return !m_active && m_particles.empty(); }
    int getParticleCount() const { return int(m_particles.size()); }
    /// Where the live particles are, relative to the emitter (tests and tools).
    std::vector<Vec2> getParticlePositions() const {
        std::vector<Vec2> out;
        for (const Particle& p : m_particles)
            out.push_back(p.pos);
        return out;
    }
    /// Removes the node from its parent once it has finished.
    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }

    // Reads of the definition that callers use often.
    Texture2D* getTexture() const { return m_def.texture.get(); }
    const BlendFunc& getBlendFunc() const { return m_def.blend; }
    float getDuration() const { return m_def.duration; }
    Mode getEmitterMode() const { return m_def.mode; }
    int getTotalParticles() const { return m_def.totalParticles; }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;
    /// Builds the quads that draw() sends for this transform (node space); benchmarks compare with them.
    const std::vector<TexturedQuad>& buildQuads(const AffineTransform& toWorld);
    void onEnter() override;
    void onExit() override;

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 pos;      // offset from the emitter's birth place, node units
        Vec2 startPos; // the emitter where it was born (world for Free, parent space for Relative)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // gravity mode
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // radius mode
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    void addParticle();
    Vec2 emitterReference() const;
    float randomMinus1To1();

    ParticleDef m_def;
    std::vector<Particle> m_particles;
    bool m_active = false;
    bool m_autoRemove = false;
    float m_elapsed = 0, m_emitCounter = 0;
    std::vector<TexturedQuad> m_quads; // reused between frames
    std::string m_file;
};

} // namespace engine
