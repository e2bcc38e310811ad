// A bare GL loop: the renderer's two shaders (draws whose vertices are all opaque white sample the
// texture alone, as the renderer draws them), the recorded vertices of a frame uploaded once, and one
// draw call per recorded batch. What the same pixels cost with no scene graph, no batching and no
// uploads per frame.
#pragma once

#include "engine/renderer.h"

#include <vector>

namespace bench {

class BareGL {
public:
    /// Takes a frame's recorded operations (Renderer::setRecorder); call with the context current.
    explicit BareGL(std::vector<engine::Renderer::RecordedOp> ops);
    ~BareGL();
    BareGL(const BareGL&) = delete;
    BareGL& operator=(const BareGL&) = delete;

    /// Draws the frame (no glFinish).
    void frame();
    size_t drawCalls() const { return m_draws; }
    /// Pixels the recorded clears and triangles fill, summed.
    double coveredPixels() const { return m_covered; }

private:
    std::vector<engine::Renderer::RecordedOp> m_ops;
    std::vector<size_t> m_firstIndex; // per op: offset into the shared index buffer, in indices
    std::vector<bool> m_plain;        // per op: a draw whose vertices are all opaque white
    unsigned m_program = 0, m_plainProgram = 0, m_vbo = 0, m_ibo = 0;
    int m_locScale = -1, m_locPlainScale = -1;
    size_t m_draws = 0;
    double m_covered = 0;
};

/// Pixels a frame's recorded clears and triangles fill on screen (the work it asks of the rasteriser).
double coveredPixels(const std::vector<engine::Renderer::RecordedOp>& ops);

} // namespace bench
