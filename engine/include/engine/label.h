// Label: text shaped with HarfBuzz and drawn with FreeType, fonts found through fontconfig with a
// fallback font per character, right-to-left for Arabic and Hebrew. The text is rendered on the CPU into
// a texture, so sizes are known without GL. Setters only mark the label: it renders once, when it is
// read, drawn, or at the end of the frame's updates.
#pragma once

#include "engine/node.h"
#include "engine/render_types.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace engine {

namespace text {
struct LayoutRequest;
}

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    /// A font file by name (looked up through FileUtils; "Arial"-like family names also work), a size in
    /// points, and an optional box: with a width the text wraps at it, and aligns inside the box.
    [[nodiscard]] static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                                     float fontSize, const Size& dimensions = Size(),
                                                     TextHAlignment hAlign = TextHAlignment::Left,
                                                     TextVAlignment vAlign = TextVAlignment::Top);
    /// A font by family name ("Arial", "Arial Bold", "Arial Rounded MT Bold" map to Liberation Sans).
    [[nodiscard]] static RefPtr<Label> createWithSystemFont(const std::string& text,
                                                            const std::string& fontName, float fontSize,
                                                            const Size& dimensions = Size(),
                                                            TextHAlignment hAlign = TextHAlignment::Center,
                                                            TextVAlignment vAlign = TextVAlignment::Top);
    std::string_view typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    /// Font size in points; changing it renders again (the content size follows).
    void setFontSize(float size);
    void setSystemFontSize(float size) { setFontSize(size); }
    float getFontSize() const { return m_fontSize; }
    float getSystemFontSize() const { return m_fontSize; }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return m_fontName; }

    /// The text's fill colour (the node colour tints on top of it).
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return m_textColor; }
    /// A stroke of `width` points around each glyph; width 0 switches it off.
    void enableOutline(const Color4B& colour, int width);
    void disableOutline() { enableOutline(m_outlineColor, 0); }
    int getOutlineWidth() const { return m_outlineWidth; }

    /// The box; a zero width means one line per '\n', a zero height means as tall as the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    void setAlignment(TextHAlignment h) { setAlignment(h, m_vAlign); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, m_vAlign); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(m_hAlign, v); }
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }

    /// The size of the rendered text itself (outline included), whatever the box; the content size is
    /// the box when one is set, else this. Fitting text to a width uses this width.
    Size getRenderedTextSize() const {
        ensureMeasured();
        return m_textSize;
    }
    /// The texture holding the rendered text (premultiplied); nullptr for empty text.
    Texture2D* getTexture() const {
        ensureRendered();
        return m_texture.get();
    }
    /// Glyphs drawn last time that no installed font could show.
    int getMissingGlyphCount() const {
        ensureRendered();
        return m_missingGlyphs;
    }
    /// Dotted circles drawn last time for a mark split off from its letter (none in well-set text).
    int getDottedCircleCount() const {
        ensureRendered();
        return m_dottedCircles;
    }
    /// The x (in the rendered texture) where each character of the text, in logical order, was drawn;
    /// -1 for characters with no glyph of their own. Right-to-left text has falling positions.
    const std::vector<float>& getCharacterPositions() const {
        ensureRendered();
        return m_charX;
    }
    /// The box (see getRenderedTextSize), rendering first when a setter has changed it.
    const Size& getContentSize() const {
        ensureMeasured();
        return Node::getContentSize();
    }
    Rect getBoundingBox() const override;
    /// How many times the text has been rasterised (statistics: a label set up by several setters in a
    /// frame renders once).
    unsigned getRenderCount() const { return m_renders; }
    /// Renders labels whose setters have changed them, for up to `budgetMs` (at least one; the director
    /// calls it once a frame). Labels left over render later, or when they are drawn or read.
    static void renderMarkedLabels(double budgetMs = 1e9);
    /// Font families tried in this order for characters a label's font lacks, before any other
    /// installed font (families that are not installed are logged and skipped). Labels laid out
    /// afterwards use them.
    static void setFallbackFonts(const std::vector<std::string>& families);
    /// Fonts that arrive while the game runs (a browser page's whole fonts after the cut-down ones it
    /// starts with): a folder whose "fonts.txt" lists its files, best first, tried after every font
    /// before them. Characters that no font had are looked up again, and labels that lacked one render
    /// again. A folder without a list is logged and changes nothing.
    static void addFontFolder(const std::string& folder);

    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

protected:
    Label() = default;
    ~Label() override;
    void render();
    void markDirty();
    void ensureRendered() const;
    void ensureMeasured() const;
    void measure();
    void placeBox(float textureHeight);
    text::LayoutRequest layoutRequest() const;

private:
    std::string m_text;
    std::string m_fontName = "Arial";
    float m_fontSize = 12.f;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    Color4B m_textColor{255, 255, 255, 255};
    Color4B m_outlineColor{0, 0, 0, 255};
    int m_outlineWidth = 0;
    BlendFunc m_blend = BlendFunc::kAlphaPremultiplied;

    RefPtr<Texture2D> m_texture;
    Size m_textSize;
    Vec2 m_textOrigin; // lower-left of the texture inside the content box
    int m_missingGlyphs = 0;
    int m_dottedCircles = 0;
    std::vector<float> m_charX;
    unsigned m_renders = 0;
    bool m_dirty = false;    // a setter changed it since it was last rendered
    bool m_measured = false; // its sizes are up to date all the same
};

} // namespace engine
