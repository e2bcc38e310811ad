// Fuzzes PNG loading as the engine's pictures take it: the header probe, the decoder with its size
// limits, and the texture made from what decoded. A load either fails and leaves the image as it was, or
// gives exactly width × height RGBA pixels within the limit, of the size the header probe read.
#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>

using namespace engine;

namespace {
// Below the game's limit, so that huge but valid pictures do not make every run slow; the limit's checks
// are the same code.
constexpr size_t kFuzzMaxPixels = size_t(1) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = [] {
        Log::setStderrLevel(LogLevel::Error);
        Image::setMaxPixels(kFuzzMaxPixels);
        return true;
    }();
    (void)setUp;
    auto header = Image::readPngSize(data, size, "fuzz.png");

    Image img(2, 3);
    if (!img.loadPng(data, size, "fuzz.png")) {
        if (img.width() != 2 || img.height() != 3 || img.pixels().size() != 2 * 3 * 4) __builtin_trap();
        return 0;
    }
    const size_t w = size_t(img.width()), h = size_t(img.height());
    if (w == 0 || h == 0 || w * h > kFuzzMaxPixels || img.pixels().size() != w * h * 4) __builtin_trap();
    if (!header || size_t(header->width) != w || size_t(header->height) != h) __builtin_trap();
    img.premultiply();
    img.flipVertically();
    auto texture = Texture2D::createWithImage(std::move(img));
    if (!texture || size_t(texture->getPixelsWide()) != w || size_t(texture->getPixelsHigh()) != h)
        __builtin_trap();
    return 0;
}
