// The batching GLES2 renderer. Vertices are transformed to world space on the CPU so that quads of
// different nodes can share one buffer and one draw call; a batch ends when the texture or the blend
// function or the clip changes, or when the 16-bit index space is full. A batch carries its own clip (the
// node's scissor, or the part of a picture it draws), so a scissor change does not send what is queued:
// a picture drawn inside a clipped node can still hide what lies beneath it.
#include "engine/renderer.h"
#include "engine/texture.h"

#include "engine/log.h"
#include "engine/node.h"
#include "target_pool.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Time a frame may spend uploading pictures ahead of their first draw.
constexpr double kUploadBudgetMs = 2.0;

// Counts contexts: it goes up when a renderer is made, destroyed or loses its context. Whoever
// keeps a GL name keeps this number beside it, as RenderTexture does, and a mismatch means that
// the name belongs to a context that has gone.
uint64_t g_generation = 1;
// Set at the end of the constructor and null again once that renderer goes or its context is lost.
// It is a plain pointer that owns nothing.
Renderer* g_current = nullptr;

// Scale and offset come from bindTarget and take world units to clip space. In a world 1024 wide
// the scale is 2/1024 and the offset -1, so x = 512 lands on 0, the middle.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos * u_scale + u_offset, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// Texture and vertex colour are both premultiplied, so their product is too, and the blend can use
// ONE for the source.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// For draws whose vertices are all opaque white: the colour would multiply every sample by exactly 1, so
// leaving it out gives the same pixels for less work per pixel (no colour to interpolate).
const char* kPlainVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos * u_scale + u_offset, 0.0, 1.0);
    v_uv = a_uv;
}
)";

const char* kPlainFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv);
}
)";

// Returns 0 after logging when the source does not compile; link takes that as failure and deletes
// whichever of the two shaders did compile.
GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        ENGINE_LOGE("render", "shader does not compile: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Premultiplied, so every channel is zero: whatever the texture holds, the source is nothing.
bool isColourless(const Color4B& c) {
    return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
}

// Straight-alpha source factors become ONE: every texture and vertex colour is premultiplied.
BlendFunc premultipliedEquivalent(BlendFunc b) {
    // The destination factor stays as it is. A blend already converted passes unchanged, so
    // drawQuads and prepareBatch can both call this on the same value.
    if (b.src == blend::kSrcAlpha) b.src = blend::kOne;
    return b;
}

} // namespace

uint64_t Renderer::generation() {
    return g_generation;
}
Renderer* Renderer::current() {
    return g_current;
}

bool Renderer::Program::link(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    name = glCreateProgram();
    glAttachShader(name, vs);
    glAttachShader(name, fs);
    // The same locations in both programs: one vertex layout serves them (the plain one has no colour).
    glBindAttribLocation(name, 0, "a_pos");
    // Locations take effect only at the link, so they are bound before it. Binding a name the
    // plain shader does not have is no error in GL.
    glBindAttribLocation(name, 1, "a_color");
    glBindAttribLocation(name, 2, "a_uv");
    glLinkProgram(name);
    // The shaders are attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (!ok) {
        ENGINE_LOGE("render", "shader program does not link");
        return false;
    }
    locScale = glGetUniformLocation(name, "u_scale");
    locOffset = glGetUniformLocation(name, "u_offset");
    locSampler = glGetUniformLocation(name, "u_texture");
    return true;
}

// The generation goes up before anything is made, so names from an earlier context are stale from
// here on. If a program fails to build, the constructor returns before g_current is set, and
// current() never hands out this renderer.
Renderer::Renderer() {
    ++g_generation;
    if (!m_tinted.link(kVertexShader, kFragmentShader) ||
        !m_plain.link(kPlainVertexShader, kPlainFragmentShader))
        return;
    GLuint bufs[2];
    glGenBuffers(2, bufs);
    m_vbo = bufs[0];
    m_ibo = bufs[1];
    // Room for 1024 quads at four vertices and six indices each; both arrays grow beyond that when
    // a batch needs it.
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
    m_valid = glGetError() == GL_NO_ERROR;
    if (!m_valid) ENGINE_LOGE("render", "GL error while setting up the renderer");
    g_current = this;
}

// Only the current renderer touches GL here. One whose context was abandoned is no longer current,
// so it deletes nothing: its names mean nothing in whatever context is bound now.
Renderer::~Renderer() {
    if (g_current == this) {
        // Pixels that live only in this context are copied out before it goes.
        Texture2D::readBackAllFromGPU();
        // The pool holds framebuffer names that render textures gave back; they belong to this
        // context and must not be handed out in the next.
        targetpool::clear();
        for (const Program* p : {&m_tinted, &m_plain})
            if (p->name) glDeleteProgram(p->name);
        GLuint bufs[2] = {m_vbo, m_ibo};
        glDeleteBuffers(2, bufs);
        if (m_white) glDeleteTextures(1, &m_white);
        g_current = nullptr;
    }
    // Render textures that outlive this renderer see another generation and make no GL call when
    // they are destroyed.
    ++g_generation;
}

// For a context that is already lost: no GL call is made and nothing is read back. The names are
// only forgotten, and with m_valid off later draws are refused by prepareBatch and flush sends
// nothing.
void Renderer::abandonContext() {
    if (g_current == this) g_current = nullptr;
    m_valid = false;
    m_tinted.name = m_plain.name = m_vbo = m_ibo = m_white = 0;
    m_vertices.clear();
    m_indices.clear();
    ++g_generation; // names handed out so far belong to the lost context
}

// One opaque white texel, made on first use, stands in where a draw has no texture: the shader
// then gives the vertex colour itself, and such draws need no program of their own.
unsigned Renderer::whiteTexture() {
    if (!m_white) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter wants mipmaps; with a single level the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return m_white;
}

// Sets all the GL state that submit relies on: framebuffer, viewport, uniforms, buffers and
// attributes. It runs at the start of a frame and after each push or pop, always after a flush,
// since queued vertices belong to the target they were drawn for.
void Renderer::bindTarget(const Target& t) {
    if (m_recorder) {
        RecordedOp op;
        op.kind = RecordedOp::Kind::Target;
        op.framebuffer = t.framebuffer;
        op.pixels = t.pixels;
        op.world = t.world;
        m_recorder->push_back(std::move(op));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, GLsizei(t.pixels.width), GLsizei(t.pixels.height));
    // Both programs get the uniforms, so submit can switch between them with glUseProgram alone.
    // The tinted one comes last and is left in use, which the reset of m_gl below has to agree
    // with.
    for (const Program* p : {&m_plain, &m_tinted}) {
        glUseProgram(p->name);
        glUniform2f(p->locScale, 2.f / t.world.width, 2.f / t.world.height);
        glUniform2f(p->locOffset, -1.f, -1.f);
        glUniform1i(p->locSampler, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // m_gl mirrors what GL was last told, and submit and setGLScissor skip calls that would change
    // nothing. Its defaults must therefore describe the state set here: tinted program, blending
    // on, scissor off.
    m_gl = {};
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // The node scissor comes back with the target: off for a fresh one, and as pushTarget saved it
    // for one returned to. GL itself learns of it later, batch by batch.
    m_scissorOn = t.scissorOn;
    m_scissor = t.scissor;
}

// What is still queued goes to the old target first. Uploads come before bindTarget, so that
// whatever they bind is settled before the frame's own state is set.
void Renderer::beginFrame(unsigned framebuffer, Size pixels, Size world) {
    flush();
    // Pictures of a scene that is not shown yet go up a few at a time, a little every frame.
    Texture2D::uploadDecoded(kUploadBudgetMs);
    m_targets.clear();
    m_frame = {framebuffer, pixels, world, false, {}};
    if (m_valid) bindTarget(m_frame);
}

// Earlier draws are flushed because they come before the clear. With fill saving on, the clear is
// then held back, so that an opaque picture covering the whole target can make it unnecessary (see
// drawQuads); otherwise flush carries it out ahead of the first batch.
void Renderer::clear(const Color4F& c) {
    flush();
    if (!m_valid) return;
    m_clearColour = c;
    m_clearPending = true;
    if (!m_fillSaving) clearNow();
}

void Renderer::clearNow() {
    m_clearPending = false;
    // glClear obeys the scissor test, so a clip left on by the last batch would limit the clear to
    // its rectangle.
    setGLScissor(false, {});
    glClearColor(m_clearColour.r, m_clearColour.g, m_clearColour.b, m_clearColour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_recorder) {
        RecordedOp op;
        op.kind = RecordedOp::Kind::Clear;
        op.clearColour = m_clearColour;
        m_recorder->push_back(std::move(op));
    }
}

// For such a source each of the three factors comes to 1, so the target is multiplied by 1 and
// gets nothing added. A destination factor of zero would wipe it instead, and the answer is no.
bool Renderer::clearTexelsLeaveTarget(BlendFunc b) {
    // A clear texel is (0, 0, 0, 0) premultiplied: the source term vanishes whatever its factor.
    return b.dst == blend::kOne || b.dst == blend::kOneMinusSrcAlpha || b.dst == blend::kOneMinusSrcColor;
}

bool Renderer::coversTarget(const TexturedQuad& q, const AffineTransform& m) const {
    // A scissor keeps part of the target out of reach, and b or c other than zero means rotation
    // or skew. Quarter turns are turned down too, which only costs a clear.
    if (m_scissorOn || m.b != 0.f || m.c != 0.f) return false;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const Vec2 a = m.apply(q.bl.pos), b = m.apply(q.tr.pos), c = m.apply(q.br.pos), d = m.apply(q.tl.pos);
    // An axis-aligned rectangle (any flips) reaching every edge of the target.
    if (a.x != d.x || b.x != c.x || a.y != c.y || b.y != d.y) return false;
    // In a world of 1024x768 a quad from (0, 0) to (1024, 768) covers the target; one that starts
    // at x = 0.5 does not, and the clear stays.
    return std::min(a.x, b.x) <= 0.f && std::max(a.x, b.x) >= t.world.width && std::min(a.y, b.y) <= 0.f &&
           std::max(a.y, b.y) >= t.world.height;
}

void Renderer::drawNode(Node& node, const AffineTransform& parentToWorld) {
    node.visit(*this, parentToWorld);
}

// The flush sends what is queued to the target being left. In the new one a world unit is one
// pixel, and its scissor starts off.
void Renderer::pushTarget(unsigned framebuffer, Size pixels) {
    flush();
    // This reference may point into m_targets, so the scissor is saved through it before
    // push_back, which can move the elements.
    Target& cur = m_targets.empty() ? m_frame : m_targets.back();
    cur.scissorOn = m_scissorOn;
    cur.scissor = m_scissor;
    m_targets.push_back({framebuffer, pixels, pixels, false, {}});
    if (m_valid) bindTarget(m_targets.back());
}

// Flushed before the pop: submit measures against the target on top of the stack, which must still
// be the one the vertices were made for. With nothing pushed, only the flush happens.
void Renderer::popTarget() {
    flush();
    if (m_targets.empty()) return;
    m_targets.pop_back();
    if (m_valid) bindTarget(m_targets.empty() ? m_frame : m_targets.back());
}

// Makes sure the last batch can take the vertices the caller is about to append, opening a new one
// if needed. False means that nothing may be appended: no valid context, no vertices, more than
// one batch can index, or no GL name for the texture.
bool Renderer::prepareBatch(Texture2D* texture, BlendFunc blend, size_t vertices, size_t indices,
                            bool quads) {
    if (!m_valid || vertices == 0 || vertices > kMaxBatchVertices) return false;
    unsigned name = texture ? texture->getGLName() : whiteTexture();
    if (!name) return false;
    blend = premultipliedEquivalent(blend);
    // A part's clip lies inside the node's scissor.
    const bool clipped = m_clipping || m_scissorOn;
    // The clip of a part being drawn comes first, then the node's scissor in pixels. An unclipped
    // batch gets an empty rectangle, which nothing compares.
    const PixelRect clip = m_clipping ? m_clip : m_scissorOn ? scissorPixels() : PixelRect{};
    // Quads and meshes never share a batch, because texelForPixel reads a quad batch four vertices
    // at a time. The last condition counts from the batch's own first vertex, as its 16-bit
    // indices do.
    if (m_batches.empty() || name != m_batches.back().texture || !(blend == m_batches.back().blend) ||
        quads != m_batches.back().quads || clipped != m_batches.back().clipped ||
        (clipped && !(clip == m_batches.back().clip)) ||
        m_vertices.size() - m_batches.back().firstVertex + vertices > kMaxBatchVertices) {
        m_batches.push_back({name, blend, m_vertices.size(), m_indices.size(), 0, quads, clipped, clip});
        if (texture) m_batchTextures.emplace_back(texture);
        // Only textures that are normally filtered are listed, each once by name. submit looks
        // here to see which may be switched to nearest sampling and back to linear.
        if (texture && texture->isAntiAlias() &&
            std::none_of(m_filtered.begin(), m_filtered.end(),
                         [&](const Filtered& f) { return f.name == name; }))
            m_filtered.push_back({name, texture->getPixelsWide(), texture->getPixelsHigh()});
    }
    m_indices.reserve(m_indices.size() + indices);
    return true;
}

// Saves work in steps before anything is queued: quads that cannot show are dropped, opaque ones
// go without blending, a pending clear may be cancelled, and pictures with large clear areas go in
// parts. With fill saving off the quads go straight to queueQuads.
void Renderer::drawQuads(Texture2D* texture, BlendFunc blend, const TexturedQuad* quads, size_t count,
                         const AffineTransform& m) {
    // Large requests go through in pieces that fit the index space.
    constexpr size_t kMaxQuads = kMaxBatchVertices / 4;
    while (count > kMaxQuads) {
        drawQuads(texture, blend, quads, kMaxQuads, m);
        quads += kMaxQuads;
        count -= kMaxQuads;
    }
    // Converted before the tests below, which compare against premultiplied blends and must see
    // the factors that will be used.
    blend = premultipliedEquivalent(blend);
    if (m_fillSaving) {
        // A quad that lies off the target (or its scissor), or whose colour is all zero (a picture
        // faded out) under a blend that keeps the target under a clear source, changes no pixel.
        const bool clearKeeps = clearTexelsLeaveTarget(blend);
        const PixelRect on = scissorPixels();
        auto unseen = [&](const TexturedQuad& q) {
            if (clearKeeps && isColourless(q.bl.color) && isColourless(q.br.color) &&
                isColourless(q.tl.color) && isColourless(q.tr.color))
                return true;
            const Vec2 p[4] = {m.apply(q.bl.pos), m.apply(q.br.pos), m.apply(q.tl.pos), m.apply(q.tr.pos)};
            return offTarget(p, 4, on);
        };
        // Finds the first unseen quad and draws what lies around the gap. With ten quads of which
        // 3 and 4 are unseen, 0 to 2 are drawn, then 5 to 9, in a call that looks for further
        // gaps. When all are seen, shown equals count and the method goes on below.
        size_t shown = 0;
        while (shown < count && !unseen(quads[shown]))
            ++shown;
        if (shown < count) {
            if (shown) drawQuads(texture, blend, quads, shown, m);
            size_t next = shown + 1;
            while (next < count && unseen(quads[next]))
                ++next;
            if (next < count) drawQuads(texture, blend, quads + next, count - next, m);
            return;
        }
    }
    if (m_fillSaving && texture && texture->getCoverage().opaque && blend == BlendFunc::kAlphaPremultiplied) {
        // All four corners must have alpha 255, since interpolation between them then stays at
        // 255. A single quad below that keeps the blend for the whole call.
        bool opaque = true;
        for (size_t i = 0; i < count && opaque; ++i)
            opaque = quads[i].bl.color.a == 255 && quads[i].br.color.a == 255 && quads[i].tl.color.a == 255 &&
                     quads[i].tr.color.a == 255;
        // An opaque source replaces the target exactly as blending it would.
        if (opaque) blend = BlendFunc::kDisable;
    }
    // Every pixel of the clear would be replaced.
    if (m_clearPending && blend == BlendFunc::kDisable && !m_clipping && m_batches.empty() && count == 1 &&
        coversTarget(quads[0], m))
        m_clearPending = false;
    if (m_fillSaving && !m_clipping && texture && !(blend == BlendFunc::kDisable) &&
        clearTexelsLeaveTarget(blend) && !texture->getCoverage().showCells.empty()) {
        // Each quad whose clear parts are worth leaving out goes in the parts that can show, by scissor:
        // the same vertices each time, so every pixel comes out as drawn whole.
        std::vector<PixelRect>& parts = m_scratchParts;
        size_t whole = 0; // quads [whole, i) go as they are
        // Runs of whole quads are queued just before the split one that ends them, so drawing
        // order holds. If only quad 2 of five is split, 0 and 1 go together, then the parts of 2,
        // then 3 and 4 after the loop.
        for (size_t i = 0; i < count; ++i) {
            if (!showingParts(texture, quads[i], m, parts)) continue;
            if (i > whole) queueQuads(texture, blend, quads + whole, i - whole, m);
            whole = i + 1;
            // Done once for the whole quad and while m_clipping is still off, as addOccluders does
            // nothing during a clip. The parts below pass false so as not to repeat it.
            addOccluders(texture, blend, quads[i], m);
            // From here prepareBatch takes m_clip as the clip, so parts with different rectangles
            // land in different batches. It must be off again before the next whole quad.
            m_clipping = true;
            for (const PixelRect& p : parts) {
                m_clip = p;
                queueQuads(texture, blend, &quads[i], 1, m, false);
            }
            m_clipping = false;
        }
        if (whole < count) queueQuads(texture, blend, quads + whole, count - whole, m);
        return;
    }
    queueQuads(texture, blend, quads, count, m);
}

void Renderer::addOccluders(Texture2D* texture, BlendFunc blend, const TexturedQuad& quad,
                            const AffineTransform& m) {
    // Only these two blends let an opaque texel hide what lies beneath; an additive one, for
    // example, would still show it. The texture must also have some area known to be opaque.
    if (m_fillSaving && !m_clipping && texture &&
        (blend == BlendFunc::kAlphaPremultiplied || blend == BlendFunc::kDisable) &&
        (!texture->getCoverage().opaqueCore.empty() || !texture->getCoverage().opaqueBlocks.empty() ||
         !texture->getCoverage().opaqueCells.empty()))
        addOccluder(texture, quad, m);
}

void Renderer::queueQuads(Texture2D* texture, BlendFunc blend, const TexturedQuad* quads, size_t count,
                          const AffineTransform& m, bool occluders) {
    // drawQuads has already cut the request to what one batch can index, so a refusal here drops
    // the quads as a whole. It comes before the occluders: a quad that is not drawn must not hide
    // anything.
    if (!prepareBatch(texture, blend, count * 4, count * 6, true)) return;
    if (occluders && m_fillSaving && !m_clipping && texture &&
        (blend == BlendFunc::kAlphaPremultiplied || blend == BlendFunc::kDisable) &&
        (!texture->getCoverage().opaqueCore.empty() || !texture->getCoverage().opaqueBlocks.empty() ||
         !texture->getCoverage().opaqueCells.empty()))
        for (size_t i = 0; i < count; ++i)
            addOccluder(texture, quads[i], m);
    Batch& batch = m_batches.back();
    for (size_t i = 0; i < count; ++i) {
        const TexturedVertex* v[4] = {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr};
        // Counted from the batch's first vertex, which keeps it within 16 bits. If the batch
        // starts at vertex 400 and 408 are stored, base is 8 and the quad's indices are 8, 9, 10,
        // 10, 9, 11.
        auto base = uint16_t(m_vertices.size() - batch.firstVertex);
        for (const TexturedVertex* p : v) {
            m_vertices.push_back({m.a * p->pos.x + m.c * p->pos.y + m.tx,
                                  m.b * p->pos.x + m.d * p->pos.y + m.ty, p->color.r, p->color.g, p->color.b,
                                  p->color.a, p->uv.x, p->uv.y});
        }
        const uint16_t idx[6] = {base,
                                 uint16_t(base + 1),
                                 uint16_t(base + 2),
                                 uint16_t(base + 2),
                                 uint16_t(base + 1),
                                 uint16_t(base + 3)};
        m_indices.insert(m_indices.end(), idx, idx + 6);
        batch.indexCount += 6;
    }
    m_triangles += unsigned(count * 2);
}

void Renderer::drawTriangles(Texture2D* texture, BlendFunc blend, const TexturedVertex* vertices,
                             size_t vertexCount, const uint16_t* indices, size_t indexCount,
                             const AffineTransform& m) {
    // Every index is checked before anything is queued, so one bad index drops the whole mesh and
    // leaves the buffers as they were.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            ENGINE_LOGE("render", "triangle index %u out of range (%zu vertices)", unsigned(indices[i]),
                        vertexCount);
            return;
        }
    }
    // A mesh is left out only as a whole: when all its vertices are colourless, or when its bounds
    // miss the target. offTarget reads the first point, hence the check for at least one vertex.
    if (m_fillSaving && vertexCount > 0) {
        if (clearTexelsLeaveTarget(premultipliedEquivalent(blend)) &&
            std::all_of(vertices, vertices + vertexCount,
                        [](const TexturedVertex& v) { return isColourless(v.color); }))
            return; // faded out: the target stays as it was
        std::vector<Vec2>& world = m_scratchPoints;
        world.clear();
        for (size_t i = 0; i < vertexCount; ++i)
            world.push_back(m.apply(vertices[i].pos));
        if (offTarget(world.data(), world.size(), scissorPixels())) return;
    }
    if (!prepareBatch(texture, blend, vertexCount, indexCount, false)) return;
    Batch& batch = m_batches.back();
    auto base = uint16_t(m_vertices.size() - batch.firstVertex);
    for (size_t i = 0; i < vertexCount; ++i) {
        const TexturedVertex& p = vertices[i];
        m_vertices.push_back({m.a * p.pos.x + m.c * p.pos.y + m.tx, m.b * p.pos.x + m.d * p.pos.y + m.ty,
                              p.color.r, p.color.g, p.color.b, p.color.a, p.uv.x, p.uv.y});
    }
    // The caller's indices count from its own first vertex and are moved to where that vertex lies
    // in the batch: with base 100, index 2 becomes 102.
    for (size_t i = 0; i < indexCount; ++i)
        m_indices.push_back(uint16_t(base + indices[i]));
    batch.indexCount += indexCount;
    m_triangles += unsigned(indexCount / 3);
}

// Takes a straight-alpha colour and premultiplies it: (200, 100, 50) at alpha 128 becomes (100,
// 50, 25), alpha unchanged. The null texture selects the white texel, so the texture coordinates
// make no difference.
void Renderer::drawSolidRect(const Rect& r, const Color4B& c, const AffineTransform& toWorld) {
    float a = c.a / 255.f;
    Color4B pm(uint8_t(std::lround(c.r * a)), uint8_t(std::lround(c.g * a)), uint8_t(std::lround(c.b * a)),
               c.a);
    TexturedQuad q;
    q.bl = {{r.getMinX(), r.getMinY()}, pm, {0, 0}};
    q.br = {{r.getMaxX(), r.getMinY()}, pm, {1, 0}};
    q.tl = {{r.getMinX(), r.getMaxY()}, pm, {0, 1}};
    q.tr = {{r.getMaxX(), r.getMaxY()}, pm, {1, 1}};
    drawQuads(nullptr, BlendFunc::kAlphaPremultiplied, &q, 1, toWorld);
}

// A pending clear goes first, as everything queued was drawn after it. Hidden parts are then cut
// and clips applied on the CPU before the buffers are uploaded. The queues are emptied even
// without a valid context, all together, because batches refer to vertices and indices by
// position.
void Renderer::flush() {
    if (m_clearPending && m_valid) clearNow();
    if (!m_batches.empty() && m_valid) {
        if (m_fillSaving && !m_occluders.empty()) cutOccluded();
        clipOnCpu();
        submit();
    }
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
    m_batchTextures.clear();
    m_filtered.clear();
    m_occluders.clear();
}

void Renderer::setGLScissor(bool on, const PixelRect& r) {
    if (on != m_gl.scissorOn) {
        if (on)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        m_gl.scissorOn = on;
    }
    // PixelRect holds edges while glScissor wants a corner and a size: edges 10, 20, 110, 70
    // become 10, 20, 100, 50. GL keeps the rectangle while the test is off, so turning it on again
    // with the same one needs no second call.
    if (on && !(r == m_gl.scissor)) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        m_gl.scissor = r;
    }
}

// Uploads all vertices and indices once, then makes one draw call per batch in queue order,
// changing only the GL state that differs from the batch before.
void Renderer::submit() {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(uint16_t)), m_indices.data(),
                 GL_STREAM_DRAW);
    // No real offset has this value, so the first batch always sets the attribute pointers.
    size_t attributesAt = size_t(-1);
    m_gl.texture = 0; // textures are bound between submits too (uploads)
    for (const Batch& b : m_batches) {
        // Each batch's 16-bit indices count from its own first vertex.
        const size_t at = b.firstVertex * sizeof(Vertex);
        if (at != attributesAt) {
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<void*>(at + offsetof(Vertex, x)));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<void*>(at + offsetof(Vertex, r)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<void*>(at + offsetof(Vertex, u)));
            attributesAt = at;
        }
        // A batch's vertices end where the next one's begin, or at the end of the array for the
        // last. This relies on batches being stored side by side and in vertex order.
        const size_t end = &b == &m_batches.back() ? m_vertices.size() : (&b + 1)->firstVertex;
        // A single vertex that is not opaque white sends the whole batch through the tinted
        // program.
        const bool plain =
            std::all_of(m_vertices.begin() + ptrdiff_t(b.firstVertex), m_vertices.begin() + ptrdiff_t(end),
                        [](const Vertex& v) { return v.r == 255 && v.g == 255 && v.b == 255 && v.a == 255; });
        if (plain != m_gl.plain) {
            glUseProgram(plain ? m_plain.name : m_tinted.name);
            m_gl.plain = plain;
        }
        if (b.texture != m_gl.texture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            m_gl.texture = b.texture;
        }
        setGLScissor(b.clipped, b.clip);
        const bool blended = !(b.blend == BlendFunc::kDisable);
        if (blended != m_gl.blendOn) {
            if (blended)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            m_gl.blendOn = blended;
        }
        // The function is left alone while blending is off, and m_gl.blend still holds the last
        // one set, so it is sent again only if it really differs.
        if (blended && !(b.blend == m_gl.blend)) {
            glBlendFunc(b.blend.src, b.blend.dst);
            m_gl.blend = b.blend;
        }
        // Nearest sampling costs the rasteriser about a third less per pixel than filtering, for the
        // same pixels where every texel lands on a pixel of its own. The texture keeps its own filter.
        bool nearest = false;
        if (m_fillSaving && b.quads) {
            // A texture that is not listed keeps the filter it has, and the switch back to linear
            // below is right only for those that are.
            const auto f = std::find_if(m_filtered.begin(), m_filtered.end(),
                                        [&](const Filtered& t) { return t.name == b.texture; });
            nearest = f != m_filtered.end() && texelForPixel(b, f->width, f->height);
        }
        if (nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        // The last argument is an offset in bytes into the index buffer: first index 600 lies at
        // byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(b.firstIndex * sizeof(uint16_t)));
        if (nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        ++m_drawCalls;
        // Vertices and batch-relative indices are copied together, so each recorded draw stands on
        // its own, after the queues are emptied too.
        if (m_recorder) {
            RecordedOp op;
            op.kind = RecordedOp::Kind::Draw;
            op.texture = b.texture;
            op.blend = b.blend;
            op.vertices.assign(m_vertices.begin() + ptrdiff_t(b.firstVertex),
                               m_vertices.begin() + ptrdiff_t(end));
            op.indices.assign(m_indices.begin() + ptrdiff_t(b.firstIndex),
                              m_indices.begin() + ptrdiff_t(b.firstIndex + b.indexCount));
            op.clipped = b.clipped;
            op.clip = b.clip;
            op.nearest = nearest;
            m_recorder->push_back(std::move(op));
        }
    }
}

// True when every quad maps texels to pixels one to one. A quad from pixel 100 to 164 showing u 0
// to 0.5 of a texture 128 wide has 64 texels for 64 pixels and passes; moved by half a pixel or
// stretched to 65 it fails and keeps its filter.
bool Renderer::texelForPixel(const Batch& b, int textureWidth, int textureHeight) const {
    // Texture coordinates carry float rounding (a frame's edge is texels / size); a texel centre missed by
    // this much still weighs its neighbours by nothing at 8 bits of filter weight (under 1/256).
    constexpr float kTexelSlack = 1.f / 2048.f;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    const float tw = float(textureWidth), th = float(textureHeight);
    auto whole = [](float v) { return v == std::floor(v); };
    auto nearWhole = [](float v) { return std::abs(v - std::round(v)) <= kTexelSlack; };
    const size_t end = &b == &m_batches.back() ? m_vertices.size() : (&b + 1)->firstVertex;
    // Without whole groups of four the reading below would mix corners of different quads.
    if ((end - b.firstVertex) % 4 != 0) return false;
    for (size_t i = b.firstVertex; i < end; i += 4) {
        const Vertex* q = &m_vertices[i]; // bl, br, tl, tr
        const float x0 = q[0].x * sx, x1 = q[1].x * sx, y0 = q[0].y * sy, y1 = q[2].y * sy;
        // The sides must follow the axes, and u may change only along x and v only along y, so a
        // picture turned within its quad is refused. Mirrored ones pass, as the lengths below are
        // compared without sign.
        const bool upright = q[1].y == q[0].y && q[2].x == q[0].x && q[3].x == q[1].x && q[3].y == q[2].y &&
                             q[2].u == q[0].u && q[3].u == q[1].u && q[1].v == q[0].v && q[3].v == q[2].v;
        if (!upright || !whole(x0) || !whole(x1) || !whole(y0) || !whole(y1)) return false;
        const float u0 = q[0].u * tw, u1 = q[1].u * tw, v0 = q[0].v * th, v1 = q[2].v * th;
        if (!nearWhole(u0) || !nearWhole(u1) || !nearWhole(v0) || !nearWhole(v1) ||
            std::abs(std::abs(x1 - x0) - std::abs(u1 - u0)) > kTexelSlack ||
            std::abs(std::abs(y1 - y0) - std::abs(v1 - v0)) > kTexelSlack)
            return false;
    }
    return true;
}

// Tests the bounding box only, so it errs towards drawing: a slanted shape whose box touches the
// target counts as on it, even if the shape itself passes by a corner. Needs at least one point.
bool Renderer::offTarget(const Vec2* world, size_t count, const PixelRect& on) const {
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    float x0 = world[0].x, x1 = x0, y0 = world[0].y, y1 = y0;
    for (size_t i = 1; i < count; ++i)
        x0 = std::min(x0, world[i].x), x1 = std::max(x1, world[i].x), y0 = std::min(y0, world[i].y),
        y1 = std::max(y1, world[i].y);
    // No pixel centre of `on` can lie inside a shape whose bounds end at or before its edge.
    return x1 * sx <= float(on.x0) || x0 * sx >= float(on.x1) || y1 * sy <= float(on.y0) ||
           y0 * sy >= float(on.y1);
}

Renderer::PixelRect Renderer::scissorPixels() const {
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    if (!m_scissorOn) return {0, 0, int(t.pixels.width), int(t.pixels.height)};
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    // Each edge is rounded by itself, so two scissors that share an edge meet on the same pixel.
    // At scale 1, edges at 10.4 and 30.7 become 10 and 31.
    const int x0 = int(std::round(m_scissor.getMinX() * sx)), y0 = int(std::round(m_scissor.getMinY() * sy));
    const int x1 = int(std::round(m_scissor.getMaxX() * sx)), y1 = int(std::round(m_scissor.getMaxY() * sy));
    // A rectangle with its edges the wrong way round comes out empty instead of with a negative
    // size, which glScissor would reject.
    return {x0, y0, std::max(x0, x1), std::max(y0, y1)};
}

// Only remembered here: prepareBatch turns it into the clip of the batches that follow, and those
// already queued keep theirs. A second call replaces the first rather than intersecting with it.
void Renderer::enableScissor(const Rect& worldRect) {
    m_scissorOn = true;
    m_scissor = worldRect;
}

void Renderer::disableScissor() {
    m_scissorOn = false;
}

// Adds up the area that recorded operations fill, in pixels. A clear counts the whole target, a
// triangle its area inside the target and the clip, and overlapping draws count each time. Until a
// target is recorded, 1024x768 at scale 1 is assumed.
double Renderer::filledPixels(const std::vector<RecordedOp>& ops) {
    double total = 0, sx = 1, sy = 1;
    Size target{1024, 768};
    struct P {
        double x, y;
    };
    // Sutherland-Hodgman against one edge of an axis-aligned rectangle.
    auto cut = [](const std::vector<P>& in, auto inside, auto cross) {
        std::vector<P> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const P& a = in[i];
            const P& b = in[(i + 1) % in.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        return out;
    };
    for (const RecordedOp& op : ops) {
        if (op.kind == RecordedOp::Kind::Target) {
            target = op.pixels;
            sx = op.world.width > 0 ? op.pixels.width / op.world.width : 1;
            sy = op.world.height > 0 ? op.pixels.height / op.world.height : 1;
            continue;
        }
        if (op.kind == RecordedOp::Kind::Clear) {
            total += double(target.width) * target.height;
            continue;
        }
        double x0 = 0, y0 = 0, x1 = target.width, y1 = target.height;
        if (op.clipped) {
            x0 = std::max(x0, double(op.clip.x0)), y0 = std::max(y0, double(op.clip.y0));
            x1 = std::min(x1, double(op.clip.x1)), y1 = std::min(y1, double(op.clip.y1));
        }
        if (x1 <= x0 || y1 <= y0) continue;
        for (size_t i = 0; i + 2 < op.indices.size(); i += 3) {
            std::vector<P> poly;
            for (size_t k = 0; k < 3; ++k) {
                const Vertex& v = op.vertices[op.indices[i + k]];
                poly.push_back({v.x * sx, v.y * sy});
            }
            auto atX = [](double x) {
                return [x](const P& a, const P& b) {
                    return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
                };
            };
            auto atY = [](double y) {
                return [y](const P& a, const P& b) {
                    return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
                };
            };
            poly = cut(
                poly, [&](const P& p) { return p.x >= x0; }, atX(x0));
            poly = cut(
                poly, [&](const P& p) { return p.x <= x1; }, atX(x1));
            poly = cut(
                poly, [&](const P& p) { return p.y >= y0; }, atY(y0));
            poly = cut(
                poly, [&](const P& p) { return p.y <= y1; }, atY(y1));
            // Shoelace formula: (0, 0), (10, 0), (0, 10) sums to 100, half of which is the area,
            // 50. The sign depends on the winding, which mirrored quads reverse, hence the
            // absolute value.
            double area = 0;
            for (size_t k = 0; k < poly.size(); ++k) {
                const P& a = poly[k];
                const P& b = poly[(k + 1) % poly.size()];
                area += a.x * b.y - b.x * a.y;
            }
            total += std::abs(area) * 0.5;
        }
    }
    return total;
}

// Flushes first, so that the picture includes everything drawn so far, and reads the target on top
// of the stack. Without a valid context the image has the target's size but nothing is read into
// it.
Image Renderer::readPixels() {
    flush();
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    Image img(int(t.pixels.width), int(t.pixels.height));
    if (!m_valid || img.empty()) return img;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width(), img.height(), GL_RGBA, GL_UNSIGNED_BYTE, img.pixels().data());
    // GL returns the bottom row first; images start with the top one.
    img.flipVertically();
    img.setPremultiplied(true);
    return img;
}

} // namespace engine
