// ContactSheet: pictures are laid out in name order on a checkerboard, so transparent parts show.
#include "ContactSheet.h"

#include "AnimalTable.h"
#include "Canvas.h"
#include "PieceGeometry.h"
#include "SkeletonGenerator.h"
#include "SkeletonPreview.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Draws four PNG sheets for looking a pack over: its pictures, the cut pieces of the grids, the
// characters' poses and their motion strips. write() paints each on its own Canvas and passes it
// to save(); the first goes to the given path, the others add a suffix to its stem. A pack without
// pictures ends the work at once, but later failures are gathered in ok while the remaining sheets
// are still made. label() writes the captions, shortening long text in the middle to fit the
// width, and leaves black as the context's source colour.
void label(cairo_t* cr, const std::string& text, double x, double y, double w) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* d = pango_font_description_from_string("Noto Sans 8");
    pango_layout_set_font_description(layout, d);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(d);
    g_object_unref(layout);
}

// A file that cannot be opened leaves the stream failed, so the write does nothing and the result
// is false in that case too.
bool save(const Canvas& c, const fs::path& out) {
    const std::string bytes = c.png();
    std::ofstream f(out, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

// The result covers saving the sheets and drawing the characters themselves. An unreadable picture
// or mask only leaves a gap, and a failed shadow is not counted.
bool ContactSheet::write(const fs::path& pack, const fs::path& out) {
    std::vector<fs::path> files;
    // With an error code the iterator does not throw on a directory it cannot open; the list stays
    // empty and the check below reports it.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pack, ec))
        if (e.path().extension() == ".png") files.push_back(e.path());
    if (files.empty()) {
        std::fprintf(stderr, "assetgen: no pictures in %s\n", pack.c_str());
        return false;
    }
    // Directory order is unspecified, so sorting makes the sheet repeatable. The order is textual:
    // a name ending in 10 comes before one ending in 2.
    std::sort(files.begin(), files.end());
    std::printf("assetgen: contact sheet: %zu pictures\n", files.size());
    std::fflush(stdout);
    const int cell = 150, pad = 6, labelH = 14, cols = 16;
    // Rounds up so that a partly filled last row gets its space: 33 pictures give (33 + 15) / 16 =
    // 3 rows.
    const int rows = static_cast<int>((files.size() + cols - 1) / cols);
    Canvas sheet(cols * cell, rows * (cell + labelH));
    sheet.fillRect(0, 0, sheet.width(), sheet.height(), rgb(0xffffff));
    for (size_t i = 0; i < files.size(); ++i) {
        const double x = static_cast<double>(i % cols) * cell;
        const double y = static_cast<double>(i / cols) * (cell + labelH);
        // The inner cell is 150 - 12 = 138 pixels, which gives 13 squares a side. Only the odd
        // ones are painted; the others show the white background.
        for (int cy = 0; cy < (cell - 2 * pad) / 10; ++cy)
            for (int cx = 0; cx < (cell - 2 * pad) / 10; ++cx)
                if ((cx + cy) % 2)
                    sheet.fillRect(x + pad + cx * 10, y + pad + cy * 10, 10, 10, rgb(0xdddddd));
        cairo_surface_t* s = cairo_image_surface_create_from_png(files[i].c_str());
        // Cairo returns an error surface rather than null for an unreadable file, so the status is
        // tested and the surface is destroyed either way. The name is still printed below the
        // empty cell.
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // The smaller factor fits both sides and keeps the proportions. A 276 by 138 picture
            // gets 0.5, becomes 138 by 69 and is centred with 34.5 pixels above and below.
            const double k = std::min((cell - 2 * pad) / w, (cell - 2 * pad) / h);
            sheet.drawSurface(s, x + pad + (cell - 2 * pad - w * k) / 2,
                              y + pad + (cell - 2 * pad - h * k) / 2, w * k, h * k);
        }
        cairo_surface_destroy(s);
        label(sheet.cr(), files[i].filename().string(), x + 2, y + cell - 2, cell - 4);
    }
    bool ok = save(sheet, out);

    // The pieces of every grid, cut from three pictures and pulled apart by 12% of their offset from
    // the picture's centre.
    std::printf("assetgen: contact sheet: the pieces of every grid\n");
    std::fflush(stdout);
    const int pictures[3] = {9, 14, 21};
    const double k = 0.5;
    // Each box is 450 by 370 pixels. The sheet holds one column per grid and one row per picture,
    // so with four columns a fifth grid would fall outside it.
    const int boxW = static_cast<int>(900 * k), boxH = static_cast<int>(740 * k);
    Canvas pieces(4 * boxW, 3 * boxH);
    pieces.fillRect(0, 0, pieces.width(), pieces.height(), rgb(0x30343a));
    for (int p = 0; p < 3; ++p) {
        const fs::path picPath = pack / ("Original_Image_" + std::to_string(pictures[p]) + ".png");
        cairo_surface_t* pic = cairo_image_surface_create_from_png(picPath.c_str());
        if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(pic);
            // The row keeps its place and stays empty.
            continue;
        }
        int gi = 0;
        for (const auto& g : PieceGeometry::grids()) {
            const PieceGeometry geometry(g[0], g[1]);
            for (int r = 0; r < g[0]; ++r) {
                for (int c = 0; c < g[1]; ++c) {
                    cairo_surface_t* mask =
                        cairo_image_surface_create_from_png((pack / geometry.maskName(r, c)).c_str());
                    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
                        cairo_surface_destroy(mask);
                        continue;
                    }
                    const int w = cairo_image_surface_get_width(mask),
                              h = cairo_image_surface_get_height(mask);
                    const Vec2 o = geometry.imageOrigin(r, c);
                    // Picture pixels under the mask, y down from the picture's top.
                    const double px = o.x - PieceGeometry::kPictureLeft;
                    // Piece positions have y pointing up, image pixels have it pointing down. The
                    // picture's top edge minus the mask's top edge gives the distance down: a mask
                    // 100 tall whose lower edge lies 150 below the picture's top starts at 50.
                    const double py =
                        PieceGeometry::kPictureBottom + PieceGeometry::kPictureHeight - (o.y + h);
                    Canvas piece(w, h);
                    // Shifting the source by the negative offset puts picture pixel (px, py) at
                    // the piece's corner. The mask's alpha then cuts the shape, and parts outside
                    // the picture stay transparent.
                    cairo_set_source_surface(piece.cr(), pic, -px, -py);
                    cairo_mask_surface(piece.cr(), mask, 0, 0);
                    const Vec2 t = geometry.target(r, c);
                    // The offset is measured from (578, 387), with y negated for the downward
                    // axis. A target 100 to the right and 50 above moves the piece 12 right and 6
                    // up.
                    const double ex = (t.x - 578) * 0.12, ey = -(t.y - 387) * 0.12;
                    const double bx = gi * boxW + 20 * k, by = p * boxH + 20 * k;
                    // Save and restore keep the shift and scale from piling up from piece to
                    // piece. The source position is given in unscaled units, so the margin of 30
                    // becomes 15 pixels.
                    cairo_save(pieces.cr());
                    cairo_translate(pieces.cr(), bx, by);
                    cairo_scale(pieces.cr(), k, k);
                    cairo_set_source_surface(pieces.cr(), piece.surface(), px + ex + 30, py + ey + 30);
                    cairo_paint(pieces.cr());
                    cairo_restore(pieces.cr());
                    cairo_surface_destroy(mask);
                }
            }
            // Missing masks do not prevent this step, so each grid keeps its column.
            ++gi;
        }
        cairo_surface_destroy(pic);
    }
    fs::path piecesOut = out;
    // Stays in the same directory: sheet.png becomes sheet-pieces.png.
    piecesOut.replace_filename(out.stem().string() + "-pieces" + out.extension().string());
    // save() stands first because && would skip it once ok is false; the later sheets follow the
    // same order.
    ok = save(pieces, piecesOut) && ok;

    // Every character in a row: its setup pose, then three poses (a quarter, half and three quarters
    // through) of each of its animations, shadow included, drawn from the JSON and atlas files as a
    // runtime reads them.
    struct Character {
        std::string base;
        std::vector<std::string> animations;
        // dx and dy are in sheet pixels, already scaled. A shadow of 0 means none is drawn;
        // otherwise it is the shift of the shadow to the left and down.
        double scale, dx, dy, shadow;
    };
    std::vector<Character> characters;
    for (const auto& a : AnimalTable::all()) {
        double dx = 0, dy = 0;
        AnimalTable::footOffset(a, dx, dy);
        // Brings each animal to a common size of 80 pixels: a skeleton size of 400 gives 0.2. The
        // foot offset is multiplied by the same factor.
        const double k = 80.0 / AnimalTable::skeletonSize(a);
        characters.push_back({"Animal_" + std::to_string(a.number), a.animations, k, dx * k, dy * k, 3});
    }
    // The children use a fixed scale, have no shadow and are raised by 20 pixels.
    for (bool girl : {true, false})
        characters.push_back(
            {girl ? "girl" : "boy", SkeletonGenerator::childAnimations(girl), 0.3, 0, -20, 0});
    size_t columns = 0;
    // One setup pose plus three per animation, taken from the longest row: four animations make 13
    // columns. Shorter rows leave their last cells blank.
    for (const auto& c : characters)
        columns = std::max(columns, 1 + 3 * c.animations.size());
    const int cw = 100, ch = 118;
    Canvas skeletons(static_cast<int>(columns) * cw, static_cast<int>(characters.size()) * ch);
    skeletons.fillRect(0, 0, skeletons.width(), skeletons.height(), rgb(0xeaf6ff));
    for (size_t row = 0; row < characters.size(); ++row) {
        const Character& c = characters[row];
        std::printf("assetgen: contact sheet: %s (%zu/%zu)\n", c.base.c_str(), row + 1, characters.size());
        std::fflush(stdout);
        for (size_t col = 0; col < 1 + 3 * c.animations.size(); ++col) {
            // Column 0 is the setup pose with an empty animation name; columns 1 to 3 show the
            // first animation, 4 to 6 the second.
            const std::string anim = col == 0 ? "" : c.animations[(col - 1) / 3];
            // The remainder picks the quarter: a two-second animation is shown at 0.5, 1.0 and 1.5
            // seconds.
            const double t =
                col == 0 ? 0 : SkeletonPreview::duration(pack, c.base, anim) * (((col - 1) % 3) + 1) / 4;
            const double x = col * cw + cw / 2.0, y = row * ch + ch - 22.0;
            // A thin line marks the first pose of each animation.
            if (col % 3 == 1 && col > 0) skeletons.fillRect(col * cw, row * ch, 1, ch, rgb(0x9bb8cc));
            // The shadow is drawn first so that the character covers it.
            if (c.shadow > 0)
                SkeletonPreview::draw(skeletons.cr(), pack, c.base + "_Shadow", anim, t, x - c.dx - c.shadow,
                                      y + c.dy + c.shadow, c.scale);
            ok = SkeletonPreview::draw(skeletons.cr(), pack, c.base, anim, t, x - c.dx, y + c.dy, c.scale) &&
                 ok;
            char text[96];
            std::snprintf(text, sizeof text, "%s %.2fs", col == 0 ? c.base.c_str() : anim.c_str(), t);
            label(skeletons.cr(), text, col * cw + 3.0, y + 6, cw - 6);
        }
    }
    fs::path skeletonsOut = out;
    skeletonsOut.replace_filename(out.stem().string() + "-skeletons" + out.extension().string());
    ok = save(skeletons, skeletonsOut) && ok;

    // The motion strips: per character eight frames through one walk or reaction and eight through one
    // idle, so that motion shows on one sheet (frames drawn at an eighth of the animation apart).
    std::printf("assetgen: contact sheet: motion strips\n");
    std::fflush(stdout);
    const int frames = 8;
    Canvas motion(2 * frames * cw + 8, static_cast<int>(characters.size()) * ch);
    motion.fillRect(0, 0, motion.width(), motion.height(), rgb(0xeaf6ff));
    for (size_t row = 0; row < characters.size(); ++row) {
        const Character& c = characters[row];
        // Compares in lower case and also accepts the spellings "idel" and "ideal". The lambda
        // takes unsigned char because tolower is undefined for negative values other than EOF.
        auto isIdle = [](std::string n) {
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::tolower(ch); });
            return n.find("idle") != std::string::npos || n.find("idel") != std::string::npos ||
                   n.find("ideal") != std::string::npos;
        };
        std::string action, idle;
        // The walk is looked for in a loop of its own, so it wins even when another action stands
        // earlier in the list.
        for (const auto& a : c.animations) {
            std::string n = a;
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (n.find("walk") != std::string::npos && action.empty()) action = a;
        }
        for (const auto& a : c.animations) {
            // Without a walk, the first animation that is not an idle serves as the action.
            if (action.empty() && !isIdle(a)) action = a;
            if (idle.empty() && isIdle(a)) idle = a;
        }
        const std::string strips[2] = {action, idle};
        for (int strip = 0; strip < 2; ++strip) {
            // A character lacking this kind of animation leaves its half of the row blank.
            if (strips[strip].empty()) continue;
            const double d = SkeletonPreview::duration(pack, c.base, strips[strip]);
            // The second strip starts at 8 * 100 + 8 = 808, and the dividing line stands in the
            // gap at 803.
            const int x0 = strip * (frames * cw + 8);
            if (strip) motion.fillRect(x0 - 5, row * ch, 2, ch, rgb(0x9bb8cc));
            for (int f = 0; f < frames; ++f) {
                // Dividing by the frame count leaves out the end of the animation, which in a loop
                // would repeat the first frame. Two seconds give 0, 0.25 and so on up to 1.75.
                const double t = d * f / frames;
                const double x = x0 + f * cw + cw / 2.0, y = row * ch + ch - 22.0;
                if (c.shadow > 0)
                    SkeletonPreview::draw(motion.cr(), pack, c.base + "_Shadow", strips[strip], t,
                                          x - c.dx - c.shadow, y + c.dy + c.shadow, c.scale);
                ok = SkeletonPreview::draw(motion.cr(), pack, c.base, strips[strip], t, x - c.dx, y + c.dy,
                                           c.scale) &&
                     ok;
                char text[96];
                std::snprintf(text, sizeof text, "%s %.2fs", strips[strip].c_str(), t);
                label(motion.cr(), text, x0 + f * cw + 3.0, y + 6, cw - 6);
            }
        }
    }
    fs::path motionOut = out;
    motionOut.replace_filename(out.stem().string() + "-motion" + out.extension().string());
    ok = save(motion, motionOut) && ok;
    if (ok)
        std::printf("assetgen: wrote %s, %s, %s and %s\n", out.c_str(), piecesOut.c_str(),
                    skeletonsOut.c_str(), motionOut.c_str());
    return ok;
}

} // namespace assetgen
