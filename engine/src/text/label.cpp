// Labels: a change of text, font, size, colour, outline or box marks the label; it renders again on the
// CPU once, when something reads what the rendering gives (sizes, the texture), when it is drawn, or
// at the end of the frame's updates, so a label set up with five setters renders once. The texture
// uploads when it is first drawn.
#include "engine/label.h"

#include "engine/director.h"
#include "engine/renderer.h"
#include "font_folder.h"
#include "font_library.h"
#include "text_layout.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_set>

namespace engine {

namespace {
// Time a frame's updates may spend rendering marked labels; a scene built in one frame renders the
// rest of its labels over the next frames (or as each is first drawn).
constexpr double kRenderBudgetMs = 2.0;

// Never destroyed: labels still alive at exit go after it.
std::unordered_set<Label*>& dirtyLabels() {
    static auto* labels = new std::unordered_set<Label*>();
    return *labels;
}
// Labels whose last rendering lacked a glyph: they render again when more fonts arrive.
std::unordered_set<Label*>& labelsMissingGlyphs() {
    static auto* labels = new std::unordered_set<Label*>();
    return *labels;
}
// The director's update hook that renders marked labels; it goes with a director reset and comes back
// with the next mark.
std::weak_ptr<int>& hookToken() {
    static std::weak_ptr<int> token;
    return token;
}
} // namespace

Label::~Label() {
    dirtyLabels().erase(this);
    labelsMissingGlyphs().erase(this);
}

void Label::markDirty() {
    m_dirty = true;
    m_measured = false;
    dirtyLabels().insert(this);
    if (hookToken().expired()) {
        auto token = std::make_shared<int>(0);
        hookToken() = token;
        Director::getInstance()->addUpdateHook([token](float) { renderMarkedLabels(kRenderBudgetMs); });
    }
}

void Label::setFallbackFonts(const std::vector<std::string>& families) {
    text::FontLibrary::shared().setFallbackFamilies(families);
}

void Label::addFontFolder(const std::string& folder) {
    auto fonts = std::make_unique<text::FontFolder>(folder);
    if (fonts->empty()) return; // logged by the folder
    text::FontLibrary::shared().addSource(std::move(fonts));
    const std::vector<Label*> lacking(labelsMissingGlyphs().begin(), labelsMissingGlyphs().end());
    for (Label* l : lacking)
        l->markDirty();
}

void Label::renderMarkedLabels(double budgetMs) {
    // A copy: rendering takes each label out of the set.
    const std::vector<Label*> labels(dirtyLabels().begin(), dirtyLabels().end());
    // Every size is known by the frame's end, whatever the clock allows for pixels: boxes, anchors and
    // whatever the game decides from them never depend on how fast this machine is.
    for (Label* l : labels)
        l->ensureMeasured();
    const auto start = std::chrono::steady_clock::now();
    for (Label* l : labels) {
        l->ensureRendered();
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
            budgetMs)
            break; // the rest render in a later frame, or when they are drawn or read
    }
}

void Label::ensureRendered() const {
    if (m_dirty) const_cast<Label*>(this)->render();
}

void Label::ensureMeasured() const {
    if (m_dirty && !m_measured) const_cast<Label*>(this)->measure();
}

Rect Label::getBoundingBox() const {
    ensureMeasured();
    return Node::getBoundingBox();
}

void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    ensureRendered(); // the transform's anchor needs the content size
    Node::visit(renderer, parentToWorld);
}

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
    l->markDirty();
    return l;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                          float fontSize, const Size& dimensions, TextHAlignment hAlign,
                                          TextVAlignment vAlign) {
    return createWithTTF(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    markDirty();
}

void Label::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    markDirty();
}

void Label::setFontName(const std::string& font) {
    if (font == m_fontName) return;
    m_fontName = font;
    markDirty();
}

void Label::setTextColor(const Color4B& c) {
    if (c == m_textColor) return;
    m_textColor = c;
    markDirty();
}

void Label::enableOutline(const Color4B& colour, int width) {
    m_outlineColor = colour;
    m_outlineWidth = std::max(0, width);
    markDirty();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = {std::max(0.f, width), std::max(0.f, height)};
    markDirty();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == m_hAlign && v == m_vAlign) return;
    m_hAlign = h;
    m_vAlign = v;
    markDirty();
}

text::LayoutRequest Label::layoutRequest() const {
    text::LayoutRequest req;
    req.utf8 = m_text;
    req.fontName = m_fontName;
    req.fontSize = m_fontSize;
    req.wrapWidth = m_dimensions.width;
    req.align = m_hAlign;
    req.outline = m_outlineWidth;
    req.fill = m_textColor;
    req.outlineColor = m_outlineColor;
    return req;
}

void Label::measure() {
    // Sizes without drawing a glyph: fitting a caption to a width reads its size between setters.
    text::LayoutRequest req = layoutRequest();
    req.measureOnly = true;
    const text::LayoutResult res = text::layoutText(req);
    const bool drawn = res.textSize.width > 0 || res.textSize.height > 0;
    m_textSize = drawn ? res.textSize : Size();
    // The texture will be as tall as the text, and at least a pixel (as layoutText makes it).
    placeBox(drawn ? std::max(1.f, float(int(res.textSize.height))) : 0.f);
    m_measured = true;
}

void Label::render() {
    ++m_renders;
    m_dirty = false;
    dirtyLabels().erase(this);
    text::LayoutResult res = text::layoutText(layoutRequest());
    m_missingGlyphs = res.missing;
    if (m_missingGlyphs > 0)
        labelsMissingGlyphs().insert(this);
    else
        labelsMissingGlyphs().erase(this);
    m_dottedCircles = res.dottedCircles;
    m_charX = std::move(res.charX);
    m_textSize = res.textSize;
    if (res.image.empty()) {
        m_texture.reset();
        m_textSize = {};
    } else if (m_texture && m_texture->getReferenceCount() == 1) {
        m_texture->setImage(std::move(res.image)); // reuse: only this label shows it
    } else {
        m_texture = Texture2D::createWithImage(std::move(res.image));
    }
    placeBox(m_texture ? float(m_texture->getPixelsHigh()) : 0.f);
}

void Label::placeBox(float texH) {
    // The box: the dimensions when given (a zero height grows with the text), else the text itself.
    Size box = m_textSize;
    if (m_dimensions.width > 0) box.width = m_dimensions.width;
    if (m_dimensions.height > 0) box.height = m_dimensions.height;
    float oy = 0;
    if (m_vAlign == TextVAlignment::Top)
        oy = box.height - texH;
    else if (m_vAlign == TextVAlignment::Center)
        oy = (box.height - texH) / 2;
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

} // namespace engine
