// The batching GLES2 renderer. Vertices are transformed to world space on the CPU so that quads of
// different nodes can share one buffer and one draw call; a batch ends when the texture or the blend
// function changes, at a target or scissor change, or when the 16-bit index space is full.
#include "engine/renderer.h"
#include "engine/texture.h"

#include "engine/log.h"
#include "engine/node.h"

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace engine {

namespace {

constexpr size_t kMaxBatchVertices = std::numeric_limits<uint16_t>::max() + 1u;
// Time a frame may spend uploading pictures ahead of their first draw.
constexpr double kUploadBudgetMs = 2.0;
// An opaque part smaller than this (in target pixels, each way) hides too little to be worth cutting.
constexpr float kMinOccluderPixels = 32.f;

uint64_t g_generation = 1;
Renderer* g_current = nullptr;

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

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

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

// Straight-alpha source factors become ONE: every texture and vertex colour is premultiplied.
BlendFunc premultipliedEquivalent(BlendFunc b) {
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

Renderer::Renderer() {
    ++g_generation;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return;
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glBindAttribLocation(m_program, 0, "a_pos");
    glBindAttribLocation(m_program, 1, "a_color");
    glBindAttribLocation(m_program, 2, "a_uv");
    glLinkProgram(m_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ENGINE_LOGE("render", "shader program does not link");
        return;
    }
    m_locScale = glGetUniformLocation(m_program, "u_scale");
    m_locOffset = glGetUniformLocation(m_program, "u_offset");
    m_locSampler = glGetUniformLocation(m_program, "u_texture");
    GLuint bufs[2];
    glGenBuffers(2, bufs);
    m_vbo = bufs[0];
    m_ibo = bufs[1];
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
    m_valid = glGetError() == GL_NO_ERROR;
    if (!m_valid) ENGINE_LOGE("render", "GL error while setting up the renderer");
    g_current = this;
}

Renderer::~Renderer() {
    if (g_current == this) {
        // Pixels that live only in this context are copied out before it goes.
        Texture2D::readBackAllFromGPU();
        if (m_program) glDeleteProgram(m_program);
        GLuint bufs[2] = {m_vbo, m_ibo};
        glDeleteBuffers(2, bufs);
        if (m_white) glDeleteTextures(1, &m_white);
        g_current = nullptr;
    }
    ++g_generation;
}

void Renderer::abandonContext() {
    if (g_current == this) g_current = nullptr;
    m_valid = false;
    m_program = m_vbo = m_ibo = m_white = 0;
    m_vertices.clear();
    m_indices.clear();
    ++g_generation; // names handed out so far belong to the lost context
}

unsigned Renderer::whiteTexture() {
    if (!m_white) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return m_white;
}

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
    glUseProgram(m_program);
    glUniform2f(m_locScale, 2.f / t.world.width, 2.f / t.world.height);
    glUniform2f(m_locOffset, -1.f, -1.f);
    glUniform1i(m_locSampler, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    m_scissorOn = t.scissorOn;
    m_scissor = t.scissor;
    applyScissor();
}

void Renderer::beginFrame(unsigned framebuffer, Size pixels, Size world) {
    flush();
    // Pictures of a scene that is not shown yet go up a few at a time, a little every frame.
    Texture2D::uploadDecoded(kUploadBudgetMs);
    m_targets.clear();
    m_frame = {framebuffer, pixels, world, false, {}};
    if (m_valid) bindTarget(m_frame);
}

void Renderer::clear(const Color4F& c) {
    flush();
    if (!m_valid) return;
    m_clearColour = c;
    m_clearPending = true;
    if (!m_fillSaving) clearNow();
}

void Renderer::clearNow() {
    m_clearPending = false;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(m_clearColour.r, m_clearColour.g, m_clearColour.b, m_clearColour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_recorder) {
        RecordedOp op;
        op.kind = RecordedOp::Kind::Clear;
        op.clearColour = m_clearColour;
        m_recorder->push_back(std::move(op));
    }
    applyScissor();
}

bool Renderer::clearTexelsLeaveTarget(BlendFunc b) {
    // A clear texel is (0, 0, 0, 0) premultiplied: the source term vanishes whatever its factor.
    return b.dst == blend::kOne || b.dst == blend::kOneMinusSrcAlpha || b.dst == blend::kOneMinusSrcColor;
}

bool Renderer::coversTarget(const TexturedQuad& q, const AffineTransform& m) const {
    if (m_scissorOn || m.b != 0.f || m.c != 0.f) return false;
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const Vec2 a = m.apply(q.bl.pos), b = m.apply(q.tr.pos), c = m.apply(q.br.pos), d = m.apply(q.tl.pos);
    // An axis-aligned rectangle (any flips) reaching every edge of the target.
    if (a.x != d.x || b.x != c.x || a.y != c.y || b.y != d.y) return false;
    return std::min(a.x, b.x) <= 0.f && std::max(a.x, b.x) >= t.world.width && std::min(a.y, b.y) <= 0.f &&
           std::max(a.y, b.y) >= t.world.height;
}

void Renderer::drawNode(Node& node, const AffineTransform& parentToWorld) {
    node.visit(*this, parentToWorld);
}

void Renderer::pushTarget(unsigned framebuffer, Size pixels) {
    flush();
    Target& cur = m_targets.empty() ? m_frame : m_targets.back();
    cur.scissorOn = m_scissorOn;
    cur.scissor = m_scissor;
    m_targets.push_back({framebuffer, pixels, pixels, false, {}});
    if (m_valid) bindTarget(m_targets.back());
}

void Renderer::popTarget() {
    flush();
    if (m_targets.empty()) return;
    m_targets.pop_back();
    if (m_valid) bindTarget(m_targets.empty() ? m_frame : m_targets.back());
}

bool Renderer::prepareBatch(Texture2D* texture, BlendFunc blend, size_t vertices, size_t indices,
                            bool quads) {
    if (!m_valid || vertices == 0 || vertices > kMaxBatchVertices) return false;
    unsigned name = texture ? texture->getGLName() : whiteTexture();
    if (!name) return false;
    blend = premultipliedEquivalent(blend);
    if (m_batches.empty() || name != m_batches.back().texture || !(blend == m_batches.back().blend) ||
        quads != m_batches.back().quads ||
        m_vertices.size() - m_batches.back().firstVertex + vertices > kMaxBatchVertices) {
        m_batches.push_back({name, blend, m_vertices.size(), m_indices.size(), 0, quads});
        if (texture) m_batchTextures.emplace_back(texture);
    }
    m_indices.reserve(m_indices.size() + indices);
    return true;
}

void Renderer::drawQuads(Texture2D* texture, BlendFunc blend, const TexturedQuad* quads, size_t count,
                         const AffineTransform& m) {
    // Large requests go through in pieces that fit the index space.
    constexpr size_t kMaxQuads = kMaxBatchVertices / 4;
    while (count > kMaxQuads) {
        drawQuads(texture, blend, quads, kMaxQuads, m);
        quads += kMaxQuads;
        count -= kMaxQuads;
    }
    blend = premultipliedEquivalent(blend);
    if (m_fillSaving && texture && texture->getCoverage().opaque && blend == BlendFunc::kAlphaPremultiplied) {
        bool opaque = true;
        for (size_t i = 0; i < count && opaque; ++i)
            opaque = quads[i].bl.color.a == 255 && quads[i].br.color.a == 255 && quads[i].tl.color.a == 255 &&
                     quads[i].tr.color.a == 255;
        // An opaque source replaces the target exactly as blending it would.
        if (opaque) {
            blend = BlendFunc::kDisable;
            if (m_clearPending && m_batches.empty() && count == 1 && coversTarget(quads[0], m))
                m_clearPending = false; // every pixel of the clear would be painted over
        }
    }
    if (!prepareBatch(texture, blend, count * 4, count * 6, true)) return;
    if (m_fillSaving && texture &&
        (blend == BlendFunc::kAlphaPremultiplied || blend == BlendFunc::kDisable) &&
        !texture->getCoverage().opaqueCore.empty())
        for (size_t i = 0; i < count; ++i)
            addOccluder(texture, quads[i], m);
    Batch& batch = m_batches.back();
    for (size_t i = 0; i < count; ++i) {
        const TexturedVertex* v[4] = {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr};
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
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            ENGINE_LOGE("render", "triangle index %u out of range (%zu vertices)", unsigned(indices[i]),
                        vertexCount);
            return;
        }
    }
    if (!prepareBatch(texture, blend, vertexCount, indexCount, false)) return;
    Batch& batch = m_batches.back();
    auto base = uint16_t(m_vertices.size() - batch.firstVertex);
    for (size_t i = 0; i < vertexCount; ++i) {
        const TexturedVertex& p = vertices[i];
        m_vertices.push_back({m.a * p.pos.x + m.c * p.pos.y + m.tx, m.b * p.pos.x + m.d * p.pos.y + m.ty,
                              p.color.r, p.color.g, p.color.b, p.color.a, p.uv.x, p.uv.y});
    }
    for (size_t i = 0; i < indexCount; ++i)
        m_indices.push_back(uint16_t(base + indices[i]));
    batch.indexCount += indexCount;
    m_triangles += unsigned(indexCount / 3);
}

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

void Renderer::flush() {
    if (m_clearPending && m_valid) clearNow();
    if (!m_batches.empty() && m_valid) {
        if (m_fillSaving && !m_occluders.empty()) cutOccluded();
        submit();
    }
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
    m_batchTextures.clear();
    m_occluders.clear();
}

void Renderer::submit() {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(uint16_t)), m_indices.data(),
                 GL_STREAM_DRAW);
    for (const Batch& b : m_batches) {
        // Each batch's 16-bit indices count from its own first vertex.
        const size_t at = b.firstVertex * sizeof(Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(at + offsetof(Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(at + offsetof(Vertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(at + offsetof(Vertex, u)));
        glBindTexture(GL_TEXTURE_2D, b.texture);
        if (b.blend == BlendFunc::kDisable) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(b.blend.src, b.blend.dst);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(b.firstIndex * sizeof(uint16_t)));
        ++m_drawCalls;
        if (m_recorder) {
            RecordedOp op;
            op.kind = RecordedOp::Kind::Draw;
            op.texture = b.texture;
            op.blend = b.blend;
            const size_t end = &b == &m_batches.back() ? m_vertices.size() : (&b + 1)->firstVertex;
            op.vertices.assign(m_vertices.begin() + ptrdiff_t(b.firstVertex),
                               m_vertices.begin() + ptrdiff_t(end));
            op.indices.assign(m_indices.begin() + ptrdiff_t(b.firstIndex),
                              m_indices.begin() + ptrdiff_t(b.firstIndex + b.indexCount));
            m_recorder->push_back(std::move(op));
        }
    }
}

namespace {
// An upright quad of one colour whose texture coordinates follow x and y: what can be cut in parts.
bool uprightQuad(const Renderer::Vertex* v) {
    const auto& bl = v[0];
    const auto& br = v[1];
    const auto& tl = v[2];
    const auto& tr = v[3];
    auto sameColour = [&](const Renderer::Vertex& o) {
        return o.r == bl.r && o.g == bl.g && o.b == bl.b && o.a == bl.a;
    };
    return bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x && bl.x < br.x && bl.y < tl.y &&
           bl.v == br.v && tl.v == tr.v && bl.u == tl.u && br.u == tr.u && sameColour(br) && sameColour(tl) &&
           sameColour(tr);
}

// The part of an upright quad between world x0..x1 and y0..y1, its texture coordinates interpolated.
void subQuad(const Renderer::Vertex* q, float x0, float x1, float y0, float y1, Renderer::Vertex* out) {
    const float qx0 = q[0].x, qx1 = q[1].x, qy0 = q[0].y, qy1 = q[2].y;
    auto u = [&](float x) {
        return x == qx0 ? q[0].u : x == qx1 ? q[1].u : q[0].u + (q[1].u - q[0].u) * ((x - qx0) / (qx1 - qx0));
    };
    auto v = [&](float y) {
        return y == qy0 ? q[0].v : y == qy1 ? q[2].v : q[0].v + (q[2].v - q[0].v) * ((y - qy0) / (qy1 - qy0));
    };
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        out[i] = q[0];
        out[i].x = xs[i];
        out[i].y = ys[i];
        out[i].u = u(xs[i]);
        out[i].v = v(ys[i]);
    }
}
} // namespace

void Renderer::addOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m) {
    if (m_scissorOn || m.b != 0.f || m.c != 0.f) return;
    if (q.bl.color.a != 255 || q.br.color.a != 255 || q.tl.color.a != 255 || q.tr.color.a != 255) return;
    Vertex v[4];
    const TexturedVertex* src[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i)
        v[i] = {
            m.a * src[i]->pos.x + m.tx, m.d * src[i]->pos.y + m.ty, 0, 0, 0, 255, src[i]->uv.x, src[i]->uv.y};
    // Flips put the corners in another order; the world rectangle is what matters.
    if (v[0].x > v[1].x) std::swap(v[0], v[1]), std::swap(v[2], v[3]);
    if (v[0].y > v[2].y) std::swap(v[0], v[2]), std::swap(v[1], v[3]);
    if (!uprightQuad(v)) return;
    // The opaque core in texture coordinates, then in world coordinates along the quad.
    const TexelRect& core = texture->getCoverage().opaqueCore;
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    auto worldAt = [](float t, float t0, float t1, float w0, float w1) {
        return w0 + (w1 - w0) * ((t - t0) / (t1 - t0));
    };
    auto span = [&](float c0, float c1, float t0, float t1, float w0, float w1, float& out0, float& out1) {
        // The core's part of the quad's range of texture coordinates, mapped to world.
        const float lo = std::max(c0, std::min(t0, t1)), hi = std::min(c1, std::max(t0, t1));
        if (hi <= lo) return false;
        const float a = worldAt(lo, t0, t1, w0, w1), b = worldAt(hi, t0, t1, w0, w1);
        out0 = std::min(a, b);
        out1 = std::max(a, b);
        return true;
    };
    float x0, x1, y0, y1;
    if (!span(float(core.x0) / tw, float(core.x1) / tw, v[0].u, v[1].u, v[0].x, v[1].x, x0, x1)) return;
    if (!span(float(core.y0) / th, float(core.y1) / th, v[0].v, v[2].v, v[0].y, v[2].y, y0, y1)) return;
    // Inward to whole target pixels: a pixel hidden is one whose centre lies well inside the core.
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    const float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    const float px0 = std::ceil(x0 * sx), px1 = std::floor(x1 * sx);
    const float py0 = std::ceil(y0 * sy), py1 = std::floor(y1 * sy);
    if (px1 - px0 < kMinOccluderPixels || py1 - py0 < kMinOccluderPixels) return;
    m_occluders.push_back({m_vertices.size(), Rect(px0 / sx, py0 / sy, (px1 - px0) / sx, (py1 - py0) / sy)});
}

void Renderer::cutOccluded() {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    vertices.reserve(m_vertices.size());
    indices.reserve(m_indices.size());
    auto startBatch = [&](const Batch& like) {
        batches.push_back({like.texture, like.blend, vertices.size(), indices.size(), 0, like.quads});
    };
    auto emitQuad = [&](const Batch& like, const Vertex* q) {
        if (vertices.size() - batches.back().firstVertex + 4 > kMaxBatchVertices) startBatch(like);
        const auto base = uint16_t(vertices.size() - batches.back().firstVertex);
        vertices.insert(vertices.end(), q, q + 4);
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + i));
        batches.back().indexCount += 6;
    };
    for (const Batch& b : m_batches) {
        startBatch(b);
        const size_t end = &b == &m_batches.back() ? m_vertices.size() : (&b + 1)->firstVertex;
        if (!b.quads) {
            // Meshes go as they are.
            vertices.insert(vertices.end(), m_vertices.begin() + ptrdiff_t(b.firstVertex),
                            m_vertices.begin() + ptrdiff_t(end));
            indices.insert(indices.end(), m_indices.begin() + ptrdiff_t(b.firstIndex),
                           m_indices.begin() + ptrdiff_t(b.firstIndex + b.indexCount));
            batches.back().indexCount = b.indexCount;
            continue;
        }
        for (size_t first = b.firstVertex; first + 4 <= end; first += 4) {
            const Vertex* q = &m_vertices[first];
            // The parts of the quad no later opaque picture hides, cut out rectangle by rectangle.
            std::vector<std::array<Vertex, 4>> parts{{q[0], q[1], q[2], q[3]}};
            for (const Occluder& o : m_occluders) {
                if (o.firstVertex <= first) continue;
                std::vector<std::array<Vertex, 4>> kept;
                for (const auto& p : parts) {
                    const float qx0 = p[0].x, qx1 = p[1].x, qy0 = p[0].y, qy1 = p[2].y;
                    const float ix0 = std::max(qx0, o.world.getMinX()),
                                ix1 = std::min(qx1, o.world.getMaxX());
                    const float iy0 = std::max(qy0, o.world.getMinY()),
                                iy1 = std::min(qy1, o.world.getMaxY());
                    if (!uprightQuad(p.data()) || ix1 <= ix0 || iy1 <= iy0) {
                        kept.push_back(p);
                        continue;
                    }
                    const float strips[4][4] = {{qx0, qx1, qy0, iy0},  // below
                                                {qx0, qx1, iy1, qy1},  // above
                                                {qx0, ix0, iy0, iy1},  // left
                                                {ix1, qx1, iy0, iy1}}; // right
                    for (const auto& r : strips) {
                        if (r[1] <= r[0] || r[3] <= r[2]) continue;
                        std::array<Vertex, 4> piece;
                        subQuad(p.data(), r[0], r[1], r[2], r[3], piece.data());
                        kept.push_back(piece);
                    }
                }
                parts = std::move(kept);
            }
            for (const auto& p : parts)
                emitQuad(b, p.data());
        }
    }
    std::erase_if(batches, [](const Batch& b) { return b.indexCount == 0; });
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_batches = std::move(batches);
}

void Renderer::applyScissor() {
    if (!m_valid) return;
    if (!m_scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    float sx = t.pixels.width / t.world.width, sy = t.pixels.height / t.world.height;
    float x0 = std::round(m_scissor.getMinX() * sx), y0 = std::round(m_scissor.getMinY() * sy);
    float x1 = std::round(m_scissor.getMaxX() * sx), y1 = std::round(m_scissor.getMaxY() * sy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0.f, x1 - x0)), GLsizei(std::max(0.f, y1 - y0)));
}

void Renderer::enableScissor(const Rect& worldRect) {
    flush();
    m_scissorOn = true;
    m_scissor = worldRect;
    applyScissor();
}

void Renderer::disableScissor() {
    flush();
    m_scissorOn = false;
    applyScissor();
}

Image Renderer::readPixels() {
    flush();
    const Target& t = m_targets.empty() ? m_frame : m_targets.back();
    Image img(int(t.pixels.width), int(t.pixels.height));
    if (!m_valid || img.empty()) return img;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width(), img.height(), GL_RGBA, GL_UNSIGNED_BYTE, img.pixels().data());
    img.flipVertically();
    img.setPremultiplied(true);
    return img;
}

} // namespace engine
