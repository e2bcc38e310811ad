// Reading a particle-designer property list into a ParticleDef: the key set, and the picture by file
// name or embedded as base64 of a gzip'd PNG.
#include "engine/particle_def.h"

#include "data/base64.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

#include <zlib.h>

#include <algorithm>

namespace engine {

namespace {

// Builds a particle definition from a property list in two stages: the numbers, then the picture.
// loadParticleDef reads the file and passes on its folder and name, which particleDefFromPlist
// uses to find the picture and to label messages. Numbers are read through helpers that gather
// badly typed keys, so the single warning has to come after the last read. A picture file is
// preferred; embedded data goes through base64, inflateAny and the PNG loader into the texture
// cache. An unreadable list gives nullopt, but bad values or a missing picture still give a
// definition.
constexpr size_t kMaxInflatedImage = 64u << 20; // embedded pictures larger than this are refused

// Inflates chunk by chunk and returns the bytes only if zlib reached the end of the stream, so
// corrupt, truncated or empty input gives nullopt and not a partial picture.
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
        // Appends just what this pass produced: 40000 bytes arrive as 16384, 16384 and 7232.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // Tested after each chunk, so the output passes the limit by one chunk at most. The error
        // code replaces a possible Z_STREAM_END, which would otherwise let the oversized result
        // through below.
        if (out.size() > kMaxInflatedImage) {
            rc = Z_MEM_ERROR;
            break;
        }
        // A full chunk may mean that zlib still holds output, so the loop ends here only when
        // there was room to spare.
        if (zs.avail_in == 0 && rc == Z_OK && zs.avail_out != 0) break; // truncated input
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// A value a number can be read from: a number, a boolean, or text that reads as one. (Text that does not
// gives the fallback, whichever it is.)
bool readsAsNumber(const PlistValue& v) {
    // Null counts as readable because a missing key is normal and should not be reported.
    if (v.isNull() || v.isNumber() || std::holds_alternative<bool>(v.storage())) return true;
    // Reads the text with two different defaults: "2.5" gives 2.5 both times, while "abc" gives 0
    // and then 1, which shows that nothing was read.
    return v.isString() && v.asDouble(0.0) == v.asDouble(1.0);
}

} // namespace

std::optional<ParticleDef> loadParticleDef(const std::string& plistFile) {
    auto plist = loadPlistFile(plistFile);
    if (!plist) return std::nullopt;
    if (!plist->isDict()) {
        ENGINE_LOGE("particle", "%s: not a particle dictionary", plistFile.c_str());
        return std::nullopt;
    }
    // The folder keeps its slash so that a name can be appended: "fx/fire.plist" gives "fx/", and
    // "fire.plist" gives an empty folder.
    size_t slash = plistFile.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    return particleDefFromPlist(*plist, dir, plistFile);
}

ParticleDef particleDefFromPlist(const PlistValue& d, const std::string& dir, const std::string& name) {
    ParticleDef def;
    const std::string label = name.empty() ? std::string("particle system") : name;
    // Keys whose values are of the wrong kind: they keep their defaults, and one line names them all.
    std::string wrongKeys;
    // Looks a key up and notes it if its value cannot be read as a number. Numeric keys should be
    // read through this or f, and before the warning is logged, or a bad value goes unreported.
    auto v = [&](const char* key) -> const PlistValue& {
        const PlistValue& value = d[key];
        if (!readsAsNumber(value)) wrongKeys += (wrongKeys.empty() ? "" : ", ") + std::string(key);
        return value;
    };
    auto f = [&](const char* key, float fallback = 0.f) { return v(key).asFloat(fallback); };
    // A missing or negative count becomes 0, and a huge one is cut to the limit.
    def.totalParticles = std::clamp(v("maxParticles").asInt(0), 0, ParticleDef::kMaxParticles);
    def.angle = f("angle");
    def.angleVar = f("angleVariance");
    def.duration = f("duration", ParticleDef::kDurationInfinity);
    def.blend = {uint32_t(v("blendFuncSource").asInt(int(blend::kOne))),
                 uint32_t(v("blendFuncDestination").asInt(int(blend::kOneMinusSrcAlpha)))};
    def.startColor = {f("startColorRed", 1), f("startColorGreen", 1), f("startColorBlue", 1),
                      f("startColorAlpha", 1)};
    def.startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"),
                         f("startColorVarianceBlue"), f("startColorVarianceAlpha")};
    def.endColor = {f("finishColorRed", 1), f("finishColorGreen", 1), f("finishColorBlue", 1),
                    f("finishColorAlpha", 1)};
    def.endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"),
                       f("finishColorVarianceBlue"), f("finishColorVarianceAlpha")};
    def.startSize = f("startParticleSize", 1);
    def.startSizeVar = f("startParticleSizeVariance");
    // A missing finish size takes a marker value instead of 0, which would be a real size.
    def.endSize = f("finishParticleSize", ParticleDef::kStartSizeEqualToEndSize);
    def.endSizeVar = f("finishParticleSizeVariance");
    def.position = {f("sourcePositionx"), f("sourcePositiony")};
    def.posVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    def.startSpin = f("rotationStart");
    def.startSpinVar = f("rotationStartVariance");
    def.endSpin = f("rotationEnd");
    def.endSpinVar = f("rotationEndVariance");
    // Only 1 selects Radius; a missing or unknown type falls back to Gravity.
    def.mode = v("emitterType").asInt(0) == 1 ? ParticleDef::Mode::Radius : ParticleDef::Mode::Gravity;
    def.gravity = {f("gravityx"), f("gravityy")};
    def.speed = f("speed");
    def.speedVar = f("speedVariance");
    def.radialAccel = f("radialAcceleration");
    def.radialAccelVar = f("radialAccelVariance");
    def.tangentialAccel = f("tangentialAcceleration");
    def.tangentialAccelVar = f("tangentialAccelVariance");
    def.rotationIsDir = v("rotationIsDir").asBool(false);
    // The names differ here: particles start at the maximum radius and end at the minimum.
    def.startRadius = f("maxRadius");
    def.startRadiusVar = f("maxRadiusVariance");
    def.endRadius = f("minRadius");
    def.endRadiusVar = f("minRadiusVariance");
    def.rotatePerSecond = f("rotatePerSecond");
    def.rotatePerSecondVar = f("rotatePerSecondVariance");
    // A negative lifespan becomes 0, which the rate below tests before dividing.
    def.life = std::max(0.f, f("particleLifespan"));
    def.lifeVar = f("particleLifespanVariance");
    // Without a rate of its own, the system emits enough to replace its particles once per
    // lifespan: 500 particles living 2 seconds give 250 per second. A zero lifespan gives 0
    // instead of a division by zero.
    def.emissionRate = d["emissionRate"].isNull()
                           ? (def.life > 0 ? float(def.totalParticles) / def.life : 0.f)
                           : f("emissionRate");
    def.emissionRate = std::max(0.f, def.emissionRate);

    // These two keys hold text, so the numeric check would report every ordinary file name; they
    // get their own test, and a missing key is again fine.
    for (const char* key : {"textureFileName", "textureImageData"})
        if (!d[key].isNull() && !d[key].isString())
            wrongKeys += (wrongKeys.empty() ? "" : ", ") + std::string(key);
    if (!wrongKeys.empty())
        ENGINE_LOGW("particle", "%s: values of the wrong type, defaults used: %s", label.c_str(),
                    wrongKeys.c_str());

    // The picture: a file next to the property list, a file by its own name, or the embedded data. A name
    // that would leave the asset folders is refused (with the line isSafeRelativeName writes).
    const std::string texName = d["textureFileName"].isString() ? d["textureFileName"].asString() : "";
    Texture2D* tex = nullptr;
    if (!texName.empty() && FileUtils::isSafeRelativeName(texName)) {
        auto* fu = FileUtils::getInstance();
        // The file beside the property list wins over one found by its bare name. Probing first
        // avoids a load attempt and a log line for a place where the file need not be.
        if (!dir.empty() && fu->isFileExist(dir + texName))
            tex = TextureCache::getInstance()->addImage(dir + texName);
        else if (fu->isFileExist(texName))
            tex = TextureCache::getInstance()->addImage(texName);
    }
    const std::string data = d["textureImageData"].isString() ? d["textureImageData"].asString() : "";
    // Embedded data is only a fallback, used when no file gave a texture.
    if (!tex && !data.empty()) {
        const std::string key = label + "#" + texName;
        // A texture already cached under this key is reused, which saves decoding and inflating
        // the data again.
        tex = TextureCache::getInstance()->getTextureForKey(key);
        if (!tex) {
            auto packed = detail::decodeBase64(data);
            // Failed base64 and failed inflation both leave png empty, so one message covers the
            // two.
            auto png = packed ? inflateAny(*packed) : std::nullopt;
            Image img;
            if (!png)
                ENGINE_LOGE("particle", "%s: textureImageData is not base64 of gzip data", label.c_str());
            else if (img.loadPng(png->data(), png->size(), label + " textureImageData"))
                tex =
                    TextureCache::getInstance()->addTexture(key, Texture2D::createWithImage(std::move(img)));
        }
    }
    // A missing picture is not a failure: the definition is still returned, with its numbers
    // filled in and a null texture.
    if (!tex)
        ENGINE_LOGW("particle", "%s: no texture (%s); particles are not drawn", label.c_str(),
                    texName.c_str());
    def.texture = RefPtr<Texture2D>(tex);
    return def;
}

} // namespace engine
