// Sprites: a texture rectangle as one quad.
#include "engine/sprite.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <cmath>

namespace engine {

Sprite::Sprite() {
    m_anchor = {0.5f, 0.5f};
}
Sprite::~Sprite() = default;

RefPtr<Sprite> Sprite::create() {
    RefPtr<Sprite> s(new Sprite());
    s->init();
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> s(new Sprite());
    if (!s->initWithFile(file)) s->init();
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    RefPtr<Sprite> s(new Sprite());
    if (!s->initWithFile(file, rect)) s->init();
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    RefPtr<Sprite> s(new Sprite());
    if (!s->initWithTexture(texture)) s->init();
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    RefPtr<Sprite> s(new Sprite());
    if (!s->initWithTexture(texture, rect)) s->init();
    return s;
}

bool Sprite::init() {
    m_texture.reset();
    m_rect = {};
    setContentSize({});
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    return initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    return initWithTexture(t, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect({}, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    m_texture = RefPtr<Texture2D>(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    m_texture = RefPtr<Texture2D>(texture);
    setTextureRect(texture ? Rect({}, texture->getContentSize()) : Rect());
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    m_rect = rect;
    setContentSize(rect.size);
}

void Sprite::showAnimationFrame(const AnimationFrame& frame) {
    if (auto* t = dynamic_cast<Texture2D*>(frame.texture.get())) {
        setTexture(t);
    } else if (!frame.imageName.empty()) {
        setTexture(frame.imageName);
    }
}

TexturedQuad Sprite::makeQuad() const {
    TexturedQuad q;
    const float w = m_contentSize.width, h = m_contentSize.height;
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    if (m_texture && m_texture->getPixelsWide() > 0 && m_texture->getPixelsHigh() > 0) {
        const float tw = float(m_texture->getPixelsWide()), th = float(m_texture->getPixelsHigh());
        u0 = m_rect.getMinX() / tw;
        u1 = m_rect.getMaxX() / tw;
        vTop = m_rect.getMinY() / th;
        vBottom = m_rect.getMaxY() / th;
    }
    if (m_flipX) std::swap(u0, u1);
    if (m_flipY) std::swap(vTop, vBottom);
    const uint8_t op = getDisplayedOpacity();
    auto pm = [op](uint8_t c) { return uint8_t((unsigned(c) * op + 127) / 255); };
    const Color4B col(pm(m_color.r), pm(m_color.g), pm(m_color.b), op);
    q.bl = {{0, 0}, col, {u0, vBottom}};
    q.br = {{w, 0}, col, {u1, vBottom}};
    q.tl = {{0, h}, col, {u0, vTop}};
    q.tr = {{w, h}, col, {u1, vTop}};
    return q;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_texture || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    TexturedQuad q = makeQuad();
    renderer.drawQuads(m_texture.get(), m_blend, &q, 1, toWorld);
}

} // namespace engine
