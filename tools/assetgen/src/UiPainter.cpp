// UiPainter: round, bright buttons with a white rim and an emoji symbol; wooden boards; soft skies.
#include "UiPainter.h"

#include "Canvas.h"
#include "Languages.h"
#include "TextPainter.h"

#include <cmath>

namespace assetgen {

namespace {

// Paints the game's interface pictures with cairo shapes, emoji and translated text, and offers
// them as a list of file names paired with functions that return the PNG. Building the list in
// items() paints nothing; each function makes its own canvas when it is called. Entries that use
// emoji or texts hold a pointer to the painter, so it must outlive the list.
void woodGrain(const Canvas& c, double x, double y, double w, double h) {
    for (int i = 1; i < 6; ++i) {
        const double yy = y + h * i / 6.0;
        // Each move starts a separate subpath, so the five grain lines stay unconnected and the
        // single stroke below paints them all.
        cairo_move_to(c.cr(), x + 12, yy);
        cairo_curve_to(c.cr(), x + w * 0.3, yy - 4, x + w * 0.6, yy + 4, x + w - 12, yy);
    }
    c.setColour(rgb(0x8a5a2b, 0.35));
    cairo_set_line_width(c.cr(), 2);
    cairo_stroke(c.cr());
}

} // namespace

// Pairs an index into Languages::all() with the file name of that language's title. items() uses
// the index to find the language code, so reordering the languages without changing these numbers
// would put the wrong language into a file. The list is built on the first call and the reference
// stays valid afterwards.
const std::vector<std::pair<int, std::string>>& UiPainter::titleImages() {
    static const std::vector<std::pair<int, std::string>> t = {
        {2, "Arabic.png"},
        {10, "German.png"},
        {13, "Main_title.png"},
        {15, "Spanish.png"},
        {19, "French.png"},
        {21, "Hindi.png"},
        {26, "Japanese.png"},
        {29, "Korean.png"},
        {34, "dutch.png"},
        {41, "Russian.png"},
        {54, "Chinese(simplified).png"},
    };
    return t;
}

// Paints from back to front: a shadow 3 pixels lower, a white disc, a coloured disc with a radius
// 5 pixels smaller that leaves the white as a rim, a pale gloss, then the emoji. All but the fixed
// rim and shadow offsets scale with size.
std::string UiPainter::iconButton(const char* emoji, unsigned colour, int size, bool crossed) const {
    Canvas c(size, size);
    const double r = size / 2.0;
    c.fillCircle(r, r + 3, r - 3, rgb(0x000000, 0.25));
    c.fillCircle(r, r, r - 3, rgb(0xffffff));
    c.fillCircle(r, r, r - 8, rgb(colour));
    c.fillEllipse(r, r * 0.62, r * 0.6, r * 0.3, rgb(0xffffff, 0.25));
    // The box is centred, since 0.45 + 1.1 + 0.45 makes the full 2 r: at size 84 it runs from 18.9
    // to 65.1.
    m_emoji.draw(c.cr(), emoji, r * 0.45, r * 0.45, r * 1.1, r * 1.1);
    if (crossed) {
        // The bar joins the lower left and upper right corners of the emoji's box, and is drawn
        // last so that it lies over the symbol.
        cairo_move_to(c.cr(), r * 0.45, r * 1.55);
        cairo_line_to(c.cr(), r * 1.55, r * 0.45);
        c.setColour(rgb(0xe53935));
        cairo_set_line_width(c.cr(), size / 11.0);
        cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr());
    }
    return c.png();
}

std::string UiPainter::background(unsigned top, unsigned bottom, bool animals) const {
    Canvas c(1024, 768);
    c.verticalGradient(rgb(top), rgb(bottom));
    c.fillCircle(880, 110, 70, rgb(0xffe27a));
    const Colour hill1 = rgb(0x9ad36a), hill2 = rgb(0x7cc25a);
    // Both hills have their centres below the 768-pixel canvas, so only their upper parts show;
    // the second overlaps the first.
    c.fillEllipse(200, 800, 520, 230, hill1);
    c.fillEllipse(850, 820, 560, 250, hill2);
    for (int i = 0; i < 5; ++i) {
        // Five clouds from x = 80 to 960, alternating between y = 90 and y = 150.
        const double x = 80 + i * 220, y = 90 + (i % 2) * 60;
        c.fillEllipse(x, y, 70, 26, rgb(0xffffff, 0.85));
        c.fillCircle(x + 20, y - 18, 28, rgb(0xffffff, 0.85));
    }
    if (animals) {
        const char* peek[] = {"1f98b", "1f41e", "1f33c", "1f337", "1f33b", "1f426"};
        for (int i = 0; i < 6; ++i)
            m_emoji.draw(c.cr(), peek[i], 40 + i * 170, i % 2 ? 640 : 670, 70, 70);
    }
    return c.png();
}

// Draws the box first and then three slanted lines of text over it, each in two layers. A language
// without its own text still gets a full picture, because the lookup falls back to English and
// then to the key.
std::string UiPainter::titleImage(const std::string& code) const {
    // The title box with the game's three title lines set in the language, as the composed title
    // shows them for the other languages.
    Canvas c(700, 580);
    // These two rectangles are the same as in Main_box.png below; change both together to keep the
    // pictures alike.
    c.fillRoundedRect(10, 10, 680, 560, 60, rgb(0x5ec8f2), rgb(0xffffff), 12);
    c.fillRoundedRect(40, 40, 620, 500, 44, rgb(0x38a9dd, 0.6), rgb(0xffffff, 0.0), 0);
    const Colour orange = rgb(0xec840e), yellow = rgb(0xfbf823), white = rgb(0xffffff);
    cairo_t* cr = c.cr();
    auto line = [&](const std::string& key, double x, double y, double size, double width,
                    const Colour& under, const Colour& over, double angle) {
        const std::string text = m_texts.text(key, code);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Cairo's y axis points down, so a negative angle lifts the right end of the line.
        cairo_rotate(cr, angle * M_PI / 180);
        // The lower layer is offset by (8, 4) in the rotated frame, so it follows the slant. Both
        // layers use the same text, size and width, hence the same shrink factor, and their
        // letters line up.
        TextPainter::centred(cr, text, 8, 4, size, width, under, rgb(0x7a3d00), 4);
        TextPainter::centred(cr, text, 0, 0, size, width, over, rgb(0x7a3d00), 3);
        cairo_restore(cr);
    };
    line("JIGSAW", 330, 130, 120, 530, orange, yellow, -10);
    line("WOMBRELL", 350, 280, 110, 530, orange, yellow, -10);
    line("ZIVOZO ZIZ OVAR", 350, 430, 70, 450, rgb(0x2a7fb0), white, -5);
    return c.png();
}

// Takes an index that counts from 0 and must lie within Languages::all(); it is not checked here.
std::string UiPainter::flag(int number) const {
    const auto& lang = Languages::all()[static_cast<size_t>(number)];
    Canvas c(96, 72);
    // The 96-pixel square emoji is moved up by 12 on a canvas 72 high, which cuts 12 rows from its
    // top and 12 from its bottom.
    m_emoji.draw(c.cr(), lang.flag, 0, -12, 96, 96);
    return c.png();
}

// Collects every picture with its file name, in a fixed order. The functions run after this method
// has returned, so they capture local values by copy and never by reference.
std::vector<UiPainter::Item> UiPainter::items() const {
    std::vector<Item> v;
    auto add = [&](std::string name, std::function<std::string()> f) {
        v.push_back({std::move(name), std::move(f)});
    };

    add("Splash.png", [this] {
        Canvas c(1024, 768);
        c.verticalGradient(rgb(0x4fc3f7), rgb(0xb3e5fc));
        const char* animals[] = {"1f992", "1f418", "1f981", "1f412", "1f422", "1f42b"};
        for (int i = 0; i < 6; ++i)
            m_emoji.draw(c.cr(), animals[i], 40 + i * 165, 470, 150, 150);
        TextPainter::centred(c.cr(), "Jigsaw Puzzle", 512, 250, 120, 900, rgb(0xfbf823), rgb(0xec840e), 6);
        TextPainter::centred(c.cr(), "for kids", 512, 370, 70, 600, rgb(0xffffff), rgb(0x2a7fb0), 4);
        return c.png();
    });
    add("CCTransitionRoundFade.png", [] {
        // Opaque everywhere except a small transparent disc in the middle: scaled up 17 times the disc
        // covers the screen, at scale 1 only a peep-hole is left.
        Canvas c(1024, 768);
        c.fillRect(0, 0, 1024, 768, rgb(0x1b1b3a));
        // The clear operator erases to transparency; painting a transparent colour in the normal
        // way would leave the rectangle unchanged.
        cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
        // Radius 40 times 17 is 680, more than the 640 from the centre of a 1024 by 768 screen to
        // its corner, so the enlarged hole clears the whole screen.
        cairo_arc(c.cr(), 512, 384, 40, 0, 2 * M_PI);
        cairo_fill(c.cr());
        return c.png();
    });
    add("i-pad_2.png", [] {
        Canvas c(1024, 768);
        c.verticalGradient(rgb(0x8fd3f4), rgb(0xc6ecff));
        for (int i = 0; i < 14; ++i)
            c.fillCircle(40 + i * 75, 20 + (i % 3) * 250, 22 + (i % 4) * 6, rgb(0xffffff, 0.25));
        return c.png();
    });
    add("i-pad_1_cut.png", [] {
        // A frame around the board that the pieces are drawn over; transparent inside and outside it.
        Canvas c(1024, 768);
        c.roundedRect(150, 46, 856, 680, 36);
        c.roundedRect(172, 64, 812, 646, 20);
        // With the even-odd rule the area inside both rectangles counts as outside, so only the
        // band between them is filled, 22 pixels wide at the left and right.
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        c.setColour(rgb(0xf4a340));
        // Keeps the path, so the stroke below can line both edges of the band.
        cairo_fill_preserve(c.cr());
        c.setColour(rgb(0xb86b12));
        cairo_set_line_width(c.cr(), 3);
        cairo_stroke(c.cr());
        return c.png();
    });
    add("book.png", [] {
        Canvas c(860, 700);
        c.fillRoundedRect(4, 10, 852, 686, 40, rgb(0x8a5a2b), rgb(0x5d3a17), 6);
        c.fillRoundedRect(22, 24, 816, 652, 24, rgb(0xfffaf0), rgb(0xe0d2b0), 4);
        c.fillRect(428, 24, 4, 652, rgb(0xe0d2b0));
        return c.png();
    });
    add("flower.png", [this] {
        Canvas c(120, 120);
        m_emoji.draw(c.cr(), "1f33b", 0, 0, 120, 120);
        return c.png();
    });
    const char* stickerIcons[5] = {"2705", "1f4a1", "1f50d", "1f504", "1f5bc"};
    const unsigned stickerColours[5] = {0xff7043, 0xffca28, 0x66bb6a, 0x42a5f5, 0xab47bc};
    for (int i = 0; i < 5; ++i) {
        // File names count from 1 while the arrays count from 0. The arrays are copied into the
        // function because they are gone when it runs; the strings they point to are literals and
        // last for the whole program.
        add("Sticer_" + std::to_string(i + 1) + ".png", [this, i, stickerIcons, stickerColours] {
            Canvas c(110, 110);
            c.fillCircle(55, 58, 50, rgb(0x000000, 0.2));
            c.fillCircle(55, 55, 50, rgb(0xffffff));
            c.fillCircle(55, 55, 44, rgb(stickerColours[i]));
            m_emoji.draw(c.cr(), stickerIcons[i], 30, 14, 50, 50);
            return c.png();
        });
    }
    struct Icon {
        const char* name;
        const char* emoji;
        unsigned colour;
        bool crossed;
        int size;
    };
    const Icon icons[] = {
        {"Setting_menu1.png", "1f3e0", 0x42a5f5, false, 84},
        {"Setting_Setting.png", "2699", 0x7e57c2, false, 84},
        {"Setting_Soundon.png", "1f3b5", 0x26a69a, false, 84},
        {"Setting_Soundoff.png", "1f3b5", 0x9e9e9e, true, 84},
        {"Setting_Micon.png", "1f50a", 0xffa726, false, 84},
        {"Setting_Micon copy.png", "1f50a", 0xffa726, false, 84},
        {"Setting_Mic-ff.png", "1f507", 0x9e9e9e, true, 84},
        {"Setting_Share.png", "1f4e4", 0xec407a, false, 84},
        {"Setting_Back.png", "2b05", 0xef5350, false, 84},
        {"Setting_Multi.png", "1f310", 0x29b6f6, false, 84},
        {"MainScrren_Mic_On.png", "1f50a", 0xffa726, false, 96},
        {"MainScrren_Mic_Off.png", "1f507", 0x9e9e9e, true, 96},
        {"MainScrren_Sound_On.png", "1f3b5", 0x26a69a, false, 96},
        {"MainScrren_Sound_Off.png", "1f3b5", 0x9e9e9e, true, 96},
        {"MainScrren_Multi.png", "1f310", 0x29b6f6, false, 110},
        {"Level_pre.png", "25c0", 0xff7043, false, 96},
        {"Level_next.png", "25b6", 0xff7043, false, 96},
        {"PopUp_Close.png", "2716", 0xe53935, false, 84},
    };
    for (const auto& icon : icons)
        add(icon.name, [this, icon] { return iconButton(icon.emoji, icon.colour, icon.size, icon.crossed); });
    add("MainScrren_Play1.png", [this] {
        Canvas c(220, 130);
        // The corner radius 58 is half the height 116, which gives fully round ends. The outline
        // has zero width and zero alpha, so the shadow has no rim.
        c.fillRoundedRect(4, 10, 212, 116, 58, rgb(0x000000, 0.25), rgb(0, 0), 0);
        c.fillRoundedRect(4, 4, 212, 116, 58, rgb(0x43c443), rgb(0xffffff), 8);
        m_emoji.draw(c.cr(), "25b6", 70, 22, 80, 80);
        return c.png();
    });
    add("Main_bg.png", [this] { return background(0x4fc3f7, 0xe1f5fe, true); });
    add("Level_bg.png", [this] { return background(0x81d4fa, 0xfff9c4, false); });
    add("selectioncinfirmbg.png", [this] { return background(0xffcc80, 0xfff3e0, false); });
    add("Main_box.png", [] {
        Canvas c(700, 580);
        c.fillRoundedRect(10, 10, 680, 560, 60, rgb(0x5ec8f2), rgb(0xffffff), 12);
        c.fillRoundedRect(40, 40, 620, 500, 44, rgb(0x38a9dd, 0.6), rgb(0xffffff, 0.0), 0);
        return c.png();
    });
    add("Main_For title.png", [this] {
        Canvas c(560, 420);
        for (int i = 0; i < 4; ++i)
            m_emoji.draw(c.cr(), "1f9e9", 20 + i * 130, 300 + (i % 2) * 20, 100, 100, i % 2);
        return c.png();
    });
    for (const auto& [number, file] : titleImages()) {
        // Looked up while the list is built, so the function carries its own copy of the code.
        const std::string code = Languages::all()[static_cast<size_t>(number)].code;
        add(file, [this, code] { return titleImage(code); });
    }
    add("button.png", [] {
        Canvas c(206, 94);
        c.fillRoundedRect(2, 8, 202, 84, 40, rgb(0x000000, 0.25), rgb(0, 0), 0);
        c.fillRoundedRect(2, 2, 202, 84, 40, rgb(0xffb300), rgb(0xffffff), 6);
        return c.png();
    });
    add("white.png", [] {
        Canvas c(80, 40);
        c.fillRoundedRect(1, 1, 78, 38, 10, rgb(0xffffff), rgb(0x9e9e9e), 2);
        return c.png();
    });
    add("RoundBox.png", [] {
        Canvas c(560, 80);
        c.fillRoundedRect(2, 2, 556, 76, 30, rgb(0xffffff), rgb(0xdddddd), 4);
        return c.png();
    });
    add("Complete_PopupBg.png", [] {
        Canvas c(1024, 768);
        c.fillRect(0, 0, 1024, 768, rgb(0x000000, 0.55));
        return c.png();
    });
    add("PopUp_Box.png", [] {
        // Drawn upright; the chooser turns it by 90 degrees into a wide box.
        Canvas c(640, 700);
        c.fillRoundedRect(4, 4, 632, 692, 50, rgb(0xfff3c4), rgb(0xff9800), 10);
        return c.png();
    });
    add("NameBoard_wood.png", [] {
        Canvas c(240, 110);
        c.fillRoundedRect(2, 2, 236, 106, 24, rgb(0xc68642), rgb(0x7a4a1c), 6);
        // Drawn after the board so that the grain shows on it, with the lines ending 12 pixels
        // short of its sides.
        woodGrain(c, 2, 2, 236, 106);
        c.fillCircle(60, 16, 6, rgb(0x5d3a17));
        c.fillCircle(180, 16, 6, rgb(0x5d3a17));
        return c.png();
    });
    add("NameBoard_rope.png", [] {
        Canvas c(14, 140);
        c.fillRect(3, 0, 8, 140, rgb(0xd7b377));
        // The last strand starts at 130 and ends at 138, still inside the height of 140; one
        // stroke paints them all.
        for (int y = 0; y < 140; y += 10) {
            cairo_move_to(c.cr(), 3, y);
            cairo_line_to(c.cr(), 11, y + 8);
        }
        c.setColour(rgb(0x9c7a45));
        cairo_set_line_width(c.cr(), 2);
        cairo_stroke(c.cr());
        return c.png();
    });
    add("Preview_Image_popup.png", [] {
        Canvas c(400, 300);
        c.fillRoundedRect(2, 2, 396, 296, 26, rgb(0xffffff), rgb(0xff9800), 8);
        return c.png();
    });
    add("scrollbar_vertical.png", [] {
        Canvas c(11, 11);
        c.fillRoundedRect(0, 0, 11, 11, 5, rgb(0x555555, 0.8), rgb(0, 0), 0);
        return c.png();
    });
    add("scrollbar_horizontal.png", [] {
        Canvas c(11, 11);
        c.fillRoundedRect(0, 0, 11, 11, 5, rgb(0x555555, 0.8), rgb(0, 0), 0);
        return c.png();
    });
    // Files count from 1 and languages from 0: FlagNo_1.png shows the language at index 0.
    for (int i = 0; i < Languages::kCount; ++i)
        add("FlagNo_" + std::to_string(i + 1) + ".png", [this, i] { return flag(i); });
    return v;
}

} // namespace assetgen
