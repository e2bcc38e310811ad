// PictureGenerator: an animal's picture is its family's scenery with the animal standing exactly where
// its skeleton will stand on the solved-picture stage, so the picture comes alive without a jump.
#include "PictureGenerator.h"

#include "AnimalArtist.h"
#include "AnimalTable.h"
#include "Canvas.h"
#include "SceneryPainter.h"
#include "UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

// The picture's left and top edges in design units, with y pointing up; 704 is the picture's
// bottom at 70 plus its height of 634. Subtracting them turns a stage position into a canvas
// position with y pointing down: (578, 104) becomes (400, 600).
constexpr double kPictureLeft = 178, kPictureTop = 704;

/// Draws an animal whose skeleton stands at (x, y) at the given scale.
bool drawAnimal(const Canvas& c, const AnimalArtist& artist, const AnimalInfo& a, double x, double y,
                double scale) {
    // The foot offset and the half width are in unscaled skeleton units, so both are multiplied by
    // scale before being added to the stage position. With S = 400, scale = 0.5, no offset and the
    // skeleton at (578, 104), size is 200, left is 300 and bottom is 600, so the art spans y 400
    // to 600.
    const double S = AnimalTable::skeletonSize(a);
    double dx = 0, dy = 0;
    AnimalTable::footOffset(a, dx, dy);
    const double size = S * scale;
    const double left = x + (dx - S / 2) * scale - kPictureLeft;
    const double bottom = kPictureTop - (y + dy * scale);
    // The shadow goes down before the art, so that the animal covers it.
    c.fillEllipse(left + size / 2, bottom - size * 0.01, size * 0.4, size * 0.07, rgb(0x000000, 0.22));
    // The requested art size follows the skeleton but stops at 600, whatever the scale; a skeleton
    // of 900 at scale 0.5 gets art of 600 drawn at 450.
    cairo_surface_t* art = artist.whole(a, static_cast<int>(std::lround(std::min(S, 600.0))));
    if (!art) return false;
    c.drawSurface(art, left, bottom - size, size, size);
    cairo_surface_destroy(art);
    return true;
}

} // namespace

// Paints back to front: scenery, then the optional second animal, then the main one, which
// therefore covers both. A failed drawing yields an empty string instead of a half-finished
// picture, and the jobs test for that.
std::string PictureGenerator::originalPicture(int number) const {
    const AnimalInfo& a = AnimalTable::byNumber(number);
    SceneryPainter scenery(m_emoji);
    Canvas c(SceneryPainter::kWidth, SceneryPainter::kHeight);
    cairo_surface_t* back = scenery.composite(a.family);
    cairo_set_source_surface(c.cr(), back, 0, 0);
    cairo_paint(c.cr());
    // Releasing the surface here is fine because the cairo context holds its own reference to its
    // source.
    cairo_surface_destroy(back);
    AnimalArtist artist(m_emoji);
    bool ok = true;
    // A second animal exists only when its factor is above zero; it is the same animal at another
    // place and scale.
    if (a.secondFactor > 0) ok = drawAnimal(c, artist, a, a.secondX, a.secondY, a.secondFactor) && ok;
    ok = drawAnimal(c, artist, a, a.stageX, a.stageY, a.stageScale) && ok;
    return ok ? c.png() : std::string();
}

// Collects closures that do their painting and writing only when run. They capture this, so the
// generator and the objects it refers to must outlive them.
std::vector<PictureGenerator::Job> PictureGenerator::jobs() const {
    std::vector<Job> v;
    // Per animal: picture, preview and thumbnail come from one drawing.
    for (const auto& animal : AnimalTable::all()) {
        const int n = animal.number;
        v.push_back([this, n]() -> std::string {
            const std::string png = originalPicture(n);
            if (png.empty()) return "cannot draw the picture of animal " + std::to_string(n);
            bool ok = m_pack.write("Original_Image_" + std::to_string(n) + ".png", png);
            cairo_surface_t* pic = nullptr;
            {
                // A read position in the PNG bytes. Cairo fetches the data in several calls, and a
                // callback without captures can keep its place only through the closure pointer.
                struct Reader {
                    const std::string* s;
                    size_t at;
                } reader{&png, 0};
                pic = cairo_image_surface_create_from_png_stream(
                    [](void* closure, unsigned char* data, unsigned int length) {
                        auto* r = static_cast<Reader*>(closure);
                        // Reading exactly to the end is allowed: with 100 bytes and the position
                        // at 90, a request for 10 succeeds and one for 11 fails.
                        if (r->at + length > r->s->size()) return CAIRO_STATUS_READ_ERROR;
                        std::copy_n(r->s->data() + r->at, length, data);
                        r->at += length;
                        return CAIRO_STATUS_SUCCESS;
                    },
                    &reader);
            }
            {
                Canvas preview(340, 270);
                preview.fillRoundedRect(0, 0, 340, 270, 18, rgb(0xffffff), rgb(0xffffff), 0);
                preview.roundedRect(8, 8, 324, 254, 12);
                // The clip must follow the white card, or the 8-unit frame around the picture
                // would be cut away.
                cairo_clip(preview.cr());
                preview.drawSurface(pic, 8, 8, 324, 254);
                ok = m_pack.write("Preview_Image_" + std::to_string(n) + ".png", preview.png()) && ok;
            }
            {
                Canvas thumb(190, 160);
                // The shadow lies 4 units below the card, which is why the canvas is 160 high and
                // the card 156.
                thumb.fillRoundedRect(0, 4, 190, 156, 20, rgb(0x000000, 0.25), rgb(0, 0), 0);
                thumb.fillRoundedRect(0, 0, 190, 156, 20, rgb(0xffffff), rgb(0xffb300), 5);
                thumb.roundedRect(9, 9, 172, 138, 12);
                cairo_clip(thumb.cr());
                thumb.drawSurface(pic, 9, 9, 172, 138);
                // The write stands before && ok, so it is still attempted after an earlier one
                // failed.
                ok = m_pack.write("Level_" + std::to_string(n) + ".png", thumb.png()) && ok;
            }
            cairo_surface_destroy(pic);
            return ok ? std::string() : "cannot write the pictures of animal " + std::to_string(n);
        });
    }
    // Scenery layers and their frame loops.
    for (int family = 1; family <= 7; ++family) {
        for (const auto& layer : SceneryPainter::layers(family)) {
            v.push_back([this, family, layer]() -> std::string {
                SceneryPainter scenery(m_emoji);
                auto save = [&](const std::string& name, int frame) {
                    cairo_surface_t* s = scenery.paint(family, layer.file, frame);
                    const std::string bytes = pngBytes(s);
                    cairo_surface_destroy(s);
                    return m_pack.write(name, bytes);
                };
                // The layer's own file shows frame 1, the same as the first image of its loop.
                bool ok = save(layer.file, 1);
                if (!layer.framePattern.empty()) {
                    for (int f = 1; f <= SceneryPainter::kFrames; ++f) {
                        char name[128];
                        // The pattern must hold exactly one integer conversion, for the frame
                        // number.
                        std::snprintf(name, sizeof name, layer.framePattern.c_str(), f);
                        ok = save(name, f) && ok;
                    }
                }
                return ok ? std::string() : "cannot write scenery " + layer.file;
            });
        }
    }
    // Interface pictures.
    // The painter's items refer to it, so every job keeps it alive.
    auto ui = std::make_shared<UiPainter>(m_emoji, m_texts);
    for (auto& item : ui->items()) {
        v.push_back([this, ui, item]() -> std::string {
            const std::string bytes = item.paint();
            return m_pack.write(item.name, bytes) ? std::string() : "cannot write " + item.name;
        });
    }
    return v;
}

} // namespace assetgen
