// Draw calls and time per frame: 200 sprites on 5 textures plus a 300-particle system drawn by the
// engine (scene visit, transforms, batching), against a bare GL loop that uploads and draws the very
// same quads with the same shader state. Both run in this process on the same context; the figures
// that matter are the ratios.
#include "engine/director.h"
#include "engine/gl_context.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace engine;

namespace {

// The vertex shader in Bare::init repeats this size as the literals 1024.0 and 768.0, so a change
// here has to be made there too.
constexpr int kWidth = 1024, kHeight = 768;
// Together 500 quads, or 2000 vertices, which leaves the bare loop's 16-bit indices plenty of
// room.
constexpr int kSprites = 200, kTextures = 5, kParticles = 300;
constexpr int kWarmup = 60, kFrames = 600;

// CPU time of the calling thread alone: work done by a software rasteriser's own threads shows up
// in the wall time instead.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A 64 x 64 disc with a one-pixel soft rim. Alpha is 255 up to 31 pixels from the centre at (31.5,
// 31.5), about 127 at 31.5, and 0 from 32 on, so the corners are clear. Red tells the textures
// apart: 50 * k is 200 for k = 4 and would wrap past a byte from k = 6.
RefPtr<Texture2D> makeTexture(int k) {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &img.pixels()[(size_t(y) * 64 + x) * 4];
            float d = std::hypot(x - 31.5f, y - 31.5f);
            p[0] = uint8_t(50 * k), p[1] = uint8_t(x * 4), p[2] = uint8_t(y * 4);
            p[3] = uint8_t(std::clamp(32.f - d, 0.f, 1.f) * 255);
        }
    return Texture2D::createWithImage(std::move(img));
}

// The bare loop: one shader, prebuilt world-space vertices, one upload and one draw per texture run.
struct Bare {
    GLuint program = 0, vbo = 0, ibo = 0;
    // 20 bytes a vertex: position at 0, colour at 8, texture coordinates at 12. frame() passes
    // these offsets as plain numbers, so the field order and types must stay in step with it.
    struct V {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<V> vertices;
    std::vector<uint16_t> indices;
    struct Batch {
        GLuint texture;
        BlendFunc blend;
        size_t first, count; // quads
    };
    std::vector<Batch> batches;

    void init() {
        const char* vs =
            "attribute vec2 p; attribute vec4 c; attribute vec2 t; varying vec4 vc; varying vec2 vt;"
            "void main(){ gl_Position = vec4(p * vec2(2.0/1024.0, 2.0/768.0) - 1.0, 0.0, 1.0);"
            " vc = c; vt = t; }";
        const char* fs = "precision mediump float; uniform sampler2D s; varying vec4 vc; varying vec2 vt;"
                         "void main(){ gl_FragColor = texture2D(s, vt) * vc; }";
        auto compile = [](GLenum type, const char* src) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
        // Locations bound by name take effect at the next link, so these calls must come before
        // glLinkProgram; frame() relies on the numbers 0, 1 and 2.
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "c");
        glBindAttribLocation(program, 2, "t");
        glLinkProgram(program);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
    }
    // Appends one quad, moved to world space here so that frame() has no transforms to do. Only a
    // neighbour with the same texture and blend joins the current batch, so the number of draws
    // depends on the order of the calls.
    void add(GLuint tex, BlendFunc blend, const TexturedQuad& q, const AffineTransform& m) {
        if (batches.empty() || batches.back().texture != tex || !(batches.back().blend == blend))
            batches.push_back({tex, blend, vertices.size() / 4, 0});
        ++batches.back().count;
        auto base = uint16_t(vertices.size());
        for (const TexturedVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            Vec2 p = m.apply(v->pos);
            vertices.push_back({p.x, p.y, v->color.r, v->color.g, v->color.b, v->color.a, v->uv.x, v->uv.y});
        }
        // Corners 0 to 3 are bl, br, tl, tr; the two triangles share the br-tl diagonal. The
        // second quad has base 4 and gives 4, 5, 6, 6, 5, 7.
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + i));
    }
    // Binds its program, buffers, blending and viewport anew each time, because the engine's
    // renderer uses the same context. The vertices never change between frames but are uploaded
    // again, so the upload is part of the measured cost.
    void frame(GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glEnable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STREAM_DRAW);
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
        // With a buffer bound, the last argument is a byte offset into it. GL_TRUE scales the
        // colour bytes from 0..255 to 0..1.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(12));
        for (const Batch& b : batches) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            // A source factor of kSrcAlpha is replaced by kOne, the factor for colours already
            // multiplied by their alpha; other factors pass unchanged.
            glBlendFunc(b.blend.src == blend::kSrcAlpha ? blend::kOne : b.blend.src, b.blend.dst);
            // Quads become a byte offset into the indices: a batch starting at quad 40 begins at
            // index 240, byte 480.
            glDrawElements(GL_TRIANGLES, GLsizei(b.count * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(b.first * 6 * sizeof(uint16_t)));
        }
    }
};

struct Timing {
    double cpu, wall;
};

// Mean microseconds per frame after an untimed warm-up. glFinish after each frame puts its drawing
// inside the wall time and leaves no warm-up work queued when the clocks start. For example, 1.2 s
// over 600 frames gives 2000.
template <class F> Timing measure(F&& frame) {
    for (int i = 0; i < kWarmup; ++i) {
        frame();
        glFinish();
    }
    double c0 = threadCpuSeconds(), w0 = wallSeconds();
    for (int i = 0; i < kFrames; ++i) {
        frame();
        glFinish();
    }
    return {(threadCpuSeconds() - c0) / kFrames * 1e6, (wallSeconds() - w0) / kFrames * 1e6};
}

} // namespace

int main() {
    auto ctx = HeadlessGLContext::create(kWidth, kHeight);
    if (!ctx) {
        std::fprintf(stderr, "bench_render: no headless GL context\n");
        return 1;
    }
    {
        // The renderer, textures and nodes live in this inner block so that they are destroyed
        // while ctx still exists.
        Renderer renderer;
        // A fixed seed, set before the first position is drawn, repeats the same layout from run
        // to run.
        Random::shared().seed(1);
        std::vector<RefPtr<Texture2D>> textures;
        for (int k = 0; k < kTextures; ++k)
            textures.push_back(makeTexture(k));
        auto root = Node::create();
        for (int i = 0; i < kSprites; ++i) {
            auto s = Sprite::createWithTexture(textures[size_t(i % kTextures)].get());
            s->setPosition(float(Random::shared().next() % kWidth), float(Random::shared().next() % kHeight));
            s->setRotation(float(i * 7 % 360));
            // i % 5 is also the texture index, so scale goes with texture: 0.5 for texture 0, up
            // to 1.3 for texture 4.
            s->setScale(0.5f + float(i % 5) * 0.2f);
            root->addChild(s, i % kTextures); // z groups a texture's sprites together, as a scene would
        }
        ParticleDef def;
        def.totalParticles = kParticles;
        def.texture = textures[0];
        def.blend = BlendFunc::kAdditive;
        // Long enough that no particle should expire: the 631 updates in this run add up to about
        // 10.5.
        def.life = 100;
        // A single 1/60 step asks for some 16,667 particles, far more than totalParticles, so the
        // system fills at once.
        def.emissionRate = 1e6f;
        def.speed = 80;
        def.speedVar = 40;
        def.angle = 90;
        def.angleVar = 180;
        def.startSize = 20;
        def.startSizeVar = 8;
        def.position = {512, 384};
        auto ps = ParticleSystem::create(def);
        root->addChild(ps, kTextures);
        // These 31 steps spread the particles out from their common centre. The system is not
        // stepped again until both loops have been timed, so the quads captured below stay equal
        // to what the engine draws.
        ps->update(1 / 60.f);
        for (int i = 0; i < 30; ++i)
            ps->update(1 / 60.f);

        // The bare loop's quads: exactly what the nodes draw, captured once in world space.
        Bare bare;
        bare.init();
        // The particle system is passed over here and added after the sprites. The root is drawn
        // with the identity and has no transform of its own, so a child's node-to-parent transform
        // is already its world transform.
        for (Node* n : root->getChildren()) {
            if (auto* s = dynamic_cast<Sprite*>(n))
                bare.add(s->getTexture()->getGLName(), s->getBlendFunc(), s->makeQuad(),
                         n->getNodeToParentTransform());
        }
        auto engineFrame = [&] {
            renderer.beginFrame(ctx->framebuffer(), {kWidth, kHeight}, {kWidth, kHeight});
            renderer.clear({0, 0, 0, 1});
            renderer.drawNode(*root, AffineTransform::identity());
            renderer.flush();
        };
        // The counters are cleared and read around a single frame; read after measure() they would
        // cover hundreds.
        renderer.resetStats();
        engineFrame();
        const unsigned engineCalls = renderer.getDrawCalls();
        const unsigned triangles = renderer.getTriangles();
        const AffineTransform psToWorld = ps->getNodeToParentTransform();
        for (const TexturedQuad& q : ps->buildQuads(psToWorld))
            bare.add(textures[0]->getGLName(), ps->getBlendFunc(), q, psToWorld);

        // Both loops run the same warm-up and frame count and draw into the same framebuffer, so
        // their quotient is meaningful.
        Timing e = measure(engineFrame);
        Timing b = measure([&] { bare.frame(ctx->framebuffer()); });
        // Timed apart because engineFrame only draws; the ratios therefore leave the simulation
        // out.
        double t0 = threadCpuSeconds();
        for (int i = 0; i < kFrames; ++i)
            ps->update(1 / 60.f);
        const double particleUpdate = (threadCpuSeconds() - t0) / kFrames * 1e6;

        std::printf(
            "bench_render: %d sprites on %d textures + %zu particles, %d frames of %dx%d (llvmpipe)\n",
            kSprites, kTextures, size_t(ps->getParticleCount()), kFrames, kWidth, kHeight);
        std::printf(
            "  engine : %u draw calls, %u triangles, %.1f us CPU (main thread), %.1f us wall per frame\n",
            engineCalls, triangles, e.cpu, e.wall);
        // Three indices make a triangle: 500 quads give 3000 indices and 1000 triangles, a figure
        // to hold against the engine's own count.
        std::printf(
            "  bare GL: %zu draw calls, %zu triangles, %.1f us CPU (main thread), %.1f us wall per frame\n",
            bare.batches.size(), bare.indices.size() / 3, b.cpu, b.wall);
        std::printf("  ratio engine / bare: CPU %.2fx, wall %.2fx (aim: under 1.5x)\n", e.cpu / b.cpu,
                    e.wall / b.wall);
        // The 300 in this text is a literal and has to follow kParticles by hand.
        std::printf("  particle update (300 particles): %.1f us CPU per frame\n", particleUpdate);
    }
    return 0;
}
