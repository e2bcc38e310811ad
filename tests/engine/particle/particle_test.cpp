// Particle systems on the virtual clock: emission rate, cap, duration, stop and reset, radius mode,
// embedded pictures, bad files.
#include "gl_fixture.h"
#include "log_counter.h"

#include "engine/particle_def.h"
#include "engine/particle_system.h"
#include "engine/texture_cache.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace engine;
using testing_support::makeImage;

namespace {

// Writes particle files and pictures into a temporary asset folder, loads them as systems or
// definitions, and checks counts, positions and textures at known times. The helpers at the top
// build the inputs: base64 and gzip pack a picture for embedding, and plist joins key and value
// pairs into a document. Tests either put a system in a running scene and advance the director, or
// call update on it directly. Random numbers come from one shared generator, so tests that compare
// two runs seed it again before each.
std::string base64(const std::vector<uint8_t>& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits, cut into four indices of six bits. A last group that is short is
    // padded with '=': the single byte 72 gives indices 18 and 0, so "SA==".
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += abc[v >> 18 & 63];
        out += abc[v >> 12 & 63];
        out += i + 1 < in.size() ? abc[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? abc[v & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized from zlib's upper bound plus some room, so that a single deflate call with Z_FINISH
    // can write the whole stream.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer to the bytes really written. The count is read before deflateEnd releases
    // the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A particle-designer property list with the given extra keys (key, XML value element) over defaults.
std::string plist(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    // Pairs are written in the order given and duplicates are kept, which lets a test override a
    // key by appending it again. Values go in as raw XML, so callers pass complete elements.
    for (auto& [k, v] : keys)
        s << "<key>" << k << "</key>" << v << "\n";
    s << "</dict></plist>\n";
    return s.str();
}
std::string real(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}
std::string integer(int v) {
    return "<integer>" + std::to_string(v) + "</integer>";
}
std::string str(const std::string& v) {
    return "<string>" + v + "</string>";
}

class Particles : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_assets.writePng("spark.png", makeImage(8, 8, [](int, int) { return Color4B(255, 255, 255, 255); }));
        // A fixed seed makes the variances, and with them counts and positions, the same on each
        // run.
        Random::shared().seed(42);
    }
    // After the return the layer holds the system, so the raw pointer is good only while the node
    // stays in the tree. A test that lets the system remove itself must keep its own RefPtr.
    ParticleSystem* add(const std::string& file) {
        Layer* layer = runLayerScene();
        auto ps = ParticleSystem::create(file);
        layer->addChild(ps);
        return ps.get();
    }
    testing_support::AssetDir m_assets;
};

// Defaults for an endless fountain. At 100 particles a second living 1 s each, 100 would be alive
// at once, so the limit of 50 is what holds the count down.
std::vector<std::pair<std::string, std::string>> gravityKeys() {
    return {{"maxParticles", integer(50)},
            {"particleLifespan", real(1.0)},
            {"emissionRate", real(100)},
            {"duration", real(-1)},
            {"speed", real(100)},
            {"angle", real(90)},
            {"angleVariance", real(10)},
            {"gravityx", real(0)},
            {"gravityy", real(-50)},
            {"startParticleSize", real(16)},
            {"finishParticleSize", real(4)},
            {"emitterType", integer(0)},
            {"blendFuncSource", integer(770)},
            {"blendFuncDestination", integer(1)},
            {"textureFileName", str("spark.png")}};
}

} // namespace

TEST_F(Particles, EmitsAtItsRateUpToItsCapForEver) {
    m_assets.writeText("fire.plist", plist(gravityKeys()));
    ParticleSystem* ps = add("fire.plist");
    EXPECT_TRUE(ps->getTexture());
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{blend::kSrcAlpha, blend::kOne}));
    EXPECT_EQ(ps->getDuration(), ParticleSystem::kDurationInfinity);
    runUntil(0.25);
    // 100 a second for 0.25 s gives 25; the tolerance allows for frame rounding.
    EXPECT_NEAR(ps->getParticleCount(), 25, 2);
    runUntil(3.0);
    EXPECT_EQ(ps->getParticleCount(), 50);
    EXPECT_TRUE(ps->isActive());
    // Gravity mode: they went up (angle 90) before gravity turned them.
    for (Vec2 p : ps->getParticlePositions())
        EXPECT_GT(p.y, -60);

    // Stopping ends emission but lets live particles run out. The last were born by about 3.0 s
    // and live 1 s, so none is left at 4.1 s.
    ps->stopSystem();
    runUntil(4.1);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_TRUE(ps->isFinished());
    ps->resetSystem();
    runUntil(4.2);
    // A tenth of a second at 100 a second is about ten new particles, so more than five leaves
    // slack.
    EXPECT_GT(ps->getParticleCount(), 5);
}

TEST_F(Particles, DurationEndsEmissionAndAutoRemoveCleansUp) {
    auto keys = gravityKeys();
    keys.push_back({"duration", real(0.5)}); // the later key wins
    m_assets.writeText("burst.plist", plist(keys));
    ParticleSystem* ps = add("burst.plist");
    // Auto-removal drops the layer's reference, and without this one the checks at the end would
    // read a destroyed object.
    RefPtr<ParticleSystem> keep(ps);
    ps->setAutoRemoveOnFinish(true);
    // Emission ended at 0.5 s, but particles born shortly before live on until about 1.5 s, so the
    // system is inactive and not yet empty.
    runUntil(0.6);
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0);
    runUntil(2.0);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), nullptr);
}

TEST_F(Particles, RadiusModeMovesFromStartToEndRadius) {
    m_assets.writeText("ring.plist", plist({{"maxParticles", integer(20)},
                                            {"particleLifespan", real(2.0)},
                                            {"emissionRate", real(1000)},
                                            {"emitterType", integer(1)},
                                            {"maxRadius", real(100)},
                                            {"minRadius", real(20)},
                                            {"rotatePerSecond", real(90)},
                                            {"textureFileName", str("spark.png")}}));
    ParticleSystem* ps = add("ring.plist");
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::Radius);
    step(1);
    // 1000/60 is 16.67 and only whole particles are born, which is still below the limit of 20.
    ASSERT_EQ(ps->getParticleCount(), 16); // 1000/s over one frame
    for (Vec2 p : ps->getParticlePositions())
        EXPECT_NEAR(p.length(), 100, 1.5);
    // Halfway through the 2 s life the radius is halfway from 100 to 20, which is 60. It shrinks
    // by 40 a second, about 0.67 a frame, so particles born a frame later still fit the tolerance
    // of 2.
    runUntil(1.0 + 1 / 60.0);
    for (Vec2 p : ps->getParticlePositions())
        EXPECT_NEAR(p.length(), 60, 2);
}

TEST_F(Particles, SameSeedSameParticles) {
    m_assets.writeText("fire.plist", plist(gravityKeys()));
    // Seeds before creating the system, so both runs draw the same numbers from the first one on.
    // Calling update directly needs no scene.
    auto run = [&] {
        Random::shared().seed(7);
        auto ps = ParticleSystem::create("fire.plist");
        for (int i = 0; i < 30; ++i)
            ps->update(1 / 60.f);
        return ps->getParticlePositions();
    };
    auto a = run(), b = run();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(Particles, AFileFillsItsKeysAndLeavesTheRestAtTheDefinitionsDefaults) {
    m_assets.writeText("few.plist", plist({{"maxParticles", integer(30)},
                                           {"particleLifespan", real(2.0)},
                                           {"sourcePositionx", real(40)},
                                           {"emitterType", integer(1)}}));
    auto def = loadParticleDef("few.plist");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->totalParticles, 30);
    EXPECT_EQ(def->life, 2.f);
    EXPECT_EQ(def->emissionRate, 15.f); // none given: maxParticles over the life
    EXPECT_EQ(def->position, Vec2(40, 0));
    EXPECT_EQ(def->mode, ParticleDef::Mode::Radius);
    // Compares with a default-constructed definition rather than literal numbers, so the test
    // still holds when a default changes.
    const ParticleDef d;
    EXPECT_EQ(def->duration, d.duration);
    EXPECT_EQ(def->startSize, d.startSize);
    EXPECT_EQ(def->endSize, d.endSize);
    EXPECT_EQ(def->startColor, d.startColor);
    EXPECT_EQ(def->endColor, d.endColor);
    EXPECT_EQ(def->endColorVar, d.endColorVar);
    EXPECT_EQ(def->blend, d.blend);
    EXPECT_EQ(def->speed, d.speed);
    EXPECT_EQ(def->gravity, d.gravity);
    EXPECT_EQ(def->startRadius, d.startRadius);
    EXPECT_EQ(def->endRadius, d.endRadius);
    EXPECT_EQ(def->rotationIsDir, d.rotationIsDir);
    EXPECT_FALSE(def->texture);
    EXPECT_FALSE(loadParticleDef("missing.plist"));
}

TEST_F(Particles, ADefinitionFilledByHandRunsAsTheSameFileDoes) {
    m_assets.writeText("fire.plist", plist(gravityKeys()));
    // Repeats the values of gravityKeys by hand. Duration and mode are left alone, so the
    // comparison also relies on their defaults running as the file's -1 and 0 do.
    ParticleDef def;
    def.totalParticles = 50;
    def.life = 1;
    def.emissionRate = 100;
    def.speed = 100;
    def.angle = 90;
    def.angleVar = 10;
    def.gravity = {0, -50};
    def.startSize = 16;
    def.endSize = 4;
    def.blend = {blend::kSrcAlpha, blend::kOne};
    // Loaded through the cache, so the file's system gets the same texture object and the pointers
    // compared at the end can be equal.
    def.texture = RefPtr<Texture2D>(TextureCache::getInstance()->addImage("spark.png"));
    auto run = [](RefPtr<ParticleSystem> ps) {
        // Seeded after the system was made, so numbers drawn while creating it cannot set the two
        // runs apart.
        Random::shared().seed(7);
        ps->resetSystem();
        for (int i = 0; i < 30; ++i)
            ps->update(1 / 60.f);
        return ps->getParticlePositions();
    };
    auto fromFile = run(ParticleSystem::create("fire.plist"));
    auto byHand = run(ParticleSystem::create(def));
    ASSERT_FALSE(byHand.empty());
    EXPECT_EQ(fromFile, byHand);
    EXPECT_EQ(ParticleSystem::create(def)->getTexture(), ParticleSystem::create("fire.plist")->getTexture());
}

TEST_F(Particles, EmbeddedPictureIsBase64OfGzipPng) {
    // At 6 x 4 the picture cannot be mistaken for the 8 x 8 spark when the texture size is
    // checked.
    m_assets.writePng("src.png",
                      makeImage(6, 4, [](int x, int) { return Color4B(uint8_t(x * 40), 0, 0, 255); }));
    std::ifstream in(m_assets.path("src.png"), std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    auto keys = gravityKeys();
    // Overrides the spark.png entry with a name that is not on disk, so the texture can only come
    // from the embedded data.
    keys.push_back({"textureFileName", str("not_shipped.png")});
    keys.push_back({"textureImageData", str(base64(gzip(png)))});
    m_assets.writeText("embedded.plist", plist(keys));
    auto ps = ParticleSystem::create("embedded.plist");
    ASSERT_TRUE(ps->getTexture());
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 6);
    EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 4);
    // Corrupt data: no texture, a log line, the system still runs.
    keys.back() = {"textureImageData", str("H4sIAAAAAAAAA////")};
    m_assets.writeText("corrupt.plist", plist(keys));
    auto bad = ParticleSystem::create("corrupt.plist");
    EXPECT_FALSE(bad->getTexture());
    bad->update(0.1f);
    EXPECT_GT(bad->getParticleCount(), 0);
}

TEST_F(Particles, MissingOrMalformedFilesGiveAnEmptyInactiveSystem) {
    m_assets.writeText("broken.plist", "<plist><dict><key>maxParticles</key>");
    for (const char* name : {"missing.plist", "broken.plist"}) {
        ParticleSystem* ps = add(name);
        EXPECT_FALSE(ps->isActive()) << name;
        // runUntil takes an absolute time, so half a second is added to wherever the clock stands.
        runUntil(Director::getInstance()->getTotalTime() + 0.5);
        EXPECT_EQ(ps->getParticleCount(), 0) << name;
        // Ends this round's scene so the next name starts afresh; ps must not be used after it.
        Director::reset();
    }
}

// A file the system can only half use says so in one line, naming the file, and runs with what it has.
TEST_F(Particles, WrongTypesAndUnsafeTextureNamesSayOneLine) {
    std::vector<uint8_t> png;
    {
        // The inner block closes the input stream; only the bytes in png are needed afterwards,
        // for the second case.
        m_assets.writePng("src.png", makeImage(2, 2, [](int, int) { return Color4B(255, 255, 255, 255); }));
        std::ifstream in(m_assets.path("src.png"), std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        const char* line; // what the one line says
    };
    // In the first case three of the four keys have the wrong type, and still a single line may
    // report them. In the second the embedded picture is valid, so the fault lies in the file name
    // alone.
    const Case cases[] = {
        {"wrong types",
         {{"maxParticles", str("many")},
          {"speed", "<array><real>3</real></array>"},
          {"particleLifespan", real(1)},
          {"textureFileName", "<dict/>"}},
         "wrong type"},
        {"a name that leaves the asset folders",
         {{"maxParticles", integer(5)},
          {"particleLifespan", real(1)},
          {"textureFileName", str("../../secret.png")},
          {"textureImageData", str(base64(gzip(png)))}},
         "../../secret.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_assets.writeText("half.plist", plist(c.keys));
        // Both counters are made before the load so they catch its lines, and anew each turn so
        // counts do not add up over the cases.
        testing_support::LogCounter all("");
        testing_support::LogCounter said(c.line);
        auto def = loadParticleDef("half.plist");
        ASSERT_TRUE(def);
        EXPECT_EQ(said.count(), 1);
        EXPECT_LE(all.count(), 2) << "one line for the fault, at most one for a missing picture";
        // Empties the cache so a picture from one case cannot serve the next.
        TextureCache::getInstance()->removeAllTextures();
    }
    // Numbers written as text are of the right kind.
    m_assets.writeText("text.plist", plist({{"maxParticles", str("7")}, {"speed", str("2.5")}}));
    testing_support::LogCounter wrong("wrong type");
    auto def = loadParticleDef("text.plist");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->totalParticles, 7);
    EXPECT_EQ(wrong.count(), 0);
}
