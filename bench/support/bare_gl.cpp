// The bare replay of a recorded frame.
#include "bare_gl.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bench {

using engine::Renderer;
using Op = Renderer::RecordedOp;

namespace {
// Replays a recorded frame with plain GL calls. The constructor links two programs with the same
// attribute slots, joins the vertices and indices of the draws into two static buffers, and notes
// for each operation where its indices start and whether it can skip vertex colour. frame() walks
// the operations in their recorded order, a target setting the framebuffer and scale for the draws
// after it. It must add up vertex counts just as the constructor appended them, as nothing else
// records where a draw's vertices begin. Construction, drawing and destruction need the same GL
// context current.
GLuint compile(GLenum type, const char* src) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    return sh;
}
} // namespace

double coveredPixels(const std::vector<Op>& ops) {
    return Renderer::filledPixels(ops);
}

BareGL::BareGL(std::vector<Op> ops) : m_ops(std::move(ops)) {
    // With s set to 2 / world size, p * s - 1 maps the world onto clip space: in a world 1024
    // wide, x = 0 gives -1, 512 gives 0 and 1024 gives 1.
    const char* vs = "attribute vec2 p; attribute vec4 c; attribute vec2 t; uniform vec2 s;"
                     "varying vec4 vc; varying vec2 vt;"
                     "void main(){ gl_Position = vec4(p * s - 1.0, 0.0, 1.0); vc = c; vt = t; }";
    const char* fs = "precision mediump float; uniform sampler2D tex; varying vec4 vc; varying vec2 vt;"
                     "void main(){ gl_FragColor = texture2D(tex, vt) * vc; }";
    const char* plainVs = "attribute vec2 p; attribute vec2 t; uniform vec2 s; varying vec2 vt;"
                          "void main(){ gl_Position = vec4(p * s - 1.0, 0.0, 1.0); vt = t; }";
    const char* plainFs = "precision mediump float; uniform sampler2D tex; varying vec2 vt;"
                          "void main(){ gl_FragColor = texture2D(tex, vt); }";
    auto link = [](const char* v, const char* f) {
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, v));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, f));
        // Bindings take effect only at link time, so they come before glLinkProgram. Fixed slots
        // let frame() set the same pointers for either program; naming "c" is harmless in the
        // plain one, which has no such attribute.
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "c");
        glBindAttribLocation(program, 2, "t");
        glLinkProgram(program);
        return program;
    };
    m_program = link(vs, fs);
    m_plainProgram = link(plainVs, plainFs);
    // Uniform locations belong to one program, so each is asked for its own.
    m_locScale = glGetUniformLocation(m_program, "s");
    m_locPlainScale = glGetUniformLocation(m_plainProgram, "s");
    // Every vertex and index of the frame in one buffer each, uploaded once; each draw points its
    // attributes at its own vertices, so its 16-bit indices stay as recorded.
    std::vector<Renderer::Vertex> vertices;
    std::vector<uint16_t> indices;
    for (const Op& op : m_ops) {
        // Pushed for every operation, not just draws, so that frame() can index by k. A target, a
        // clear and draws of 6 and 12 indices give 0, 0, 0, 6.
        m_firstIndex.push_back(indices.size());
        // Multiplying by opaque white changes nothing, so such a draw can use the shader without
        // colour. An operation with no vertices also counts as plain, but the flag is read only
        // for draws.
        m_plain.push_back(std::all_of(op.vertices.begin(), op.vertices.end(), [](const Renderer::Vertex& v) {
            return v.r == 255 && v.g == 255 && v.b == 255 && v.a == 255;
        }));
        if (op.kind != Op::Kind::Draw) continue;
        vertices.insert(vertices.end(), op.vertices.begin(), op.vertices.end());
        indices.insert(indices.end(), op.indices.begin(), op.indices.end());
        ++m_draws;
    }
    GLuint bufs[2];
    glGenBuffers(2, bufs);
    m_vbo = bufs[0];
    m_ibo = bufs[1];
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // GL copies the data during the call, so the local vectors may go when the constructor ends.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Renderer::Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    m_covered = bench::coveredPixels(m_ops);
}

BareGL::~BareGL() {
    GLuint bufs[2] = {m_vbo, m_ibo};
    glDeleteBuffers(2, bufs);
    glDeleteProgram(m_program);
    glDeleteProgram(m_plainProgram);
}

void BareGL::frame() {
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    // The sampler uniform is never set and so stays 0, which makes unit 0 the one to bind textures
    // on.
    glActiveTexture(GL_TEXTURE0);
    // glClear obeys the scissor box, so one left over from the last draw of the previous frame
    // would cut the first clear short.
    glDisable(GL_SCISSOR_TEST);
    size_t vertexBase = 0;
    for (size_t k = 0; k < m_ops.size(); ++k) {
        const Op& op = m_ops[k];
        switch (op.kind) {
        case Op::Kind::Target:
            glBindFramebuffer(GL_FRAMEBUFFER, op.framebuffer);
            glViewport(0, 0, GLsizei(op.pixels.width), GLsizei(op.pixels.height));
            // glUniform2f writes to the program in use, so each is made current in turn; a later
            // draw may pick either.
            glUseProgram(m_plainProgram);
            glUniform2f(m_locPlainScale, 2.f / op.world.width, 2.f / op.world.height);
            glUseProgram(m_program);
            glUniform2f(m_locScale, 2.f / op.world.width, 2.f / op.world.height);
            break;
        case Op::Kind::Clear:
            glClearColor(op.clearColour.r, op.clearColour.g, op.clearColour.b, op.clearColour.a);
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        case Op::Kind::Draw: {
            const size_t stride = sizeof(Renderer::Vertex);
            // Byte offset of this draw's first vertex. If the draw before had 4 vertices, index 0
            // here reads vertex 4 of the shared buffer, which keeps 16-bit indices valid however
            // long the frame is.
            const size_t at = vertexBase * stride;
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<void*>(at + offsetof(Renderer::Vertex, x)));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                  reinterpret_cast<void*>(at + offsetof(Renderer::Vertex, r)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  reinterpret_cast<void*>(at + offsetof(Renderer::Vertex, u)));
            glUseProgram(m_plain[k] ? m_plainProgram : m_program);
            glBindTexture(GL_TEXTURE_2D, op.texture);
            if (op.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(op.clip.x0, op.clip.y0, op.clip.x1 - op.clip.x0, op.clip.y1 - op.clip.y0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // One and zero simply overwrite the target, so blending can be off with the same
            // pixels.
            if (op.blend.src == engine::blend::kOne && op.blend.dst == engine::blend::kZero) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(op.blend.src, op.blend.dst);
            }
            // Filtering is state of the texture, not of the draw, so linear is put back afterwards
            // for later draws of the same texture.
            if (op.nearest) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(op.indices.size()), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(m_firstIndex[k] * sizeof(uint16_t)));
            if (op.nearest) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            }
            // Only draws move the base on, as only draws were appended to the buffer.
            vertexBase += op.vertices.size();
            break;
        }
        }
    }
}

} // namespace bench
