// Captions: the numbers mirror the game's screens (play scene side buttons and name plate, piece-count
// chooser, home-screen title); the display face is the pack's font, Leckerli One, and the name plate's
// "Arial Rounded MT Bold" is drawn with Liberation Sans Bold, as the engine maps it.
#include "Captions.h"

#include "AnimalTable.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace assetgen {

namespace {
constexpr const char* kDisplay = "Leckerli One";
constexpr const char* kPlate = "Liberation Sans";
} // namespace

const std::vector<Caption>& Captions::all() {
    static const std::vector<Caption> table = [] {
        std::vector<Caption> t = {
            {"solved", "play scene: solved button", kDisplay, false, 35, 100},
            {"hint", "play scene: hint button", kDisplay, false, 30, 100},
            {"preview", "play scene: preview button", kDisplay, false, 40, 110},
            {"replay", "play scene: replay button", kDisplay, false, 35, 110},
            {"new", "play scene: new image button, top line", kDisplay, false, 25, 100},
            {"image", "play scene: new image button, bottom line", kDisplay, false, 25, 100},
            {"continue", "piece-count chooser: continue button", kDisplay, false, 50, 150},
            {"cancel", "piece-count chooser: cancel button", kDisplay, false, 50, 150},
            {"choose the number of pieces", "piece-count chooser: heading", kDisplay, false, 40, 710},
            {"rows :", "piece-count chooser: rows caption", kDisplay, false, 30, 150},
            {"columns :", "piece-count chooser: columns caption", kDisplay, false, 35, 210},
            {"start", "piece-count chooser: start button", kDisplay, false, 27, 150},
            {"JIGSAW", "home screen: title, first line", kDisplay, false, 130, 530},
            {"WOMBRELL", "home screen: title, second line", kDisplay, false, 130, 530},
            {"ZIVOZO ZIZ OVAR", "home screen: title, third line", kDisplay, false, 130, 450},
        };
        for (const auto& a : AnimalTable::all())
            t.push_back({a.key, "play scene: name plate", kPlate, true, 70, 170});
        return t;
    }();
    return table;
}

const std::vector<NounFirstLanguage>& Captions::nounFirst() {
    static const std::vector<NounFirstLanguage> table = {
        {"ar", {"جديد", "جديدة"}}, {"fa", {"جدید", "تازه"}}, {"he", {"חדש", "חדשה"}}, {"id", {"baru"}},
        {"ro", {"nou", "nouă"}},   {"sq", {"e re", "i ri"}}, {"th", {"ใหม่"}},         {"vi", {"mới"}},
    };
    return table;
}

double Captions::fittedSize(const Caption& c, double renderedWidth) {
    if (renderedWidth <= 0) return c.size;
    const double fitted = std::trunc(c.size * c.fitWidth / renderedWidth);
    return fitted < c.size && fitted >= 1 ? fitted : c.size;
}

double Captions::renderedWidth(const Caption& c, const std::string& text) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(c.family.c_str());
    pango_font_description_set_weight(desc, c.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, c.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return double(logical.width) / PANGO_SCALE;
}

} // namespace assetgen
