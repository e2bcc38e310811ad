// ParticleSystem: a quad particle emitter configured by a particle-designer property list (gravity or
// radius mode, colours, sizes, spins and angles with variances, life, emission rate, duration, blend
// function, texture by file name or embedded as base64 of a gzip'd PNG). Runs on the scheduler's clock;
// randomness comes from Random::shared().
#pragma once

#include "engine/node.h"
#include "engine/plist.h"
#include "engine/render_types.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    /// FREE: particles stay where they were born in the world; RELATIVE: they follow the parent's
    /// movement but not the emitter's; GROUPED: they move with the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;

    /// A system from a property-list file; a missing or malformed file gives an inactive, empty system
    /// (and one log line naming the file).
    [[nodiscard]] static RefPtr<ParticleSystem> create(const std::string& plistFile);
    /// An unconfigured system for up to `count` particles (configure with the setters).
    [[nodiscard]] static RefPtr<ParticleSystem> createWithTotalParticles(int count);
    std::string_view typeName() const override { return "ParticleSystem"; }

    bool initWithFile(const std::string& plistFile);
    /// `dir` is the folder of relative texture names.
    bool initWithDictionary(const PlistValue& dict, const std::string& dir);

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

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;
    /// Builds the quads that draw() sends for this transform (node space); benchmarks compare with them.
    const std::vector<TexturedQuad>& buildQuads(const AffineTransform& toWorld);
    void onEnter() override;
    void onExit() override;

    // Configuration -----------------------------------------------------------------------------------
    void setTexture(Texture2D* t) { m_texture = RefPtr<Texture2D>(t); }
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setPositionType(PositionType t) { m_positionType = t; }
    PositionType getPositionType() const { return m_positionType; }
    Mode getEmitterMode() const { return m_mode; }
    void setEmitterMode(Mode m) { m_mode = m; }
    void setTotalParticles(int n);
    int getTotalParticles() const { return m_total; }
    void setDuration(float d) { m_duration = d; }
    float getDuration() const { return m_duration; }
    void setEmissionRate(float r) { m_emissionRate = r; }
    float getEmissionRate() const { return m_emissionRate; }
    void setLife(float l, float var = 0) {
        m_life = l;
        m_lifeVar = var;
    }
    float getLife() const { return m_life; }
    void setAngle(float a, float var = 0) {
        m_angle = a;
        m_angleVar = var;
    }
    void setStartSize(float s, float var = 0) {
        m_startSize = s;
        m_startSizeVar = var;
    }
    void setEndSize(float s, float var = 0) {
        m_endSize = s;
        m_endSizeVar = var;
    }
    void setStartSpin(float s, float var = 0) {
        m_startSpin = s;
        m_startSpinVar = var;
    }
    void setEndSpin(float s, float var = 0) {
        m_endSpin = s;
        m_endSpinVar = var;
    }
    void setStartColor(const Color4F& c, const Color4F& var = {0, 0, 0, 0}) {
        m_startColor = c;
        m_startColorVar = var;
    }
    void setEndColor(const Color4F& c, const Color4F& var = {0, 0, 0, 0}) {
        m_endColor = c;
        m_endColorVar = var;
    }
    /// Where particles are born around the emitter, and how far from it.
    void setSourcePosition(const Vec2& p) { m_sourcePosition = p; }
    void setPosVar(const Vec2& v) { m_posVar = v; }
    // Gravity mode
    void setGravity(const Vec2& g) { m_gravity = g; }
    const Vec2& getGravity() const { return m_gravity; }
    void setSpeed(float s, float var = 0) {
        m_speed = s;
        m_speedVar = var;
    }
    void setRadialAccel(float a, float var = 0) {
        m_radialAccel = a;
        m_radialAccelVar = var;
    }
    void setTangentialAccel(float a, float var = 0) {
        m_tangentialAccel = a;
        m_tangentialAccelVar = var;
    }
    void setRotationIsDir(bool on) { m_rotationIsDir = on; }
    // Radius mode
    void setStartRadius(float r, float var = 0) {
        m_startRadius = r;
        m_startRadiusVar = var;
    }
    void setEndRadius(float r, float var = 0) {
        m_endRadius = r;
        m_endRadiusVar = var;
    }
    void setRotatePerSecond(float d, float var = 0) {
        m_rotatePerSecond = d;
        m_rotatePerSecondVar = var;
    }

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 pos;      // offset from the emitter's birth place, node units
        Vec2 startPos; // the emitter where it was born (world for FREE, parent space for RELATIVE)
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

    std::vector<Particle> m_particles;
    RefPtr<Texture2D> m_texture;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    PositionType m_positionType = PositionType::FREE;
    Mode m_mode = Mode::GRAVITY;
    bool m_active = false;
    bool m_autoRemove = false;
    int m_total = 0;
    float m_elapsed = 0, m_emitCounter = 0;
    float m_duration = DURATION_INFINITY, m_emissionRate = 0;
    float m_life = 1, m_lifeVar = 0, m_angle = 0, m_angleVar = 0;
    float m_startSize = 1, m_startSizeVar = 0, m_endSize = START_SIZE_EQUAL_TO_END_SIZE, m_endSizeVar = 0;
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0}, m_endColor, m_endColorVar{0, 0, 0, 0};
    Vec2 m_sourcePosition, m_posVar;
    Vec2 m_gravity;
    float m_speed = 0, m_speedVar = 0, m_radialAccel = 0, m_radialAccelVar = 0;
    float m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    bool m_rotationIsDir = false;
    float m_startRadius = 0, m_startRadiusVar = 0, m_endRadius = START_RADIUS_EQUAL_TO_END_RADIUS,
          m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;
    std::vector<TexturedQuad> m_quads; // reused between frames
    std::string m_name;                // the file, for log lines
};

} // namespace engine
