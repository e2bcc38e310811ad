// Sprite: a node that shows a rectangle of a texture, with flips, tint, opacity and a blend function.
// Works without GL: the content size comes from the texture's pixel size; drawing needs a renderer.
#pragma once

#include "engine/action.h"
#include "engine/node.h"
#include "engine/render_types.h"
#include "engine/texture.h"

#include <string>

namespace engine {

class Sprite : public Node, public FrameDisplay {
public:
    /// An empty sprite (no texture, size 0).
    [[nodiscard]] static RefPtr<Sprite> create();
    /// A sprite of a whole image file; with a missing or corrupt file, an empty sprite (and a log line).
    [[nodiscard]] static RefPtr<Sprite> create(const std::string& file);
    /// A rectangle of an image file, in pixels from the image's top-left corner.
    [[nodiscard]] static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    /// A sprite of a whole texture; nullptr texture gives an empty sprite.
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect);
    std::string_view typeName() const override { return "Sprite"; }

    virtual bool init();
    /// False when the file cannot load (the sprite stays empty).
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    /// `rect` in texture pixels from the top-left corner; the content size becomes the rect's size.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    /// Shows another texture, whole; the content size follows it.
    void setTexture(Texture2D* texture);
    /// Shows another image file, whole (through the texture cache); keeps the old one when it cannot load.
    [[nodiscard]] bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return m_texture.get(); }
    /// The shown part of the texture, in pixels from its top-left corner; sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }

    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }

    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    /// Animate's frames: an image name (through the cache) or a Texture2D.
    void showAnimationFrame(const AnimationFrame& frame) override;

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

    /// The quad this sprite draws, in node space (tests and subclasses).
    TexturedQuad makeQuad() const;
    /// The parts of that quad that can show (none, one, or the four strips around a clear centre), left
    /// to right and bottom to top as makeQuad's; the rest of the quad holds only clear texels.
    size_t visibleQuads(TexturedQuad out[4]) const;

protected:
    Sprite();
    // Draws a large picture with an opaque centre in parts (the centre unblended); false when it is
    // not one, and nothing was drawn.
    bool drawWithOpaqueCentre(Renderer& renderer, const AffineTransform& toWorld);
    ~Sprite() override;

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_flipX = false, m_flipY = false;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
