// Nine-slice sprites: nine quads whose outer rows and columns keep the picture's pixel sizes.
#include "engine/scale9_sprite.h"

#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <algorithm>

namespace engine {

// Stretches a texture over the node's content size by cutting it into a three by three grid around
// a centre rectangle. Both factories pass their texture to initWithTexture, which stores it, picks
// the centre and takes the texture's size as the content size; draw later rebuilds the grid from
// those on each call. A null texture still yields a sprite, with an empty size, and draw skips it.
RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& centre) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->m_anchor = {0.5f, 0.5f};
    s->initWithTexture(TextureCache::getInstance()->addImage(file), centre);
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& centre) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->m_anchor = {0.5f, 0.5f};
    s->initWithTexture(texture, centre);
    return s;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& centre) {
    m_texture = RefPtr<Texture2D>(texture);
    if (!texture) {
        setContentSize({});
        return false;
    }
    // Needs m_texture already set, since the default centre is worked out from the texture's size.
    setCapInsets(centre);
    setContentSize(texture->getContentSize());
    return true;
}

Size Scale9Sprite::getOriginalSize() const {
    return m_texture ? m_texture->getContentSize() : Size();
}

void Scale9Sprite::setCapInsets(const Rect& centre) {
    const Size s = getOriginalSize();
    // An empty centre means thirds: a 90 x 60 texture gets {30, 20, 30, 20}.
    if (centre.size.width <= 0 || centre.size.height <= 0)
        m_centre = {s.width / 3, s.height / 3, s.width / 3, s.height / 3};
    else
        m_centre = centre;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_texture || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    const Size tex = getOriginalSize();
    // Source columns and rows in texture pixels (top-down rows), and target ones in node space (y up).
    const float sx[4] = {0, m_centre.getMinX(), m_centre.getMaxX(), tex.width};
    const float sy[4] = {0, m_centre.getMinY(), m_centre.getMaxY(), tex.height};
    float left = sx[1], right = tex.width - sx[2];
    float top = sy[1], bottom = tex.height - sy[2];
    // Smaller than its corners: the corners shrink in proportion instead of overlapping.
    const float W = m_contentSize.width, H = m_contentSize.height;
    // W is positive here, so the divisor is too. With corners of 10 and 10 in a width of 15, f is
    // 0.75 and both become 7.5, leaving no middle column.
    if (left + right > W) {
        float f = W / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > H) {
        float f = H / (top + bottom);
        top *= f;
        bottom *= f;
    }
    const float dx[4] = {0, left, W - right, W};
    const float dy[4] = {H, H - top, bottom, 0}; // dy[i] matches source row sy[i]
    const uint8_t op = getDisplayedOpacity();
    // Colour is premultiplied by opacity; adding 127 rounds to nearest, so 255 at opacity 128
    // gives 128.
    auto pm = [op](uint8_t c) { return uint8_t((unsigned(c) * op + 127) / 255); };
    const Color4B col(pm(m_color.r), pm(m_color.g), pm(m_color.b), op);
    TexturedQuad quads[9];
    size_t n = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Collapsed cells are dropped and the rest stay packed, so n may be below nine. dy
            // falls as r grows, hence the reversed subtraction.
            if (dx[c + 1] - dx[c] <= 0 || dy[r] - dy[r + 1] <= 0) continue;
            const float u0 = sx[c] / tex.width, u1 = sx[c + 1] / tex.width;
            const float v0 = sy[r] / tex.height, v1 = sy[r + 1] / tex.height;
            TexturedQuad& q = quads[n++];
            q.tl = {{dx[c], dy[r]}, col, {u0, v0}};
            q.tr = {{dx[c + 1], dy[r]}, col, {u1, v0}};
            q.bl = {{dx[c], dy[r + 1]}, col, {u0, v1}};
            q.br = {{dx[c + 1], dy[r + 1]}, col, {u1, v1}};
        }
    }
    renderer.drawQuads(m_texture.get(), m_blend, quads, n, toWorld);
}

} // namespace engine
