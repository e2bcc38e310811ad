// SceneryPainter: flat, bright shapes in the style of the emoji artwork: gradient skies with a sun
// and clouds, rolling ground, emoji trees, a pond whose ripples move, a fence, a leafy branch.
#include "SceneryPainter.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Layers are drawn in the picture's coordinates (0, 0 at its top left, W x H); the margin around it lies
// at negative coordinates and beyond W and H, and whatever spans the picture spans the margin too.
constexpr int W = SceneryPainter::kWidth;
constexpr int H = SceneryPainter::kHeight;
constexpr double kLeft = -SceneryPainter::kMarginX, kRight = W + SceneryPainter::kMarginX;
constexpr double kTop = -SceneryPainter::kMarginY, kBottom = H + SceneryPainter::kMarginY;

// x, y is the centre of the wide base ellipse; the two puffs sit above it, and the taller one tops
// out at y - 50 * s. The overlaps hide the seams, since the white is nearly opaque.
void cloud(const Canvas& c, double x, double y, double s) {
    const Colour white = rgb(0xffffff, 0.95);
    c.fillEllipse(x, y, 60 * s, 24 * s, white);
    c.fillCircle(x - 25 * s, y - 12 * s, 24 * s, white);
    c.fillCircle(x + 15 * s, y - 20 * s, 30 * s, white);
}

// Paints nothing below horizon, so the ground's edge must not dip lower than that or a gap opens
// between the two. Family 1 fits: its back band dips to 330 + 18 = 348, above the horizon at 360.
void sky(const Canvas& c, unsigned top, unsigned bottom, double horizon, double sunX, double sunY) {
    cairo_t* cr = c.cr();
    // The gradient starts at the picture's top, not the margin's; cairo pads a gradient past its
    // ends, so the upper margin takes the plain top colour.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, horizon);
    const Colour t = rgb(top), b = rgb(bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, t.r, t.g, t.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_rectangle(cr, kLeft, kTop, kRight - kLeft, horizon - kTop);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The halo goes first and stays visible as a ring 16 wide around the disc. The clouds come
    // last, so one that reaches the sun passes in front of it, as the smallest does in family 7.
    c.fillCircle(sunX, sunY, 62, rgb(0xffe680, 0.45));
    c.fillCircle(sunX, sunY, 46, rgb(0xffd23f));
    cloud(c, 170, 90, 1.0);
    cloud(c, 560, 60, 0.8);
    cloud(c, 700, 150, 0.6);
}

/// A band of ground from a wavy top edge down to the bottom of the picture.
void ground(const Canvas& c, double top, double amplitude, double phase, unsigned colour,
            double bottom = kBottom) {
    // y grows downwards, so the edge runs between top - amplitude and top + amplitude, one wave
    // taking about 817 units (2 pi * 130). A caller's own bottom must lie below the lowest dip, or
    // the outline crosses itself.
    cairo_t* cr = c.cr();
    cairo_move_to(cr, kLeft, bottom);
    for (double x = kLeft; x <= kRight; x += 10)
        cairo_line_to(cr, x, top + amplitude * std::sin(x / 130.0 + phase));
    cairo_line_to(cr, kRight, bottom);
    cairo_close_path(cr);
    c.setColour(rgb(colour));
    cairo_fill(cr);
}

// The places come from a generator started by seed, so a layer looks the same each time it is
// painted. Blades start from top + 20 at the highest and H - 11 at the lowest; top must stay less
// than H - 30, or the modulus below is no longer positive.
void tufts(const Canvas& c, double top, unsigned colour, int seed) {
    unsigned s = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int i = 0; i < 40; ++i) {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted away
        // before the remainder is taken.
        const double x = (s >> 8) % W;
        s = s * 1664525u + 1013904223u;
        const double y = top + 20 + (s >> 8) % static_cast<unsigned>(H - top - 30);
        cairo_move_to(c.cr(), x - 6, y);
        cairo_line_to(c.cr(), x, y - 14);
        cairo_line_to(c.cr(), x + 6, y);
        c.setColour(rgb(colour));
        cairo_set_line_width(c.cr(), 3);
        cairo_stroke(c.cr());
    }
}

// Placed by the middle of its foot, so a tree can be stood on a ground line: centre 80, bottom 420
// and size 190 put the top left corner at -15, 230, partly in the margin.
void emoji(const EmojiLibrary& e, const Canvas& c, const char* code, double cx, double bottom, double size) {
    e.draw(c.cr(), code, cx - size / 2, bottom - size, size, size);
}

/// A pond whose ripple lines drift with the frame number.
void pond(const Canvas& c, double cx, double cy, double rx, double ry, int frame) {
    c.fillEllipse(cx, cy, rx + 10, ry + 6, rgb(0xc9a66b));
    c.fillEllipse(cx, cy, rx, ry, rgb(0x3fa9e0));
    c.fillEllipse(cx, cy - ry * 0.2, rx * 0.8, ry * 0.6, rgb(0x62c3f0));
    cairo_t* cr = c.cr();
    // The ellipse is made by scaling a unit circle. The path outlives the restore, while the scale
    // does not, so the ripples keep an even line width. The radius of 0.95 keeps them off the rim.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 0.95, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    // kFrames frames make one full turn, and both sines below use phase unmultiplied, so the frame
    // after the last equals the first and the loop has no jump.
    const double phase = frame * 2 * M_PI / SceneryPainter::kFrames;
    for (int row = -2; row <= 2; ++row) {
        const double y = cy + row * ry * 0.35;
        for (double x0 = cx - rx; x0 < cx + rx; x0 += 70) {
            // Odd rows are shifted by half the spacing of 70. In C++ -1 % 2 is -1, so row -1 moves
            // left and row 1 right, which gives the same stagger. The sine adds a drift of up to
            // 20 either way.
            const double x = x0 + 20 * std::sin(phase + row) + (row % 2) * 35;
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 8, y - 5, x + 18, y - 5, x + 26, y);
            // Opacity swings between 0.2 and 0.9, and x0 offsets it so that neighbouring ripples
            // don't glint together.
            cairo_set_source_rgba(cr, 1, 1, 1, 0.55 + 0.35 * std::sin(phase + x0 / 50));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    // This drops every clip on the context, including the rounded corners set in paint(), so the
    // pond has to be the last thing drawn on its layer.
    cairo_reset_clip(cr);
}

void fence(const Canvas& c, double top, double bottom) {
    // Boards are 30 wide at a pitch of 46, leaving gaps of 16 through which the layers behind
    // show.
    for (int x = 10 - 46; x < kRight; x += 46)
        c.fillRoundedRect(x, top, 30, bottom - top, 6, rgb(0xd9a066), rgb(0x9c6a35), 3);
    // The rails come after the boards to lie across them; for a fence from 300 to 420 they cover
    // 322 to 336 and 380 to 394.
    c.fillRect(kLeft, top + 22, kRight - kLeft, 14, rgb(0xb97f45));
    c.fillRect(kLeft, bottom - 40, kRight - kLeft, 14, rgb(0xb97f45));
}

void branch(const EmojiLibrary& e, const Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_move_to(cr, -10, 40);
    cairo_curve_to(cr, 120, 60, 220, 30, 330, 80);
    c.setColour(rgb(0x7a4a22));
    cairo_set_line_width(cr, 22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i)
        e.draw(cr, "1f343", 40 + i * 50, 20 + (i % 2) * 30, 60, 60);
}

} // namespace

// The order is back to front, as composite() paints it. The second name is empty for a still layer
// and a pattern for the numbered frames of a moving one. An unknown family gives an empty list.
std::vector<SceneryLayer> SceneryPainter::layers(int family) {
    const std::string a = "Animation_Playarea_Puzzle" + std::to_string(family) + "_";
    switch (family) {
    case 1:
        return {
            {a + "sky.png", ""}, {a + "bg.png", ""}, {a + "water.png", "Animation_Playarea_water_%d.png"}};
    case 2:
        return {{a + "sky.png", ""},
                {a + "grass.png", ""},
                {a + "tree.png", ""},
                {a + "tree_1.png", ""},
                {a + "tree_small.png", ""}};
    case 3:
        return {{a + "sky.png", ""},
                {a + "sand.png", ""},
                {a + "tree-1.png", ""},
                {a + "tree-2.png", ""},
                {a + "tree-3.png", ""}};
    case 4: {
        const std::string b = "Ainamation_Playarea_Puzzle4_";
        return {{b + "sky.png", ""},
                {b + "grass.png", ""},
                {b + "wall.png", ""},
                {b + "branch.png", ""},
                {b + "tree.png", ""}};
    }
    case 5:
        // Here, and in families 6 and 7, the sand fills its whole layer, so it must come before
        // the sky, which then covers it down to the horizon.
        return {{a + "sand.png", ""}, {a + "sky.png", ""}, {a + "tree.png", ""}};
    case 6:
        return {{a + "sand.png", ""},
                {a + "sky.png", ""},
                {a + "1.png", "Animation_Playarea_Puzzle6_%d.png"},
                {a + "tree.png", ""},
                {a + "tree_1.png", ""}};
    case 7:
        return {{a + "sand.png", ""},
                {a + "grass.png", ""},
                {a + "sky.png", ""},
                {a + "1.png", "Animation_Playarea_Puzzle7_%d.png"}};
    default:
        return {};
    }
}

// Draws one layer, picked by the ending of file; a name that no branch knows gets nothing drawn.
// frame matters only to the moving layers. The caller owns the returned surface and must destroy
// it.
cairo_surface_t* SceneryPainter::paint(int family, const std::string& file, int frame) const {
    Canvas c(kLayerWidth, kLayerHeight);
    // The clip is set in layer coordinates, before the shift that puts 0, 0 at the picture's top
    // left; the other way round, the rounded corners would move with the picture.
    c.roundedRect(0, 0, kLayerWidth, kLayerHeight, kCornerRadius);
    cairo_clip(c.cr());
    cairo_translate(c.cr(), kMarginX, kMarginY);
    auto is = [&](const char* suffix) {
        const std::string s = suffix;
        return file.size() >= s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0;
    };
    // "tree_1.png" also ends in "_1.png", so it is excluded by name; otherwise family 6 would
    // paint a pond in place of that tree.
    const bool animated =
        is("water.png") || (is("_1.png") && (family == 6 || family == 7) && !is("tree_1.png"));
    switch (family) {
    case 1:
        if (is("sky.png"))
            sky(c, 0x6ec6f0, 0xfbe7b0, 360, 640, 110);
        else if (is("bg.png")) {
            ground(c, 330, 18, 0.5, 0xf0c987);
            ground(c, 390, 22, 2.0, 0xe6b66e);
            emoji(m_emoji, c, "1f334", 80, 420, 190);
            emoji(m_emoji, c, "1f334", 740, 400, 150);
            emoji(m_emoji, c, "1f335", 640, 600, 90);
        } else if (animated) {
            pond(c, 250, 480, 170, 48, frame);
        }
        break;
    case 2:
        if (is("sky.png"))
            sky(c, 0x58b4ee, 0xd6f1ff, 380, 120, 100);
        else if (is("grass.png")) {
            ground(c, 350, 14, 1.0, 0xb8d86b);
            ground(c, 420, 16, 3.0, 0x9cc956);
            tufts(c, 430, 0x6f9f33, 2);
        } else if (is("tree_small.png")) {
            emoji(m_emoji, c, "1f33f", 250, 540, 90);
            emoji(m_emoji, c, "1f33c", 320, 610, 50);
            emoji(m_emoji, c, "1f33c", 690, 620, 46);
        } else if (is("tree_1.png")) {
            emoji(m_emoji, c, "1f333", 720, 430, 230);
        } else if (is("tree.png")) {
            emoji(m_emoji, c, "1f333", 90, 460, 300);
        }
        break;
    case 3:
        if (is("sky.png"))
            sky(c, 0x79c9f2, 0xe5f7e0, 360, 420, 80);
        else if (is("sand.png")) {
            ground(c, 340, 16, 0.2, 0x8dc26f);
            ground(c, 430, 10, 1.7, 0xc79a62);
            tufts(c, 440, 0x9c7444, 3);
        } else if (is("tree-1.png")) {
            emoji(m_emoji, c, "1f332", 70, 440, 260);
        } else if (is("tree-2.png")) {
            emoji(m_emoji, c, "1f332", 230, 380, 170);
            emoji(m_emoji, c, "1f332", 590, 370, 150);
        } else if (is("tree-3.png")) {
            emoji(m_emoji, c, "1f333", 730, 450, 250);
        }
        break;
    case 4:
        if (is("sky.png"))
            sky(c, 0x63b8ef, 0xdff3ff, 372, 660, 90); // down to the lowest dip of the grass's edge
        else if (is("grass.png")) {
            ground(c, 360, 12, 0.8, 0x8fd05d);
            tufts(c, 420, 0x5c9c2c, 4);
        } else if (is("wall.png")) {
            // The feet at 420 are below the grass's edge, which dips to 372 at most, so the fence
            // stands on the grass and rises into the sky.
            fence(c, 300, 420);
        } else if (is("branch.png")) {
            branch(m_emoji, c);
        } else if (is("tree.png")) {
            emoji(m_emoji, c, "1f333", 720, 470, 280);
        }
        break;
    case 5:
        if (is("sand.png")) {
            c.fillRect(kLeft, kTop, kRight - kLeft, kBottom - kTop, rgb(0xe9d08f));
            ground(c, 380, 14, 0.3, 0xc9d77a);
            ground(c, 450, 12, 2.2, 0xb3cc62);
            tufts(c, 460, 0x7fa23a, 5);
        } else if (is("sky.png")) {
            // The back band's crests can reach 366, so this later layer trims them to a straight
            // horizon at 372.
            sky(c, 0x5fb7ef, 0xf4f0c8, 372, 150, 90);
        } else if (is("tree.png")) {
            emoji(m_emoji, c, "1f333", 700, 440, 240);
            emoji(m_emoji, c, "1f33b", 110, 560, 90);
            emoji(m_emoji, c, "1f337", 170, 600, 60);
        }
        break;
    case 6:
        if (is("sand.png")) {
            c.fillRect(kLeft, kTop, kRight - kLeft, kBottom - kTop, rgb(0x6fb14a));
            ground(c, 420, 12, 1.4, 0x8e6b3e);
            tufts(c, 440, 0x5b4426, 6);
        } else if (is("sky.png")) {
            sky(c, 0x68c0e8, 0xcdeedd, 330, 420, 70);
            // A hill within the sky layer: its edge stays between 260 and 320, and its foot at 340
            // covers the sky's lower end at 330.
            ground(c, 290, 30, 0.4, 0x4c9a3a, 340);
        } else if (animated) {
            pond(c, 560, 520, 190, 50, frame);
        } else if (is("tree_1.png")) {
            emoji(m_emoji, c, "1f334", 720, 470, 260);
        } else if (is("tree.png")) {
            emoji(m_emoji, c, "1f334", 80, 480, 300);
            emoji(m_emoji, c, "1f33f", 250, 470, 80);
        }
        break;
    case 7:
        if (is("sand.png")) {
            c.fillRect(kLeft, kTop, kRight - kLeft, kBottom - kTop, rgb(0x93d46a));
            // A path that widens from 70 at the top to 460 at the picture's bottom, then runs
            // straight down through the margin. Its top at 360 is tucked under the sky, which ends
            // at 365.
            cairo_move_to(c.cr(), 330, 360);
            cairo_curve_to(c.cr(), 300, 450, 150, 520, 60, H);
            cairo_line_to(c.cr(), 60, kBottom);
            cairo_line_to(c.cr(), 520, kBottom);
            cairo_line_to(c.cr(), 520, H);
            cairo_curve_to(c.cr(), 480, 520, 420, 430, 400, 360);
            c.setColour(rgb(0xe2c48b));
            cairo_fill(c.cr());
        } else if (is("grass.png")) {
            tufts(c, 380, 0x5a9c33, 7);
            emoji(m_emoji, c, "1f33c", 640, 560, 50);
            emoji(m_emoji, c, "1f33c", 720, 610, 44);
            emoji(m_emoji, c, "1f337", 600, 630, 40);
        } else if (is("sky.png")) {
            sky(c, 0x55b0ec, 0xe4f6ff, 365, 680, 90);
            // Both feet lie below the horizon at 365, so these stand on the meadow of the layers
            // beneath.
            emoji(m_emoji, c, "1f3e0", 560, 380, 140);
            emoji(m_emoji, c, "1f333", 730, 390, 200);
        } else if (animated) {
            // A butterfly flutters along a loop over the meadow.
            const double t = (frame - 1) * 2 * M_PI / kFrames;
            // A figure of eight, x from 120 to 280 and y from 210 to 290, starting at 280, 250 on
            // frame 1.
            const double x = 200 + 80 * std::cos(t), y = 250 + 40 * std::sin(2 * t);
            // Narrowing the drawing to between 0.55 and 1 of its width beats the wings. The
            // absolute value makes five whole beats per loop, so the factor 2.5 still closes it.
            const double flap = 0.55 + 0.45 * std::abs(std::cos(t * 2.5));
            cairo_save(c.cr());
            // Moving the origin to the butterfly first makes the scale squeeze it about its own
            // middle instead of shifting it sideways.
            cairo_translate(c.cr(), x, y);
            cairo_scale(c.cr(), flap, 1);
            m_emoji.draw(c.cr(), "1f98b", -40, -40, 80, 80);
            cairo_restore(c.cr());
            emoji(m_emoji, c, "1f388", 610 + 6 * std::sin(t), 250 + 10 * std::sin(t), 70);
        }
        break;
    default:
        break;
    }
    cairo_surface_flush(c.surface());
    // The extra reference keeps the surface alive after the local canvas is gone.
    return cairo_surface_reference(c.surface());
}

// Here y grows upwards, unlike in the layers, and the border counts as inside.
bool SceneryPainter::inStageArea(double x, double y) {
    if (x < kStageLeft || x > kStageRight || y < kStageBottom || y > kStageTop) return false;
    const double r = kStageCornerRadius;
    // The nearest point of the rectangle inset by r. Only near a corner do both differences count:
    // r / 2 in from both sides gives r * r / 2, inside, while the corner itself gives 2 * r * r,
    // outside. The stage must measure at least 2 * r each way for the clamp to be valid.
    const double cx = std::clamp(x, kStageLeft + r, kStageRight - r);
    const double cy = std::clamp(y, kStageBottom + r, kStageTop - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Stacks the layers, moving ones at frame 1, and crops their margins through the negative offset.
// The caller destroys the result, which stays transparent for an unknown family.
cairo_surface_t* SceneryPainter::composite(int family) const {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(out);
    for (const auto& layer : layers(family)) {
        cairo_surface_t* s = paint(family, layer.file, 1);
        cairo_set_source_surface(cr, s, -kMarginX, -kMarginY);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

} // namespace assetgen
