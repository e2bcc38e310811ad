// One puzzle piece: a sprite that knows the numbers of its four edges and carries four hidden edge
// markers (left, top, right, bottom) whose overlap decides whether two pieces join.
#pragma once

#include "engine/sprite.h"

class JigsawSprite : public engine::Sprite {
public:
    /// A piece showing `texture` with the given edge numbers and its four markers; null on failure.
    static engine::RefPtr<JigsawSprite> create(engine::Texture2D* texture, int left, int top, int right,
                                               int bottom);
    using engine::Sprite::initWithTexture;
    /// Shows the whole texture and keeps the edge numbers. False (logged) without a texture.
    virtual bool initWithTexture(engine::Texture2D* texture, int left, int top, int right, int bottom);

    std::string_view typeName() const override { return "JigsawSprite"; }

    int getLEFT_Tag() const { return LEFT_Tag; }
    void setLEFT_Tag(int v) { LEFT_Tag = v; }
    int getTOP_Tag() const { return TOP_Tag; }
    void setTOP_Tag(int v) { TOP_Tag = v; }
    int getRIGHT_Tag() const { return RIGHT_Tag; }
    void setRIGHT_Tag(int v) { RIGHT_Tag = v; }
    int getBOTTOM_Tag() const { return BOTTOM_Tag; }
    void setBOTTOM_Tag(int v) { BOTTOM_Tag = v; }

    /// The markers' scale for a grid: larger on the big pieces of 2 x 2.
    static float MarkerScale(int rows, int columns);

    /// The mask the piece was cut with: its alpha is the piece's shape.
    void setShape(engine::RefPtr<engine::Texture2D> mask) { m_shape = std::move(mask); }
    /// Whether the piece's picture is opaque (alpha at least one half) at a point of its own space; false
    /// outside it or when its shape is unknown.
    bool isOpaqueAt(engine::Vec2 local) const;

protected:
    JigsawSprite() = default;

private:
    void addMarkers();

    int LEFT_Tag = 0;
    int TOP_Tag = 0;
    int RIGHT_Tag = 0;
    int BOTTOM_Tag = 0;
    engine::RefPtr<engine::Texture2D> m_shape;
};
