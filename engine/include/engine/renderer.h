// The GLES2 renderer: batches textured quads and triangles into as few draw calls as it can, with a
// blend function per batch, render targets and a scissor rectangle.
//
// Coordinates: nodes hand vertices in node space with the node-to-world transform; world space is the
// design area (1024 x 768, y up) for the frame, or the pixels of a render texture while one is bound.
// Consecutive draws with the same texture and blend function share one draw call. Draw calls wait
// until flush() (or a target, scissor or clear that needs it), so that a picture drawn later can hide
// what lies under its opaque part. Create a Renderer
// only while a GL ES 2 context is current; nodes skip drawing when the director has no renderer.
#pragma once

#include "engine/render_types.h"
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Node;

class Renderer {
public:
    /// A vertex as the renderer sends it to GL: world position, premultiplied colour, texture coordinate.
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    /// A rectangle of whole target pixels, half-open, y up from the target's lower edge.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        bool operator==(const PixelRect&) const = default;
    };
    /// One GL operation of a frame as the renderer issued it (benchmarks replay these on bare GL).
    struct RecordedOp {
        enum class Kind { Target, Clear, Draw };
        Kind kind = Kind::Draw;
        unsigned framebuffer = 0; // Target
        Size pixels, world;       // Target
        Color4F clearColour;      // Clear
        unsigned texture = 0;     // Draw
        BlendFunc blend;          // Draw (already premultiplied)
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        bool clipped = false; // Draw: limited to `clip` (a scissor) on top of the triangles
        PixelRect clip;
        bool nearest = false; // Draw: a filtered texture sampled nearest (every texel lands on one pixel)
    };
    /// The pixels a frame's recorded clears and draws fill: triangles cut to their target and clip.
    static double filledPixels(const std::vector<RecordedOp>& ops);
    /// Records every target bind, clear and draw call into `ops` until called with nullptr; a draw under
    /// a scissor records it as its clip.
    void setRecorder(std::vector<RecordedOp>* ops) { m_recorder = ops; }

    /// Compiles the shaders in the current context. Check isValid().
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool isValid() const { return m_valid; }
    /// The context this renderer was made in is gone (a host lost it): its GL names are forgotten, so
    /// that destroying it makes no GL call into whatever context is current by then.
    void abandonContext();
    /// Increases whenever a renderer is created or destroyed: GL names of an older generation are stale.
    static uint64_t generation();
    /// The live renderer, if any (the director's, or the one a test made).
    static Renderer* current();

    /// Leaves out pixels that cannot show (on by default): the clear under an opaque picture that covers
    /// the whole target, blending of opaque pictures, fully transparent areas of sprites; and samples the
    /// nearest texel where a filtered picture lands texel for pixel on whole pixels. The pixels are the
    /// same either way; off draws everything as asked (the reference that tests compare against).
    void setFillSaving(bool on) { m_fillSaving = on; }
    bool isFillSaving() const { return m_fillSaving; }
    /// True when drawing a clear texel with `blend` leaves the target as it was, so clear areas of a
    /// texture may be left out.
    static bool clearTexelsLeaveTarget(BlendFunc blend);

    // Frames and targets ------------------------------------------------------------------------------
    /// Binds `framebuffer` (0 for the window) of `pixels` size as the target, mapping the world rectangle
    /// (0, 0, world) onto it. Ends any earlier frame's batch.
    void beginFrame(unsigned framebuffer, Size pixels, Size world);
    /// Clears the current target (the scissor does not limit it).
    void clear(const Color4F& colour);
    /// Draws a node tree into the current target with its own transform as parent-to-world.
    void drawNode(Node& node, const AffineTransform& parentToWorld);
    /// Sends the pending batch to GL.
    void flush();
    /// Makes `framebuffer` of `pixels` the target with world = pixels until popTarget.
    void pushTarget(unsigned framebuffer, Size pixels);
    void popTarget();

    // Drawing -----------------------------------------------------------------------------------------
    /// Queues quads (node-space corners, premultiplied colours) drawn with `texture` (nullptr: solid
    /// colour) and `blend`, mapped to the world by `toWorld`.
    void drawQuads(Texture2D* texture, BlendFunc blend, const TexturedQuad* quads, size_t count,
                   const AffineTransform& toWorld);
    /// Queues indexed triangles (meshes of the skeleton runtime); indices refer to `vertices`.
    void drawTriangles(Texture2D* texture, BlendFunc blend, const TexturedVertex* vertices,
                       size_t vertexCount, const uint16_t* indices, size_t indexCount,
                       const AffineTransform& toWorld);
    /// Draws one quad, upright or turned by a quarter, of which only `shown` (a node-space rectangle) can
    /// change the target, the part inside `opaque` without blending (every sample there opaque, the quad's
    /// colours opaque). The quad goes whole each time, cut by scissor to whole pixels, so every pixel comes
    /// out as drawing it whole would, at any position. Without fill saving it is drawn whole.
    /// `showsWithin`, if given, tells for a node-space rectangle the smallest one holding everything of
    /// it that can show: the rim's clear corners (beside a piece's tabs) are then left out too.
    /// `alsoOpaque`: further node-space rectangles of opaque samples, drawn blended with the rim but
    /// hiding what was drawn before them all the same.
    void drawQuadInParts(Texture2D* texture, BlendFunc blend, const TexturedQuad& quad,
                         const AffineTransform& toWorld, const Rect& shown, const Rect& opaque,
                         const std::vector<Rect>& alsoOpaque = {},
                         const std::function<Rect(const Rect&)>& showsWithin = {});
    /// A filled rectangle in node space.
    void drawSolidRect(const Rect& rect, const Color4B& colour, const AffineTransform& toWorld);

    // Clipping ----------------------------------------------------------------------------------------
    /// Clips later drawing to a world-space rectangle (converted to target pixels). What is queued stays
    /// queued: each draw keeps the clip it was queued under.
    void enableScissor(const Rect& worldRect);
    void disableScissor();
    bool isScissorEnabled() const { return m_scissorOn; }

    // Reading back and statistics --------------------------------------------------------------------
    /// The target's pixels (after a flush), RGBA rows from the top.
    Image readPixels();
    /// GL draw calls since resetStats().
    unsigned getDrawCalls() const { return m_drawCalls; }
    /// Quads and triangles queued since resetStats() (a quad counts two triangles).
    unsigned getTriangles() const { return m_triangles; }
    void resetStats() {
        m_drawCalls = 0;
        m_triangles = 0;
    }

private:
    // Batches use 16-bit indices counted from their first vertex.
    static constexpr size_t kMaxBatchVertices = size_t(std::numeric_limits<uint16_t>::max()) + 1u;
    struct Target {
        unsigned framebuffer;
        Size pixels, world;
        bool scissorOn;
        Rect scissor;
    };
    struct Batch {
        unsigned texture;
        BlendFunc blend;
        size_t firstVertex, firstIndex, indexCount; // indices count from the batch's first vertex
        bool quads;                                 // four vertices and six indices per quad
        bool clipped = false;                       // limited to `clip` by scissor
        PixelRect clip;
    };
    // What an opaque picture hides of everything queued before it: a world rectangle on pixel edges.
    struct Occluder {
        size_t firstVertex;
        Rect world;
    };
    void bindTarget(const Target& t);
    void clearNow();
    bool coversTarget(const TexturedQuad& q, const AffineTransform& m) const;
    void addOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m);
    // addOccluder where the quad's blend and texture can hide anything.
    void addOccluders(Texture2D* texture, BlendFunc blend, const TexturedQuad& q, const AffineTransform& m);
    // Queues quads as they are (blend already settled), with their occluders unless told not to.
    void queueQuads(Texture2D* texture, BlendFunc blend, const TexturedQuad* quads, size_t count,
                    const AffineTransform& m, bool occluders = true);
    // The target pixels a blended quad can change, as few disjoint rectangles as pay for themselves:
    // the rows of its texture's cells that can show, mapped through the quad. False when the quad is
    // better drawn whole (too small, too little clear, or not a parallelogram).
    bool showingParts(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m,
                      std::vector<PixelRect>& parts) const;
    void addTurnedOccluder(Texture2D* texture, const TexturedQuad& q, const AffineTransform& m);
    void addOccluderPixels(const PixelRect& pixels);
    void cutOccluded();
    // Parts under a scissor cut out of their quads instead where that keeps the pixels (renderer_clip).
    void clipOnCpu();
    void submit();
    // Sets GL's scissor unless it is so already.
    void setGLScissor(bool on, const PixelRect& r);
    bool prepareBatch(Texture2D* texture, BlendFunc blend, size_t vertices, size_t indices, bool quads);
    PixelRect scissorPixels() const;
    // True when a shape with these world corners covers no pixel centre of `on`.
    bool offTarget(const Vec2* world, size_t count, const PixelRect& on) const;
    PixelRect toPixels(const Rect& world, bool inward) const;
    unsigned whiteTexture();
    // True when every quad of `b` maps its texels one to one onto whole target pixels (upright, unscaled,
    // flips allowed): each pixel centre then falls on a texel centre, where filtering has nothing to mix.
    bool texelForPixel(const Batch& b, int textureWidth, int textureHeight) const;

    bool m_valid = false;
    struct Program {
        unsigned name = 0;
        int locScale = -1, locOffset = -1, locSampler = -1;
        bool link(const char* vertexSource, const char* fragmentSource);
    };
    Program m_tinted; // samples times the vertex colour
    Program m_plain;  // samples alone, for draws whose vertices are all opaque white
    unsigned m_vbo = 0, m_ibo = 0;
    unsigned m_white = 0;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<Batch> m_batches;
    std::vector<RefPtr<Texture2D>> m_batchTextures; // alive until their draws are sent
    // The filtered textures of the queued batches by GL name, with their size in texels.
    struct Filtered {
        unsigned name;
        int width, height;
    };
    std::vector<Filtered> m_filtered;
    std::vector<Occluder> m_occluders;
    std::vector<Vec2> m_scratchPoints;     // a mesh's corners in world space, kept to save allocations
    std::vector<PixelRect> m_scratchParts; // a trimmed quad's parts
    std::vector<Target> m_targets;
    Target m_frame{0, {1024, 768}, {1024, 768}, false, {}};
    bool m_scissorOn = false;
    Rect m_scissor;
    // GL state as the renderer last set it (from the last target bind on; the texture within a submit).
    struct GLState {
        unsigned texture = 0;
        bool plain = false; // m_tinted is in use after a target bind
        bool blendOn = true;
        BlendFunc blend{0xffffffffu, 0xffffffffu}; // none set yet
        bool scissorOn = false;
        PixelRect scissor{-1, -1, -1, -1};
    } m_gl;
    // The clip of the draws being queued (drawQuadInParts), if any.
    bool m_clipping = false;
    PixelRect m_clip;
    unsigned m_drawCalls = 0, m_triangles = 0;
    std::vector<RecordedOp>* m_recorder = nullptr;
    bool m_fillSaving = true;
    // A clear waits for the first draw: an opaque quad over the whole target makes it needless.
    bool m_clearPending = false;
    Color4F m_clearColour;
};

} // namespace engine
