// PngEncoder: PNG file bytes of a cairo image surface, the same pixels and colour type cairo's own
// writer gives (straight alpha, RGB when every pixel is opaque), compressed by libdeflate without row
// filters: about a quarter of cairo's time for this pack's pictures, and smaller files.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

class PngEncoder {
public:
    /// The PNG file of an image surface (no time stamp: equal pixels give equal bytes). Formats other
    /// than ARGB32 and RGB24 go through cairo's writer. Empty when the surface cannot be encoded.
    [[nodiscard]] static std::string encode(cairo_surface_t* surface);
};

} // namespace assetgen
