// Nine-slice sprite: a picture cut into a 3 x 3 grid by a centre rectangle; stretched to any size, the
// corners keep their size, the edges stretch along one axis and the centre along both.
#pragma once

#include "engine/node.h"
#include "engine/render_types.h"
#include "engine/texture.h"

#include <string>

namespace engine {

class Scale9Sprite : public Node {
public:
    /// The whole image with the centre rectangle `centre` (pixels from the image's top-left corner).
    /// A zero centre rectangle means the middle third in each direction. A missing file gives an empty
    /// node (and a log line).
    [[nodiscard]] static RefPtr<Scale9Sprite> create(const std::string& file, const Rect& centre = Rect());
    [[nodiscard]] static RefPtr<Scale9Sprite> createWithTexture(Texture2D* texture,
                                                                const Rect& centre = Rect());
    std::string_view typeName() const override { return "Scale9Sprite"; }

    bool initWithTexture(Texture2D* texture, const Rect& centre);

    /// The size it is stretched to (same as setContentSize).
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    /// The picture's own size.
    Size getOriginalSize() const;
    void setCapInsets(const Rect& centre);
    const Rect& getCapInsets() const { return m_centre; }
    Texture2D* getTexture() const { return m_texture.get(); }

    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

protected:
    Scale9Sprite() = default;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_centre;
    BlendFunc m_blend = BlendFunc::kAlphaPremultiplied;
};

} // namespace engine
