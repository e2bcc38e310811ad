// ParticleGenerator: each effect is a small table of emitter settings over a shared key set.
#include "ParticleGenerator.h"

#include "Canvas.h"
#include "PlistWriter.h"

#include <zlib.h>

#include <cmath>
#include <map>

namespace assetgen {

namespace {

// Turns a table of emitter settings into particle property lists, each with its picture embedded.
// generate() walks the rows of emitters(), draws a picture with texturePng() the first time a row
// names it, and stores that picture in the pack both as a file of its own and, through gzip() and
// then base64(), inside the property list. particleFiles() takes its names from the same table, so
// a new row reaches both the output and the list of names.
struct Emitter {
    std::string name, texture;
    double duration, maxParticles, life, lifeVar, speed, speedVar, angle, angleVar;
    double gravityX, gravityY, posVarX, posVarY, startSize, startSizeVar, endSize;
    Colour start, startVar, finish;
    double rotateStart, rotateVar, rotateEnd, radialAccel, tangentialAccel;
    bool additive;
};

// Draws a 64 by 64 picture chosen by name and returns it as PNG bytes. A name that is neither the
// leaf nor the star gets the round glow, so a misspelt texture yields a glow and no error.
std::string texturePng(const std::string& name) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    if (name == "particle_leaf.png") {
        // A leaf: two arcs and a vein.
        cairo_move_to(cr, 8, 56);
        cairo_curve_to(cr, 8, 20, 30, 6, 58, 6);
        cairo_curve_to(cr, 58, 36, 40, 56, 8, 56);
        c.setColour(rgb(0x6fb83a));
        // Filling with preserve keeps the path, so the stroke below can outline the same leaf; a
        // plain fill would clear it.
        cairo_fill_preserve(cr);
        c.setColour(rgb(0x3f7a1e));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, 10, 54);
        cairo_line_to(cr, 50, 14);
        cairo_stroke(cr);
    } else if (name == "particle_star.png") {
        cairo_translate(cr, 32, 32);
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart alternate between radius 30 and 12, starting straight
            // up. Point 0 lands at (0, -30) and point 1 at about (7.1, -9.7); with the centre
            // moved to (32, 32) the top tip is at y = 2, inside the canvas.
            const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 12 : 30;
            if (i == 0)
                cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
            else
                cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
        }
        cairo_close_path(cr);
        c.setColour(rgb(0xffffff));
        cairo_fill(cr);
    } else {
        // The fade reaches zero alpha at radius 31, and the last stop continues beyond it, so the
        // picture's edges and corners stay transparent.
        cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    return c.png();
}

// Rows are filled by position, so their values must follow the field order of Emitter exactly: in
// the first row 1.2 is the duration, 400 the particle limit and 2.2 the life. Inserting a field in
// the middle of the struct shifts the meaning of every later number. A duration of -1 marks an
// effect that runs without end.
std::vector<Emitter> emitters() {
    return {
        // The completion burst: confetti stars flying up and falling back.
        {"PhaseCompleteParticle.plist",
         "particle_star.png",
         1.2,
         400,
         2.2,
         0.6,
         520,
         180,
         90,
         70,
         0,
         -520,
         60,
         20,
         46,
         16,
         14,
         {1, 0.8, 0.2, 1},
         {0.5, 0.5, 0.5, 0},
         {1, 1, 1, 0},
         0,
         180,
         360,
         0,
         0,
         false},
        // A slow sparkle over the whole board for as long as the screen lives.
        {"shine_level.plist",
         "particle_glow.png",
         -1,
         40,
         2.5,
         1.0,
         12,
         8,
         90,
         180,
         0,
         0,
         480,
         360,
         34,
         14,
         6,
         {1, 1, 0.85, 0.8},
         {0, 0, 0.15, 0.2},
         {1, 1, 1, 0},
         0,
         0,
         0,
         0,
         0,
         true},
        // The play button's pop: a ring of stars.
        {"Tool_Completion_Particle.plist",
         "particle_star.png",
         0.4,
         150,
         1.0,
         0.3,
         380,
         90,
         90,
         180,
         0,
         -150,
         10,
         10,
         36,
         12,
         6,
         {1, 0.9, 0.3, 1},
         {0.3, 0.4, 0.5, 0},
         {1, 1, 1, 0},
         0,
         90,
         270,
         0,
         0,
         false},
        // A thumbnail's pick: a short puff of small stars.
        {"New_Event_Complete.plist",
         "particle_star.png",
         0.3,
         90,
         0.8,
         0.25,
         260,
         80,
         90,
         180,
         0,
         -100,
         30,
         30,
         26,
         10,
         4,
         {1, 1, 1, 1},
         {0.5, 0.5, 0.5, 0},
         {1, 1, 1, 0},
         0,
         90,
         180,
         0,
         0,
         false},
        // Leaves drifting down over the scenery for ever.
        {"LeafFullScreenAlways(Small).plist",
         "particle_leaf.png",
         -1,
         24,
         8.0,
         2.0,
         45,
         15,
         270,
         25,
         8,
         -12,
         260,
         30,
         26,
         8,
         22,
         {1, 1, 1, 1},
         {0, 0.1, 0, 0},
         {1, 1, 1, 0.85},
         0,
         180,
         360,
         0,
         12,
         false},
    };
}

} // namespace

const std::vector<std::string>& ParticleGenerator::particleFiles() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& e : emitters())
            n.push_back(e.name);
        return n;
    }();
    return names;
}

std::string ParticleGenerator::gzip(const std::string& bytes) {
    z_stream zs{};
    // Window bits of 15 give the largest window, and adding 16 makes zlib write a gzip header and
    // trailer in place of its own. If the setup fails, the result is an empty string.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The buffer is sized from zlib's upper bound, which lets a single deflate call with Z_FINISH
    // complete the stream; the unused tail is cut off afterwards.
    std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string ParticleGenerator::base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Comparing i + 2 with the size, not i with size - 2, avoids unsigned wrap-around on inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes above 127 from being sign-extended over their
        // neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One or two bytes are left over here. The single byte 'M' (0x4D) gives indexes 19 and 16,
    // hence "TQ=="; the pair "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Returns an empty string on success and a message otherwise. A failed write does not stop the
// loop, so the remaining files are still attempted.
std::string ParticleGenerator::generate(PackWriter& pack) {
    std::map<std::string, std::string> textures;
    bool ok = true;
    for (const auto& e : emitters()) {
        // Three of the effects share the star, so the map keeps each picture from being drawn and
        // written more than once.
        if (!textures.count(e.texture)) {
            textures[e.texture] = texturePng(e.texture);
            // The write stands before && ok on purpose: the other way round, one earlier failure
            // would skip it.
            ok = pack.write(e.texture, textures[e.texture]) && ok;
        }
        PlistWriter p;
        // Six is the length of ".plist", so "shine_level.plist" becomes "shine_level"; every name
        // in the table must carry that ending.
        p.add("configName", e.name.substr(0, e.name.size() - 6));
        p.add("emitterType", 0LL);
        p.add("maxParticles", static_cast<long long>(e.maxParticles));
        p.add("duration", e.duration);
        p.add("particleLifespan", e.life);
        p.add("particleLifespanVariance", e.lifeVar);
        p.add("angle", e.angle);
        p.add("angleVariance", e.angleVar);
        p.add("speed", e.speed);
        p.add("speedVariance", e.speedVar);
        p.add("gravityx", e.gravityX);
        p.add("gravityy", e.gravityY);
        p.add("radialAcceleration", e.radialAccel);
        p.add("radialAccelVariance", 0.0);
        p.add("tangentialAcceleration", e.tangentialAccel);
        p.add("tangentialAccelVariance", 0.0);
        p.add("sourcePositionx", 0.0);
        p.add("sourcePositiony", 0.0);
        p.add("sourcePositionVariancex", e.posVarX);
        p.add("sourcePositionVariancey", e.posVarY);
        p.add("startParticleSize", e.startSize);
        p.add("startParticleSizeVariance", e.startSizeVar);
        p.add("finishParticleSize", e.endSize);
        p.add("finishParticleSizeVariance", 0.0);
        p.add("rotationStart", e.rotateStart);
        p.add("rotationStartVariance", e.rotateVar);
        p.add("rotationEnd", e.rotateEnd);
        // Start and end rotation share one variance: the confetti starts at 0 and ends at 360,
        // each give or take 180.
        p.add("rotationEndVariance", e.rotateVar);
        p.add("startColorRed", e.start.r);
        p.add("startColorGreen", e.start.g);
        p.add("startColorBlue", e.start.b);
        p.add("startColorAlpha", e.start.a);
        p.add("startColorVarianceRed", e.startVar.r);
        p.add("startColorVarianceGreen", e.startVar.g);
        p.add("startColorVarianceBlue", e.startVar.b);
        p.add("startColorVarianceAlpha", e.startVar.a);
        p.add("finishColorRed", e.finish.r);
        p.add("finishColorGreen", e.finish.g);
        p.add("finishColorBlue", e.finish.b);
        p.add("finishColorAlpha", e.finish.a);
        p.add("finishColorVarianceRed", 0.0);
        p.add("finishColorVarianceGreen", 0.0);
        p.add("finishColorVarianceBlue", 0.0);
        p.add("finishColorVarianceAlpha", 0.0);
        // The radius keys are zero for every effect and are written so that all files carry the
        // same key set.
        p.add("maxRadius", 0.0);
        p.add("maxRadiusVariance", 0.0);
        p.add("minRadius", 0.0);
        p.add("minRadiusVariance", 0.0);
        p.add("rotatePerSecond", 0.0);
        p.add("rotatePerSecondVariance", 0.0);
        // GL blend factors: ONE (1) or SRC_ALPHA (770) over ONE (additive) or ONE_MINUS_SRC_ALPHA (771).
        p.add("blendFuncSource", 770LL);
        // Only shine_level.plist is additive, so its glows brighten what lies beneath, while the
        // other effects blend over it by their alpha.
        p.add("blendFuncDestination", e.additive ? 1LL : 771LL);
        p.add("textureFileName", e.texture);
        // Compression comes first and base64 last, because raw gzip bytes could not stand in a
        // text value.
        p.add("textureImageData", base64(gzip(textures[e.texture])));
        p.add("yCoordFlipped", -1LL);
        ok = pack.write(e.name, p.str()) && ok;
    }
    return ok ? std::string() : "cannot write the particle files";
}

} // namespace assetgen
