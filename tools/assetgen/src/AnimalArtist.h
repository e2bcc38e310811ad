// AnimalArtist: draws an animal from its emoji recipe, whole or split into the parts that its
// skeleton moves (body and head).
#pragma once

#include "AnimalTable.h"
#include "EmojiLibrary.h"

#include <cairo.h>

namespace assetgen {

class AnimalArtist {
public:
    explicit AnimalArtist(const EmojiLibrary& emoji) : m_emoji(emoji) {}

    /// Square surfaces of side size (caller owns them); nullptr when the artwork is missing.
    [[nodiscard]] cairo_surface_t* whole(const AnimalInfo& a, int size) const;
    [[nodiscard]] cairo_surface_t* body(const AnimalInfo& a, int size) const;
    [[nodiscard]] cairo_surface_t* head(const AnimalInfo& a, int size) const;

private:
    [[nodiscard]] cairo_surface_t* recolouredBody(const AnimalInfo& a, int size) const;

    const EmojiLibrary& m_emoji;
};

/// The opaque bounding box of a surface: x, y, width, height (0 size when fully transparent).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};
PixelBox opaqueBox(cairo_surface_t* surface);

} // namespace assetgen
