// Particle systems: the particle-designer key set, gravity and radius modes, emission on the scheduler's
// clock. Particles are drawn as one batch of rotated quads.
#include "engine/particle_system.h"

#include "data/base64.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr int kMaxParticles = 100000;           // a file asking for more is clamped
constexpr size_t kMaxInflatedImage = 64u << 20; // embedded pictures larger than this are refused
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
constexpr const char* kUpdateKey = "particle_system";

std::optional<std::vector<uint8_t>> inflateAny(const std::vector<uint8_t>& in) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt; // 32: gzip or zlib header
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (out.size() > kMaxInflatedImage) {
            rc = Z_MEM_ERROR;
            break;
        }
        if (zs.avail_in == 0 && rc == Z_OK && zs.avail_out != 0) break; // truncated input
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

Color4F clamp01(Color4F c) {
    return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
            std::clamp(c.a, 0.f, 1.f)};
}

} // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    p->initWithFile(plistFile);
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::createWithTotalParticles(int count) {
    RefPtr<ParticleSystem> p(new ParticleSystem());
    p->setTotalParticles(count);
    p->m_active = true;
    return p;
}

void ParticleSystem::setTotalParticles(int n) {
    m_total = std::clamp(n, 0, kMaxParticles);
    m_particles.reserve(size_t(m_total));
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    auto plist = loadPlistFile(plistFile);
    if (!plist || !plist->isDict()) {
        if (plist) ENGINE_LOGE("particle", "%s: not a particle dictionary", plistFile.c_str());
        m_active = false;
        return false;
    }
    size_t slash = plistFile.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    m_name = plistFile;
    return initWithDictionary(*plist, dir);
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dir) {
    auto f = [&](const char* key, float def = 0.f) { return d[key].asFloat(def); };
    setTotalParticles(d["maxParticles"].asInt(0));
    m_angle = f("angle");
    m_angleVar = f("angleVariance");
    m_duration = f("duration", DURATION_INFINITY);
    m_blend = {uint32_t(d["blendFuncSource"].asInt(int(blend::ONE))),
               uint32_t(d["blendFuncDestination"].asInt(int(blend::ONE_MINUS_SRC_ALPHA)))};
    m_startColor = {f("startColorRed", 1), f("startColorGreen", 1), f("startColorBlue", 1),
                    f("startColorAlpha", 1)};
    m_startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                       f("startColorVarianceAlpha")};
    m_endColor = {f("finishColorRed", 1), f("finishColorGreen", 1), f("finishColorBlue", 1),
                  f("finishColorAlpha", 1)};
    m_endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                     f("finishColorVarianceAlpha")};
    m_startSize = f("startParticleSize", 1);
    m_startSizeVar = f("startParticleSizeVariance");
    m_endSize = f("finishParticleSize", START_SIZE_EQUAL_TO_END_SIZE);
    m_endSizeVar = f("finishParticleSizeVariance");
    setPosition(f("sourcePositionx"), f("sourcePositiony"));
    m_posVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    m_startSpin = f("rotationStart");
    m_startSpinVar = f("rotationStartVariance");
    m_endSpin = f("rotationEnd");
    m_endSpinVar = f("rotationEndVariance");
    m_mode = d["emitterType"].asInt(0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    m_gravity = {f("gravityx"), f("gravityy")};
    m_speed = f("speed");
    m_speedVar = f("speedVariance");
    m_radialAccel = f("radialAcceleration");
    m_radialAccelVar = f("radialAccelVariance");
    m_tangentialAccel = f("tangentialAcceleration");
    m_tangentialAccelVar = f("tangentialAccelVariance");
    m_rotationIsDir = d["rotationIsDir"].asBool(false);
    m_startRadius = f("maxRadius");
    m_startRadiusVar = f("maxRadiusVariance");
    m_endRadius = f("minRadius");
    m_endRadiusVar = f("minRadiusVariance");
    m_rotatePerSecond = f("rotatePerSecond");
    m_rotatePerSecondVar = f("rotatePerSecondVariance");
    m_life = std::max(0.f, f("particleLifespan"));
    m_lifeVar = f("particleLifespanVariance");
    m_emissionRate =
        d["emissionRate"].isNull() ? (m_life > 0 ? float(m_total) / m_life : 0.f) : f("emissionRate");
    m_emissionRate = std::max(0.f, m_emissionRate);

    // The picture: a file next to the property list, a file by its own name, or the embedded data.
    const std::string texName = d["textureFileName"].asString();
    Texture2D* tex = nullptr;
    if (!texName.empty()) {
        auto* fu = FileUtils::getInstance();
        if (!dir.empty() && fu->isFileExist(dir + texName))
            tex = TextureCache::getInstance()->addImage(dir + texName);
        else if (fu->isFileExist(texName))
            tex = TextureCache::getInstance()->addImage(texName);
    }
    const std::string data = d["textureImageData"].asString();
    const std::string label = m_name.empty() ? std::string("particle system") : m_name;
    if (!tex && !data.empty()) {
        const std::string key = label + "#" + texName;
        tex = TextureCache::getInstance()->getTextureForKey(key);
        if (!tex) {
            auto packed = detail::decodeBase64(data);
            auto png = packed ? inflateAny(*packed) : std::nullopt;
            Image img;
            if (!png)
                ENGINE_LOGE("particle", "%s: textureImageData is not base64 of gzip data", label.c_str());
            else if (img.loadPng(png->data(), png->size(), label + " textureImageData"))
                tex =
                    TextureCache::getInstance()->addTexture(key, Texture2D::createWithImage(std::move(img)));
        }
    }
    if (!tex)
        ENGINE_LOGW("particle", "%s: no texture (%s); particles are not drawn", label.c_str(),
                    texName.c_str());
    m_texture = RefPtr<Texture2D>(tex);
    resetSystem();
    return true;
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

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

float ParticleSystem::randomMinus1To1() {
    return float(Random::shared().fraction() * 2.0 - 1.0);
}

Vec2 ParticleSystem::emitterReference() const {
    switch (m_positionType) {
    case PositionType::FREE:
        return getNodeToWorldTransform().apply({0, 0});
    case PositionType::RELATIVE:
        return m_position;
    case PositionType::GROUPED:
        break;
    }
    return {};
}

void ParticleSystem::addParticle() {
    Particle p{};
    p.timeToLive = std::max(0.f, m_life + m_lifeVar * randomMinus1To1());
    if (p.timeToLive <= 0) return;
    const float life = p.timeToLive;
    p.pos = {m_sourcePosition.x + m_posVar.x * randomMinus1To1(),
             m_sourcePosition.y + m_posVar.y * randomMinus1To1()};
    auto colour = [&](const Color4F& c, const Color4F& v) {
        float r = c.r + v.r * randomMinus1To1(), g = c.g + v.g * randomMinus1To1();
        float b = c.b + v.b * randomMinus1To1(), a = c.a + v.a * randomMinus1To1();
        return clamp01({r, g, b, a});
    };
    Color4F start = colour(m_startColor, m_startColorVar), end = colour(m_endColor, m_endColorVar);
    p.color = start;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    float startSize = std::max(0.f, m_startSize + m_startSizeVar * randomMinus1To1());
    p.size = startSize;
    if (m_endSize == START_SIZE_EQUAL_TO_END_SIZE)
        p.deltaSize = 0;
    else
        p.deltaSize = (std::max(0.f, m_endSize + m_endSizeVar * randomMinus1To1()) - startSize) / life;
    float spinA = m_startSpin + m_startSpinVar * randomMinus1To1();
    float spinB = m_endSpin + m_endSpinVar * randomMinus1To1();
    p.rotation = spinA;
    p.deltaRotation = (spinB - spinA) / life;
    p.startPos = emitterReference();
    const float a = (m_angle + m_angleVar * randomMinus1To1()) * kDegToRad;
    if (m_mode == Mode::GRAVITY) {
        const float s = m_speed + m_speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = m_radialAccel + m_radialAccelVar * randomMinus1To1();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * randomMinus1To1();
        if (m_rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        const float r0 = m_startRadius + m_startRadiusVar * randomMinus1To1();
        const float r1 = m_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS
                             ? r0
                             : m_endRadius + m_endRadiusVar * randomMinus1To1();
        p.radius = r0;
        p.deltaRadius = (r1 - r0) / life;
        p.angle = a;
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (m_active && m_emissionRate > 0) {
        const float rate = 1.f / m_emissionRate;
        if (int(m_particles.size()) < m_total) m_emitCounter += dt;
        while (int(m_particles.size()) < m_total && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        if (int(m_particles.size()) >= m_total) m_emitCounter = 0; // no backlog while full
        m_elapsed += dt;
        if (m_duration != DURATION_INFINITY && m_duration < m_elapsed) stopSystem();
    }
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (m_mode == Mode::GRAVITY) {
            Vec2 radial;
            const float len = p.pos.length();
            if (len > 0) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color = clamp01({p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                           p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt});
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (m_autoRemove && isFinished() && getParent()) {
        RefPtr<Node> keep(this);
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_texture || m_particles.empty()) return;
    buildQuads(toWorld);
    renderer.drawQuads(m_texture.get(), m_blend, m_quads.data(), m_quads.size(), toWorld);
}

const std::vector<TexturedQuad>& ParticleSystem::buildQuads(const AffineTransform& toWorld) {
    const AffineTransform toNode = toWorld.inverse();
    const Vec2 here = m_positionType == PositionType::RELATIVE ? m_position : Vec2();
    const float opacity = getDisplayedOpacity() / 255.f;
    m_quads.resize(m_particles.size());
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = m_particles[i];
        Vec2 c = p.pos;
        if (m_positionType == PositionType::FREE)
            c += toNode.apply(p.startPos);
        else if (m_positionType == PositionType::RELATIVE)
            c += p.startPos - here;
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
