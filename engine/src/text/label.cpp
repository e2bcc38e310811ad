// Labels: every change of text, font, size, colour, outline or box renders the text again on the CPU;
// the texture uploads when it is first drawn.
#include "engine/label.h"

#include "engine/renderer.h"
#include "text_layout.h"

namespace engine {

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    RefPtr<Label> l(new Label());
    l->m_anchor = {0.5f, 0.5f};
    l->m_text = text;
    l->m_fontName = fontFile;
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    l->render();
    return l;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                          const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWithTTF(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    render();
}

void Label::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    render();
}

void Label::setFontName(const std::string& font) {
    if (font == m_fontName) return;
    m_fontName = font;
    render();
}

void Label::setTextColor(const Color4B& c) {
    if (c == m_textColor) return;
    m_textColor = c;
    render();
}

void Label::enableOutline(const Color4B& colour, int width) {
    m_outlineColor = colour;
    m_outlineWidth = std::max(0, width);
    render();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = {std::max(0.f, width), std::max(0.f, height)};
    render();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == m_hAlign && v == m_vAlign) return;
    m_hAlign = h;
    m_vAlign = v;
    render();
}

void Label::render() {
    text::LayoutRequest req;
    req.utf8 = m_text;
    req.fontName = m_fontName;
    req.fontSize = m_fontSize;
    req.wrapWidth = m_dimensions.width;
    req.align = m_hAlign;
    req.outline = m_outlineWidth;
    req.fill = m_textColor;
    req.outlineColor = m_outlineColor;
    text::LayoutResult res = text::layoutText(req);
    m_missingGlyphs = res.missing;
    m_charX = std::move(res.charX);
    m_textSize = res.textSize;
    if (res.image.empty()) {
        m_texture.reset();
        m_textSize = {};
    } else if (m_texture && m_texture->getReferenceCount() == 1) {
        m_texture->setImage(std::move(res.image));  // reuse: only this label shows it
    } else {
        m_texture = Texture2D::createWithImage(std::move(res.image));
    }
    // The box: the dimensions when given (a zero height grows with the text), else the text itself.
    Size box = m_textSize;
    if (m_dimensions.width > 0) box.width = m_dimensions.width;
    if (m_dimensions.height > 0) box.height = m_dimensions.height;
    const float texH = m_texture ? float(m_texture->getPixelsHigh()) : 0.f;
    float oy = 0;
    if (m_vAlign == TextVAlignment::TOP) oy = box.height - texH;
    else if (m_vAlign == TextVAlignment::CENTER) oy = (box.height - texH) / 2;
    m_textOrigin = {0, oy};
    setContentSize(box);
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_texture) return;
    const float w = float(m_texture->getPixelsWide()), h = float(m_texture->getPixelsHigh());
    const uint8_t op = getDisplayedOpacity();
    auto pm = [op](uint8_t c) { return uint8_t((unsigned(c) * op + 127) / 255); };
    const Color4B col(pm(m_color.r), pm(m_color.g), pm(m_color.b), op);
    const float x0 = m_textOrigin.x, y0 = m_textOrigin.y;
    TexturedQuad q;
    q.bl = {{x0, y0}, col, {0, 1}};
    q.br = {{x0 + w, y0}, col, {1, 1}};
    q.tl = {{x0, y0 + h}, col, {0, 0}};
    q.tr = {{x0 + w, y0 + h}, col, {1, 0}};
    renderer.drawQuads(m_texture.get(), m_blend, &q, 1, toWorld);
}

}  // namespace engine
