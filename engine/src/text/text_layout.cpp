// Text layout. Each paragraph gets bidi levels from FriBidi; characters are grouped into runs of one
// face, one script and one level; runs are shaped by HarfBuzz in logical order, lines are broken at
// spaces (or between ideographs, or anywhere when a word is too long), then each line is shaped again
// and its runs are put in visual order (rule L2). Glyphs are drawn with FreeType into coverage maps for
// the fill and the outline, which are composed into premultiplied RGBA.
#include "text_layout.h"

#include "font_library.h"

#include <fribidi.h>
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

namespace engine::text {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = n >= 0 && i + size_t(n) < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

namespace {

struct Glyph {
    Face* face;
    unsigned gid;
    float x, y;    // pen position relative to the line's start and baseline (y up)
    size_t source; // character index in the paragraph
};

struct Run {
    size_t start, end; // characters [start, end)
    Face* face;
    hb_script_t script;
    int level;
};

struct Line {
    std::vector<Glyph> glyphs;
    float width = 0, ascent = 0, descent = 0;
    size_t start = 0, end = 0;
    int dottedCircles = 0;
};

bool isMark(char32_t cp) {
    auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || cp == 0x200C || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

bool isSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0;
}
// Scripts written without spaces where a line may break between any two characters.
bool breaksAnywhere(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

class ParagraphLayout {
public:
    ParagraphLayout(FontLibrary& lib, const std::u32string& text, Face* primary, float size, int& missing)
        : m_text(text), m_size(size) {
        const size_t n = text.size();
        m_faces.resize(n, primary);
        for (size_t i = 0; i < n;) {
            const char32_t cp = text[i];
            if (cp < 0x20 || isSpace(cp)) { // the primary's space is fine
                ++i;
                continue;
            }
            // A base and its marks take one face, so a vowel sign stays on its consonant.
            size_t end = i + 1;
            while (end < n && isMark(text[end]))
                ++end;
            Face* f = lib.faceForCluster(primary, &text[i], end - i);
            if (!f) {
                ++missing;
                f = primary;
            }
            for (size_t k = i; k < end; ++k) {
                const char32_t c = text[k];
                if (k == i || f->has(c) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)) {
                    m_faces[k] = f;
                    continue;
                }
                // No face holds the whole cluster: this mark from wherever it is.
                Face* g = lib.faceFor(primary, c);
                if (!g) ++missing;
                m_faces[k] = g ? g : f;
            }
            i = end;
        }
        // Bidi levels (auto direction from the first strong character).
        m_levels.resize(n, 0);
        if (n > 0) {
            std::vector<FriBidiCharType> types(n);
            std::vector<FriBidiBracketType> brackets(n);
            std::vector<FriBidiLevel> levels(n);
            auto* str = reinterpret_cast<const FriBidiChar*>(text.data());
            fribidi_get_bidi_types(str, FriBidiStrIndex(n), types.data());
            fribidi_get_bracket_types(str, FriBidiStrIndex(n), types.data(), brackets.data());
            FriBidiParType dir = FRIBIDI_PAR_ON;
            if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &dir,
                                                    levels.data()))
                for (size_t i = 0; i < n; ++i)
                    m_levels[i] = levels[i];
            m_rtlParagraph = FRIBIDI_IS_RTL(dir);
        }
        // Scripts, with common and inherited characters taking their neighbour's.
        m_scripts.resize(n, HB_SCRIPT_COMMON);
        hb_script_t last = HB_SCRIPT_COMMON;
        for (size_t i = 0; i < n; ++i) {
            hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), text[i]);
            if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) s = last;
            m_scripts[i] = s;
            last = s;
        }
        hb_script_t next = HB_SCRIPT_COMMON;
        for (size_t i = n; i-- > 0;) {
            if (m_scripts[i] == HB_SCRIPT_COMMON)
                m_scripts[i] = next;
            else
                next = m_scripts[i];
        }
    }

    /// Advances of each character as shaped over [a, b) (cluster advance goes to its first character).
    std::vector<float> advances(size_t a, size_t b) {
        std::vector<float> adv(m_text.size(), 0.f);
        for (const Run& r : runs(a, b))
            shape(r, [&](const Glyph& g, float advance) { adv[g.source] += advance; });
        return adv;
    }

    /// Breaks [0, n) into lines no wider than `width` (when width > 0).
    std::vector<std::pair<size_t, size_t>> breakLines(float width) {
        const size_t n = m_text.size();
        if (width <= 0 || n == 0) return {{0, n}};
        std::vector<float> adv = advances(0, n);
        std::vector<std::pair<size_t, size_t>> lines;
        size_t start = 0;
        while (start < n) {
            float w = 0;
            size_t lastBreak = start, i = start;
            for (; i < n; ++i) {
                if (isSpace(m_text[i]))
                    lastBreak = i + 1;
                else if (i > start && (breaksAnywhere(m_text[i]) || breaksAnywhere(m_text[i - 1])) &&
                         !isMark(m_text[i]))
                    lastBreak = std::max(lastBreak, i);
                if (w + adv[i] > width && !isSpace(m_text[i]) && i > start) break;
                w += adv[i];
            }
            if (i >= n) {
                lines.emplace_back(start, n);
                break;
            }
            size_t end = lastBreak > start ? lastBreak : i; // a word too long breaks where it overflows
            while (end < n && isMark(m_text[end]))
                ++end; // keep marks with their base
            lines.emplace_back(start, end);
            start = end;
        }
        return lines;
    }

    Line layoutLine(size_t a, size_t b) {
        Line line;
        line.start = a;
        line.end = b;
        while (b > a && isSpace(m_text[b - 1]))
            --b; // trailing spaces take no room
        std::vector<Run> rs = runs(a, b);
        // Visual order of runs (L2): reverse every maximal sequence at or above each odd level.
        int maxLevel = 0, minOdd = 1000;
        for (const Run& r : rs) {
            maxLevel = std::max(maxLevel, r.level);
            if (r.level % 2) minOdd = std::min(minOdd, r.level);
        }
        for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
            for (size_t i = 0; i < rs.size();) {
                if (rs[i].level < lvl) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < rs.size() && rs[j].level >= lvl)
                    ++j;
                std::reverse(rs.begin() + long(i), rs.begin() + long(j));
                i = j;
            }
        }
        float pen = 0;
        for (const Run& r : rs) {
            r.face->setSize(m_size);
            line.ascent = std::max(line.ascent, float(r.face->ft->size->metrics.ascender) / 64.f);
            line.descent = std::max(line.descent, -float(r.face->ft->size->metrics.descender) / 64.f);
            const unsigned dottedCircle = FT_Get_Char_Index(r.face->ft, 0x25CC);
            shape(r, [&](const Glyph& g, float advance) {
                // The shaper's dotted circle stands in for a base that a mark lost.
                if (dottedCircle != 0 && g.gid == dottedCircle && m_text[g.source] != 0x25CC)
                    ++line.dottedCircles;
                Glyph placed = g;
                placed.x += pen;
                line.glyphs.push_back(placed);
                pen += advance;
            });
        }
        line.width = pen;
        return line;
    }

    bool rtl() const { return m_rtlParagraph; }

private:
    std::vector<Run> runs(size_t a, size_t b) const {
        std::vector<Run> out;
        for (size_t i = a; i < b;) {
            size_t j = i + 1;
            while (j < b && m_faces[j] == m_faces[i] && m_scripts[j] == m_scripts[i] &&
                   m_levels[j] == m_levels[i])
                ++j;
            out.push_back({i, j, m_faces[i], m_scripts[i], m_levels[i]});
            i = j;
        }
        return out;
    }

    // Shapes one run; calls `emit` for each glyph in visual order with its advance (x offset within
    // the run's pen position is in glyph.x).
    template <class F> void shape(const Run& r, F&& emit) {
        r.face->setSize(m_size);
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(m_text.data()), int(m_text.size()),
                            unsigned(r.start), int(r.end - r.start));
        hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, r.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : r.script);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(r.face->hb, buf, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned i = 0; i < count; ++i) {
            Glyph g{r.face, info[i].codepoint, pos[i].x_offset / 64.f, pos[i].y_offset / 64.f,
                    info[i].cluster};
            emit(g, pos[i].x_advance / 64.f);
        }
        hb_buffer_destroy(buf);
    }

    const std::u32string& m_text;
    float m_size;
    std::vector<Face*> m_faces;
    std::vector<int> m_levels;
    std::vector<hb_script_t> m_scripts;
    bool m_rtlParagraph = false;
};

// An 8-bit coverage map.
struct Coverage {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    void blit(const FT_Bitmap& bm, int left, int top) {
        for (unsigned y = 0; y < bm.rows; ++y) {
            int ty = top + int(y);
            if (ty < 0 || ty >= h) continue;
            const uint8_t* src = bm.buffer + long(y) * bm.pitch;
            for (unsigned x = 0; x < bm.width; ++x) {
                int tx = left + int(x);
                if (tx < 0 || tx >= w) continue;
                uint8_t& d = px[size_t(ty) * w + tx];
                d = std::max(d, src[x]);
            }
        }
    }
};

void drawGlyph(const Glyph& g, float penX, float baseline, Coverage& fill, Coverage* outline,
               FT_Stroker stroker) {
    if (g.gid == 0) return; // nothing sensible to draw: no boxes
    if (FT_Load_Glyph(g.face->ft, g.gid, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT)) return;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(g.face->ft->glyph, &glyph)) return;
    // Sub-pixel pen positions: move the outline by the fraction so glyphs sit where shaping put them.
    const float gx = penX + g.x, gy = baseline - g.y;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    FT_Vector delta{FT_Pos((gx - float(ix)) * 64.f), FT_Pos(-(gy - float(iy)) * 64.f)};
    if (outline && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph stroked = nullptr;
        if (!FT_Glyph_Copy(glyph, &stroked)) {
            if (!FT_Glyph_StrokeBorder(&stroked, stroker, false, true) &&
                !FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, &delta, true)) {
                auto* bg = reinterpret_cast<FT_BitmapGlyph>(stroked);
                outline->blit(bg->bitmap, ix + bg->left, iy - bg->top);
            }
            FT_Done_Glyph(stroked);
        }
    }
    if (!FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &delta, true)) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
        fill.blit(bg->bitmap, ix + bg->left, iy - bg->top);
    }
    FT_Done_Glyph(glyph);
}

} // namespace

LayoutResult layoutText(const LayoutRequest& req) {
    LayoutResult result;
    FontLibrary& lib = req.library ? *req.library : FontLibrary::shared();
    Face* primary = lib.resolve(req.fontName);
    const std::u32string all = decodeUtf8(req.utf8);
    result.charX.assign(all.size(), -1.f);
    // Written so that a NaN size (a fit-to-width of nothing) draws nothing too.
    if (!primary || all.empty() || !(req.fontSize > 0)) return result;
    const float size = std::min(req.fontSize, 1024.f); // a runaway size must not allocate gigabytes
    const float ow = float(std::max(0, req.outline));

    primary->setSize(size);
    const float primaryAscent = float(primary->ft->size->metrics.ascender) / 64.f;
    const float primaryDescent = -float(primary->ft->size->metrics.descender) / 64.f;

    struct PlacedLine {
        Line line;
        size_t offset; // index of the paragraph's first character in `all`
        bool rtl;
    };
    std::vector<PlacedLine> lines;
    size_t paraStart = 0;
    while (paraStart <= all.size()) {
        size_t paraEnd = all.find(U'\n', paraStart);
        if (paraEnd == std::u32string::npos) paraEnd = all.size();
        std::u32string para = all.substr(paraStart, paraEnd - paraStart);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        ParagraphLayout pl(lib, para, primary, size, result.missing);
        for (auto [a, b] : pl.breakLines(req.wrapWidth > 0 ? req.wrapWidth - 2 * ow : 0)) {
            Line l = pl.layoutLine(a, b);
            result.dottedCircles += l.dottedCircles;
            l.ascent = std::max(l.ascent, primaryAscent);
            l.descent = std::max(l.descent, primaryDescent);
            lines.push_back({std::move(l), paraStart, pl.rtl()});
        }
        if (paraEnd == all.size()) break;
        paraStart = paraEnd + 1;
    }

    float textW = 0, textH = 0;
    for (auto& pl : lines) {
        textW = std::max(textW, pl.line.width);
        textH += pl.line.ascent + pl.line.descent;
    }
    textW = std::ceil(textW + 2 * ow);
    textH = std::ceil(textH + 2 * ow);
    result.textSize = {textW, textH};
    if (req.measureOnly) return result;
    const float boxW = req.wrapWidth > 0 ? std::max(textW, std::ceil(req.wrapWidth)) : textW;
    const int W = std::max(1, int(boxW)), H = std::max(1, int(textH));

    Coverage fill{W, H, std::vector<uint8_t>(size_t(W) * H, 0)};
    Coverage outline{W, H, std::vector<uint8_t>(ow > 0 ? size_t(W) * H : 0, 0)};
    FT_Stroker stroker = nullptr;
    if (ow > 0) {
        FT_Stroker_New(lib.ft(), &stroker);
        FT_Stroker_Set(stroker, FT_Fixed(ow * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    float y = ow; // top of the current line, y down
    for (auto& pl : lines) {
        const Line& l = pl.line;
        float x = ow;
        if (req.align == TextHAlignment::Center)
            x = (boxW - l.width) / 2;
        else if (req.align == TextHAlignment::Right)
            x = boxW - ow - l.width;
        const float baseline = y + l.ascent;
        for (const Glyph& g : l.glyphs) {
            g.face->setSize(size);
            drawGlyph(g, x, baseline, fill, ow > 0 ? &outline : nullptr, stroker);
            size_t src = pl.offset + g.source;
            if (src < result.charX.size() && result.charX[src] < 0) result.charX[src] = x + g.x;
        }
        y += l.ascent + l.descent;
    }
    if (stroker) FT_Stroker_Done(stroker);

    // Compose: outline under fill, premultiplied.
    Image img(W, H);
    auto& px = img.pixels();
    const float fa = req.fill.a / 255.f, oa = req.outlineColor.a / 255.f;
    for (size_t i = 0, n = size_t(W) * H; i < n; ++i) {
        float f = fill.px[i] / 255.f * fa;
        float o = ow > 0 ? std::max(outline.px[i], fill.px[i]) / 255.f * oa : 0.f;
        float r = req.fill.r / 255.f * f + req.outlineColor.r / 255.f * o * (1 - f);
        float g = req.fill.g / 255.f * f + req.outlineColor.g / 255.f * o * (1 - f);
        float b = req.fill.b / 255.f * f + req.outlineColor.b / 255.f * o * (1 - f);
        float a = f + o * (1 - f);
        px[i * 4 + 0] = uint8_t(std::lround(r * 255));
        px[i * 4 + 1] = uint8_t(std::lround(g * 255));
        px[i * 4 + 2] = uint8_t(std::lround(b * 255));
        px[i * 4 + 3] = uint8_t(std::lround(a * 255));
    }
    img.setPremultiplied(true);
    result.image = std::move(img);
    return result;
}

} // namespace engine::text
