// A headless GL ES 2 context: EGL on Mesa's surfaceless platform (no display, no GPU needed), drawing
// into a framebuffer object of a given size. Tests, benchmarks and the headless runner use it.
#pragma once

#include "engine/image.h"

#include <memory>

namespace engine {

class HeadlessGLContext {
public:
    /// A current context with a w x h colour target; nullptr (and a log line) when EGL cannot make one.
    static std::unique_ptr<HeadlessGLContext> create(int width, int height);
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    bool makeCurrent();
    /// Reallocates the colour target.
    void resize(int width, int height);
    /// The framebuffer object to draw the frame into.
    unsigned framebuffer() const { return m_fbo; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The target's pixels, RGBA rows from the top.
    Image readPixels() const;

private:
    HeadlessGLContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_fbo = 0, m_colour = 0;
    int m_width = 0, m_height = 0;
};

}  // namespace engine
