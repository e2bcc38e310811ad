// RenderTexture: an off-screen target of a fixed pixel size. begin(), draw nodes, end(); its texture is
// stored upside down (row 0 is the bottom of what was drawn), so a sprite made from it needs a
// vertical flip. Without a renderer it is a transparent texture of the right size.
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

class RenderTexture : public Node {
public:
    /// A cleared, transparent target of w x h pixels. The node's own sprite shows it (flipped back).
    /// A size of zero or less is refused: the node has no texture and drawing into it does nothing.
    [[nodiscard]] static RefPtr<RenderTexture> create(int width, int height);
    std::string_view typeName() const override { return "RenderTexture"; }

    /// Makes the texture the target; world coordinates become its pixels, (0, 0) at its lower left.
    void begin();
    /// As begin, after clearing to a colour.
    void beginWithClear(float r, float g, float b, float a);
    /// Draws a node (and its children) with the node's own transform in the texture's space.
    void drawNode(Node* node);
    /// Back to the previous target; the texture's CPU copy is refreshed.
    void end();
    /// Clears to transparent (or a colour) outside begin/end too.
    void clear(float r = 0, float g = 0, float b = 0, float a = 0);

    Texture2D* getTexture() const { return m_texture.get(); }
    /// A sprite over the texture, flipped so it shows the right way up; it is this node's child.
    Sprite* getSprite() const { return m_sprite; }

    /// Saves the texture the right way up as a PNG in the writable folder: RGB without alpha unless
    /// `withAlpha` asks for it (a shared screen picture has no use for alpha).
    bool saveToFile(const std::string& fileName, bool withAlpha = false);
    /// Writes to a full path.
    bool saveToPath(const std::string& path, bool withAlpha = false);

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    bool initWithSize(int width, int height);
    // Names what is drawn into the texture in its origin (clearing forgets it).
    void noteDrawn(const Node& node);
    void forgetDrawn();
    RefPtr<Texture2D> m_texture;
    Sprite* m_sprite = nullptr;
    unsigned m_fbo = 0;
    uint64_t m_generation = 0;
    bool m_active = false;
    int m_width = 0, m_height = 0;
    std::vector<std::string> m_drawnFiles; // in drawing order, each once
};

} // namespace engine
