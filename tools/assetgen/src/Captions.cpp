// Captions: the numbers mirror the game's screens (play scene side buttons and name plate, piece-count
// chooser, home-screen title); the display face is the pack's font (CaptionFaces.h), and the name plate's
// "Arial Rounded MT Bold" is drawn with Liberation Sans Bold, as the engine maps it. Letters neither has
// come from the named fallbacks, in the game's order.
#include "Captions.h"

#include "AnimalTable.h"
#include "CaptionFaces.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <set>

namespace assetgen {

namespace {
// Builds the caption tables and measures translated text with pango. renderedWidth() gives the
// width that fittedSize() turns into a final font size, while wordFaces() lays the text out the
// same way but reports which font families were used. Both get their layout from layoutOf(), which
// takes its font list from fontList(), so weight, size and fallbacks agree between them. The two
// tables are built on first use and handed out as const references.
constexpr const char* kDisplay = captionfaces::kDisplay.family;
constexpr const char* kPlate = captionfaces::kPlate.family;

// The caller owns the returned layout and must release it with g_object_unref. The layout keeps
// its own copies of the font description and the text, which is why the description can be freed
// here.
PangoLayout* layoutOf(cairo_t* cr, const Caption& c, const std::string& text, const std::string& code) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc =
        pango_font_description_from_string(Captions::fontList(c.family, code).c_str());
    pango_font_description_set_weight(desc, c.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in pango units and does not depend on the font resolution, so widths
    // come out in the same units as fitWidth.
    pango_font_description_set_absolute_size(desc, c.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_font_description_free(desc);
    return layout;
}
} // namespace

// Joins the names with commas, which pango reads as an order of preference: family A with
// fallbacks B and C gives "A, B, C". Without fallbacks the family stands alone.
std::string Captions::fontList(const std::string& family, const std::string& code) {
    std::string list = family;
    for (const char* f : captionfaces::fallbacksFor(code))
        list += std::string(", ") + f;
    return list;
}

const std::vector<Caption>& Captions::all() {
    static const std::vector<Caption> table = [] {
        std::vector<Caption> t = {
            {"solved", "play scene: solved button", kDisplay, true, 35, 100},
            {"hint", "play scene: hint button", kDisplay, true, 30, 100},
            {"preview", "play scene: preview button", kDisplay, true, 40, 110},
            {"replay", "play scene: replay button", kDisplay, true, 35, 110},
            {"new", "play scene: new image button, top line", kDisplay, true, 25, 100},
            {"image", "play scene: new image button, bottom line", kDisplay, true, 25, 100},
            {"continue", "piece-count chooser: continue button", kDisplay, true, 50, 150},
            {"cancel", "piece-count chooser: cancel button", kDisplay, true, 50, 150},
            {"choose the number of pieces", "piece-count chooser: heading", kDisplay, true, 40, 710},
            {"rows :", "piece-count chooser: rows caption", kDisplay, true, 30, 150},
            {"columns :", "piece-count chooser: columns caption", kDisplay, true, 35, 210},
            {"start", "piece-count chooser: start button", kDisplay, true, 27, 150},
            {"JIGSAW", "home screen: title, first line", kDisplay, true, 130, 530},
            {"WOMBRELL", "home screen: title, second line", kDisplay, true, 130, 530},
            {"ZIVOZO ZIZ OVAR", "home screen: title, third line", kDisplay, true, 130, 450},
        };
        // The animal names share one plate, so they differ only in key and are appended after the
        // fixed captions.
        for (const auto& a : AnimalTable::all())
            t.push_back({a.key, "play scene: name plate", kPlate, true, 70, 170});
        return t;
    }();
    return table;
}

const std::vector<NounFirstLanguage>& Captions::nounFirst() {
    // Some languages list several words, such as the masculine and feminine forms in Romanian, so
    // a comparison has to consider each.
    static const std::vector<NounFirstLanguage> table = {
        {"ar", {"جديد", "جديدة"}}, {"fa", {"جدید", "تازه"}}, {"he", {"חדש", "חדשה"}}, {"id", {"baru"}},
        {"ro", {"nou", "nouă"}},   {"sq", {"e re", "i ri"}}, {"th", {"ใหม่"}},         {"vi", {"mới"}},
    };
    return table;
}

double Captions::fittedSize(const Caption& c, double renderedWidth) {
    // Empty text measures zero wide; returning here avoids the division.
    if (renderedWidth <= 0) return c.size;
    // For size 35 and fitWidth 100, a width of 120 gives 29.17, cut to 29. A width of 100 or less
    // gives at least 35, so the size stays. A result cut to 0 is rejected and also leaves the size
    // unchanged.
    const double fitted = std::trunc(c.size * c.fitWidth / renderedWidth);
    return fitted < c.size && fitted >= 1 ? fitted : c.size;
}

double Captions::renderedWidth(const Caption& c, const std::string& text, const std::string& code) {
    // Nothing is painted; the one-pixel surface only provides the cairo context that pango needs.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = layoutOf(cr, c, text, code);
    PangoRectangle logical{};
    // The logical width counts the advances, spaces included, rather than just the inked area.
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return double(logical.width) / PANGO_SCALE;
}

// Works in two passes: the first maps bytes to word numbers, the second walks the laid-out runs
// and adds each run's family to the words it covers. A word without letters or marks gets an empty
// list, so the result still has one entry per word, in text order.
std::vector<std::vector<std::string>> Captions::wordFaces(const Caption& c, const std::string& text,
                                                          const std::string& code) {
    // The word each byte belongs to.
    std::vector<int> wordOf(text.size(), -1);
    int words = 0;
    bool inWord = false;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar ch = g_utf8_get_char(p);
        const bool space = g_unichar_isspace(ch) || ch == 0x00A0 || ch == 0x3000;
        // Counts only the step from space to non-space, so repeated spaces do not create empty
        // words.
        if (!space && !inWord) ++words;
        inWord = !space;
        // Each byte of a multi-byte character gets the word number, while spaces keep -1.
        if (!space)
            for (const char* q = p; q < g_utf8_next_char(p); ++q)
                wordOf[size_t(q - text.c_str())] = words - 1;
    }
    std::vector<std::set<std::string>> faces(static_cast<size_t>(words));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = layoutOf(cr, c, text, code);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // Pango marks the end of a line with a null run. In a do-while loop, continue jumps to the
        // condition, so the iterator still advances.
        if (!run) continue;
        // This is the font pango chose for the run after fallback, not the one requested.
        PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
        // The family pointer belongs to the description, so it is copied before the description is
        // freed.
        const std::string family = pango_font_description_get_family(d);
        pango_font_description_free(d);
        // Item offsets and lengths are in bytes, which lets them index wordOf directly.
        const char* begin = text.c_str() + run->item->offset;
        for (const char* p = begin; p < begin + run->item->length; p = g_utf8_next_char(p)) {
            const gunichar ch = g_utf8_get_char(p);
            // Letters and the marks on them; digits and punctuation may come from anywhere.
            if (!g_unichar_isalpha(ch) && !g_unichar_ismark(ch)) continue;
            const int w = wordOf[size_t(p - text.c_str())];
            if (w >= 0) faces[size_t(w)].insert(family);
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::vector<std::vector<std::string>> out;
    for (const auto& f : faces)
        out.emplace_back(f.begin(), f.end());
    return out;
}

} // namespace assetgen
