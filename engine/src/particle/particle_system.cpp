// Particle systems: gravity and radius modes, emission on the scheduler's clock. Particles are drawn as
// one batch of rotated quads.
#include "engine/particle_system.h"

#include "engine/random.h"
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Emits, moves and draws short-lived particles described by a ParticleDef. setDef() stores a
// definition and restarts emission; after onEnter() the scheduler drives update(), which emits
// through addParticle() and then ages and moves the live particles. addParticle() fixes random
// start values and per-second rates, so update() only has to add them up. draw() has buildQuads()
// turn m_particles into m_quads in node space. emitterReference() and buildQuads() must agree on
// each position type, as one stores the point the other reads.
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
constexpr const char* kUpdateKey = "particle_system";

Color4F clamp01(Color4F c) {
    return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
            std::clamp(c.a, 0.f, 1.f)};
}

} // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    p->m_file = plistFile;
    // If no definition can be loaded, the caller still gets a system, not null, with setDef()
    // never run on it.
    if (auto def = loadParticleDef(plistFile)) p->setDef(*def);
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::create(const ParticleDef& def) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    p->setDef(def);
    return p;
}

void ParticleSystem::setDef(const ParticleDef& def) {
    m_def = def;
    // The lower bound of 0 also keeps the cast to size_t below from turning a negative count into
    // a huge reservation.
    m_def.totalParticles = std::clamp(m_def.totalParticles, 0, ParticleDef::kMaxParticles);
    m_def.emissionRate = std::max(0.f, m_def.emissionRate);
    m_particles.reserve(size_t(m_def.totalParticles));
    setPosition(m_def.position);
    resetSystem();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!isScheduled(kUpdateKey)) schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void ParticleSystem::onExit() {
    Node::onExit();
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Ends emission only: live particles stay in m_particles and update() goes on moving them until
// they expire.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_def.duration;
    m_emitCounter = 0;
}

float ParticleSystem::randomMinus1To1() {
    return float(Random::shared().fraction() * 2.0 - 1.0);
}

// The point stored with a particle at birth: the node's origin in world space for Free, its
// position in the parent for Relative, and zero for Grouped, whose particles simply follow the
// node.
Vec2 ParticleSystem::emitterReference() const {
    switch (m_def.positionType) {
    case ParticleDef::PositionType::Free:
        return getNodeToWorldTransform().apply({0, 0});
    case ParticleDef::PositionType::Relative:
        return m_position;
    case ParticleDef::PositionType::Grouped:
        break;
    }
    return {};
}

void ParticleSystem::addParticle() {
    Particle p{};
    p.timeToLive = std::max(0.f, m_def.life + m_def.lifeVar * randomMinus1To1());
    // A particle without life is dropped here, which also keeps the divisions by life below from
    // dividing by zero.
    if (p.timeToLive <= 0) return;
    const float life = p.timeToLive;
    p.pos = {m_def.sourcePosition.x + m_def.posVar.x * randomMinus1To1(),
             m_def.sourcePosition.y + m_def.posVar.y * randomMinus1To1()};
    auto colour = [&](const Color4F& c, const Color4F& v) {
        float r = c.r + v.r * randomMinus1To1(), g = c.g + v.g * randomMinus1To1();
        float b = c.b + v.b * randomMinus1To1(), a = c.a + v.a * randomMinus1To1();
        return clamp01({r, g, b, a});
    };
    Color4F start = colour(m_def.startColor, m_def.startColorVar),
            end = colour(m_def.endColor, m_def.endColorVar);
    p.color = start;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    float startSize = std::max(0.f, m_def.startSize + m_def.startSizeVar * randomMinus1To1());
    p.size = startSize;
    // The marker value is tested before any variance is added. Otherwise the rate spreads the
    // change over the life: from 20 to 50 in 2 seconds is 15 per second.
    if (m_def.endSize == ParticleDef::kStartSizeEqualToEndSize)
        p.deltaSize = 0;
    else
        p.deltaSize =
            (std::max(0.f, m_def.endSize + m_def.endSizeVar * randomMinus1To1()) - startSize) / life;
    float spinA = m_def.startSpin + m_def.startSpinVar * randomMinus1To1();
    float spinB = m_def.endSpin + m_def.endSpinVar * randomMinus1To1();
    p.rotation = spinA;
    p.deltaRotation = (spinB - spinA) / life;
    p.startPos = emitterReference();
    const float a = (m_def.angle + m_def.angleVar * randomMinus1To1()) * kDegToRad;
    if (m_def.mode == ParticleDef::Mode::Gravity) {
        const float s = m_def.speed + m_def.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = m_def.radialAccel + m_def.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = m_def.tangentialAccel + m_def.tangentialAccelVar * randomMinus1To1();
        // Degrees, negated because buildQuads() negates again: a direction of (0, 1) gives -90
        // here and a quarter turn counterclockwise on screen. It is set once, at birth; update()
        // does not realign it when the direction bends.
        if (m_def.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        const float r0 = m_def.startRadius + m_def.startRadiusVar * randomMinus1To1();
        const float r1 = m_def.endRadius == ParticleDef::kStartRadiusEqualToEndRadius
                             ? r0
                             : m_def.endRadius + m_def.endRadiusVar * randomMinus1To1();
        p.radius = r0;
        p.deltaRadius = (r1 - r0) / life;
        p.angle = a;
        // Held in radians per second whatever the field's name says, since update() adds it to the
        // radian angle: 90 is stored as about 1.571.
        p.degreesPerSecond =
            (m_def.rotatePerSecond + m_def.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (m_active && m_def.emissionRate > 0) {
        // Seconds between particles. At 50 a second this is 0.02, so a dt of 0.05 emits two and
        // carries about 0.01 over to the next call.
        const float rate = 1.f / m_def.emissionRate;
        if (int(m_particles.size()) < m_def.totalParticles) m_emitCounter += dt;
        while (int(m_particles.size()) < m_def.totalParticles && m_emitCounter > rate) {
            addParticle();
            // Paid even when addParticle() dropped a lifeless particle, so the loop still comes to
            // an end.
            m_emitCounter -= rate;
        }
        if (int(m_particles.size()) >= m_def.totalParticles) m_emitCounter = 0; // no backlog while full
        m_elapsed += dt;
        if (m_def.duration != ParticleDef::kDurationInfinity && m_def.duration < m_elapsed) stopSystem();
    }
    // Particles emitted above are stepped by the full dt too. A dead one is overwritten by the
    // last and i stays put, so the particle moved in gets its own step; the order of m_particles
    // is not kept.
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (m_def.mode == ParticleDef::Mode::Gravity) {
            Vec2 radial;
            const float len = p.pos.length();
            // At the origin there is no outward direction, and dividing by the length would divide
            // by zero.
            if (len > 0) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + m_def.gravity;
            // Velocity changes before position, so acceleration already counts in this step: from
            // rest, -100 over 0.1 s gives a velocity of -10 and a move of -1.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Radius mode replaces the position outright, so the source position and its variance
            // have no effect after the first step. Angle 0 with radius 50 lies at (-50, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color = clamp01({p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                           p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt});
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (m_autoRemove && isFinished() && getParent()) {
        // The parent may hold the last reference; this one keeps the object alive until the call
        // is done with it.
        RefPtr<Node> keep(this);
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_def.texture || m_particles.empty()) return;
    buildQuads(toWorld);
    renderer.drawQuads(m_def.texture.get(), m_def.blend, m_quads.data(), m_quads.size(), toWorld);
}

const std::vector<TexturedQuad>& ParticleSystem::buildQuads(const AffineTransform& toWorld) {
    const AffineTransform toNode = toWorld.inverse();
    const Vec2 here = m_def.positionType == ParticleDef::PositionType::Relative ? m_position : Vec2();
    const float opacity = getDisplayedOpacity() / 255.f;
    m_quads.resize(m_particles.size());
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = m_particles[i];
        Vec2 c = p.pos;
        // Free particles stay where they were born in the world: the stored world point is brought
        // back into node space, because the renderer applies toWorld again.
        if (m_def.positionType == ParticleDef::PositionType::Free)
            c += toNode.apply(p.startPos);
        else if (m_def.positionType == ParticleDef::PositionType::Relative)
            c += p.startPos - here;
        // Colours are multiplied by alpha: red 1 at alpha 0.5 and full opacity becomes byte 128,
        // with alpha 128. The bytes cannot overflow because the components were clamped to 0..1.
        const float a = p.color.a * opacity;
        const Color4B col(uint8_t(std::lround(p.color.r * a * 255)),
                          uint8_t(std::lround(p.color.g * a * 255)),
                          uint8_t(std::lround(p.color.b * a * 255)), uint8_t(std::lround(a * 255)));
        const float h = p.size / 2;
        const float rad = -p.rotation * kDegToRad; // degrees clockwise
        const float cs = std::cos(rad), sn = std::sin(rad);
        auto corner = [&](float x, float y) { return Vec2(c.x + x * cs - y * sn, c.y + x * sn + y * cs); };
        TexturedQuad& q = m_quads[i];
        q.bl = {corner(-h, -h), col, {0, 1}};
        q.br = {corner(h, -h), col, {1, 1}};
        q.tl = {corner(-h, h), col, {0, 0}};
        q.tr = {corner(h, h), col, {1, 0}};
    }
    return m_quads;
}

} // namespace engine
