// Sprites: a texture rectangle as one quad.
#include "engine/sprite.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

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
        (void)setTexture(frame.imageName); // a frame that cannot load (logged) keeps the last one shown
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

namespace {
// A large picture with an opaque centre (a puzzle piece, a card) is drawn in parts so that only its rim
// is blended; a small or narrow one (a list row) gains less than its extra draw calls cost.
constexpr float kMinOpaqueCentreSide = 96.f; // pixels on screen, each way

// The part of a sprite's quad between fractions of its width (from the left) and height (from the
// bottom); the quad's texture coordinates follow x and y separately, so interpolating them is exact.
TexturedQuad subQuad(const TexturedQuad& q, float ax0, float ax1, float ay0, float ay1) {
    auto lerp = [](float a, float b, float t) { return t == 0.f ? a : t == 1.f ? b : a + (b - a) * t; };
    const float x0 = lerp(q.bl.pos.x, q.br.pos.x, ax0), x1 = lerp(q.bl.pos.x, q.br.pos.x, ax1);
    const float y0 = lerp(q.bl.pos.y, q.tl.pos.y, ay0), y1 = lerp(q.bl.pos.y, q.tl.pos.y, ay1);
    const float u0 = lerp(q.bl.uv.x, q.br.uv.x, ax0), u1 = lerp(q.bl.uv.x, q.br.uv.x, ax1);
    const float v0 = lerp(q.bl.uv.y, q.tl.uv.y, ay0), v1 = lerp(q.bl.uv.y, q.tl.uv.y, ay1);
    TexturedQuad r = q;
    r.bl.pos = {x0, y0}, r.bl.uv = {u0, v0};
    r.br.pos = {x1, y0}, r.br.uv = {u1, v0};
    r.tl.pos = {x0, y1}, r.tl.uv = {u0, v1};
    r.tr.pos = {x1, y1}, r.tr.uv = {u1, v1};
    return r;
}
} // namespace

size_t Sprite::visibleQuads(TexturedQuad out[4]) const {
    out[0] = makeQuad();
    if (!m_texture) return 1;
    const TextureCoverage& cov = m_texture->getCoverage();
    if (!cov.known || !Renderer::clearTexelsLeaveTarget(m_blend) || m_rect.size.width <= 0 ||
        m_rect.size.height <= 0)
        return 1;
    // In texels: the shown rectangle, what of it can show, and the clear centre inside that.
    const float rx0 = m_rect.getMinX(), ry0 = m_rect.getMinY(), rw = m_rect.size.width,
                rh = m_rect.size.height;
    struct Box {
        float x0, y0, x1, y1;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    auto clip = [](Box a, const TexelRect& b) {
        return Box{std::max(a.x0, float(b.x0)), std::max(a.y0, float(b.y0)), std::min(a.x1, float(b.x1)),
                   std::min(a.y1, float(b.y1))};
    };
    const Box vis = clip({rx0, ry0, rx0 + rw, ry0 + rh}, cov.visible);
    if (vis.empty()) return 0;
    Box parts[4];
    size_t n = 0;
    const Box hole = cov.hollow.empty() ? Box{0, 0, 0, 0} : clip(vis, cov.hollow);
    if (hole.empty()) {
        parts[n++] = vis;
    } else {
        // The border around the clear centre as four strips: above, below, left, right.
        const Box strips[4] = {{vis.x0, vis.y0, vis.x1, hole.y0},
                               {vis.x0, hole.y1, vis.x1, vis.y1},
                               {vis.x0, hole.y0, hole.x0, hole.y1},
                               {hole.x1, hole.y0, vis.x1, hole.y1}};
        for (const Box& b : strips)
            if (!b.empty()) parts[n++] = b;
    }
    const TexturedQuad whole = out[0];
    for (size_t i = 0; i < n; ++i) {
        const Box& b = parts[i];
        // Texel fractions (x from the left, y from the top) to quad fractions (y from the bottom).
        float fx0 = (b.x0 - rx0) / rw, fx1 = (b.x1 - rx0) / rw;
        float fy0 = (b.y0 - ry0) / rh, fy1 = (b.y1 - ry0) / rh;
        if (m_flipX) std::tie(fx0, fx1) = std::pair(1.f - fx1, 1.f - fx0);
        if (!m_flipY) std::tie(fy0, fy1) = std::pair(1.f - fy1, 1.f - fy0);
        out[i] = subQuad(whole, fx0, fx1, fy0, fy1);
    }
    return n;
}

bool Sprite::drawWithOpaqueCentre(Renderer& renderer, const AffineTransform& toWorld) {
    const TextureCoverage& cov = m_texture->getCoverage();
    // A wholly opaque picture is drawn unblended in one piece anyway.
    if (!cov.known || cov.opaque || cov.opaqueCore.empty() || !cov.hollow.empty() ||
        getDisplayedOpacity() != 255 ||
        !(m_blend == BlendFunc::kAlphaPremultiplied || m_blend == BlendFunc::kAlphaNonPremultiplied) ||
        m_rect.size.width <= 0 || m_rect.size.height <= 0)
        return false;
    const float rx0 = m_rect.getMinX(), ry0 = m_rect.getMinY(), rw = m_rect.size.width,
                rh = m_rect.size.height;
    // A texel rectangle (rows from the top) clipped to the shown one, as a node-space rectangle.
    auto nodeRect = [&](const TexelRect& t) {
        const float x0 = std::max(rx0, float(t.x0)), x1 = std::min(rx0 + rw, float(t.x1));
        const float y0 = std::max(ry0, float(t.y0)), y1 = std::min(ry0 + rh, float(t.y1));
        if (x1 <= x0 || y1 <= y0) return Rect();
        float fx0 = (x0 - rx0) / rw, fx1 = (x1 - rx0) / rw, fy0 = (y0 - ry0) / rh, fy1 = (y1 - ry0) / rh;
        if (m_flipX) std::tie(fx0, fx1) = std::pair(1.f - fx1, 1.f - fx0);
        if (!m_flipY) std::tie(fy0, fy1) = std::pair(1.f - fy1, 1.f - fy0);
        const float w = m_contentSize.width, h = m_contentSize.height;
        return Rect(fx0 * w, fy0 * h, (fx1 - fx0) * w, (fy1 - fy0) * h);
    };
    const Rect core = nodeRect(cov.opaqueCore);
    // Upright or a quarter turn: one of each pair is zero.
    if (core.size.width * std::hypot(toWorld.a, toWorld.b) < kMinOpaqueCentreSide ||
        core.size.height * std::hypot(toWorld.c, toWorld.d) < kMinOpaqueCentreSide)
        return false;
    const Rect shown = nodeRect(cov.visible);
    if (shown.size.width <= 0 || shown.size.height <= 0) return true; // nothing can show
    // A node-space rectangle to the texels beneath it (rows from the top), outward.
    auto texelsUnder = [&](const Rect& r) {
        const float w = m_contentSize.width, h = m_contentSize.height;
        float fx0 = r.getMinX() / w, fx1 = r.getMaxX() / w, fy0 = r.getMinY() / h, fy1 = r.getMaxY() / h;
        if (m_flipX) std::tie(fx0, fx1) = std::pair(1.f - fx1, 1.f - fx0);
        if (!m_flipY) std::tie(fy0, fy1) = std::pair(1.f - fy1, 1.f - fy0);
        return TexelRect{int(std::floor(rx0 + fx0 * rw)), int(std::floor(ry0 + fy0 * rh)),
                         int(std::ceil(rx0 + fx1 * rw)), int(std::ceil(ry0 + fy1 * rh))};
    };
    auto showsWithin = [&](const Rect& r) {
        const TexelRect t = cov.visibleWithin(texelsUnder(r));
        return t.empty() ? Rect() : nodeRect(t);
    };
    std::vector<Rect> also;
    for (const TexelRect& b : cov.opaqueBlocks)
        if (const Rect r = nodeRect(b); r.size.width > 0 && r.size.height > 0) also.push_back(r);
    renderer.drawQuadInParts(m_texture.get(), m_blend, makeQuad(), toWorld, shown, core, also,
                             cov.showCells.empty() ? std::function<Rect(const Rect&)>() : showsWithin);
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_texture || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    // Parts cut by scissor keep their pixels under a quarter turn too (a box turned on its side).
    const bool upright = toWorld.b == 0.f && toWorld.c == 0.f,
               quarterTurn = toWorld.a == 0.f && toWorld.d == 0.f;
    if (renderer.isFillSaving() && (upright || quarterTurn) && drawWithOpaqueCentre(renderer, toWorld))
        return;
    TexturedQuad q[4];
    size_t n = 1;
    // Only without rotation or shear: a turned quad cut in parts interpolates its texture coordinates
    // with other roundings, and a pixel here and there would change by one.
    if (renderer.isFillSaving() && toWorld.b == 0.f && toWorld.c == 0.f)
        n = visibleQuads(q);
    else
        q[0] = makeQuad();
    if (n) renderer.drawQuads(m_texture.get(), m_blend, q, n, toWorld);
}

} // namespace engine
