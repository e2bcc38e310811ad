// PNG decoding and encoding with libpng's simplified API, and pixel conversions.
#include "engine/image.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <png.h>

#include <cstring>

namespace engine {

namespace {
// Pictures larger than this are refused rather than allocated (a corrupt header can claim anything).
constexpr int kMaxImageSide = 16384;
} // namespace

Image::Image(int width, int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4, 0) {}

bool Image::loadPng(const uint8_t* data, size_t size, const std::string& name) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!data || size == 0 || !png_image_begin_read_from_memory(&img, data, size)) {
        ENGINE_LOGE("image", "%s: not a readable PNG%s%s", name.c_str(), img.message[0] ? ": " : "",
                    img.message);
        png_image_free(&img);
        return false;
    }
    if (int(img.width) > kMaxImageSide || int(img.height) > kMaxImageSide || img.width == 0 ||
        img.height == 0) {
        ENGINE_LOGE("image", "%s: unsupported PNG size %ux%u", name.c_str(), img.width, img.height);
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        ENGINE_LOGE("image", "%s: corrupt PNG: %s", name.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    m_width = int(img.width);
    m_height = int(img.height);
    m_pixels = std::move(pixels);
    m_premultiplied = false;
    return true;
}

bool Image::loadFromFile(const std::string& name) {
    auto data = FileUtils::getInstance()->getDataFromFile(name);
    if (!data) {
        ENGINE_LOGE("image", "%s: cannot load image", name.c_str());
        return false;
    }
    return loadPng(data->data(), data->size(), name);
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    if (empty()) {
        ENGINE_LOGE("image", "%s: nothing to save", path.c_str());
        return false;
    }
    Image straight = *this;
    straight.unpremultiply();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(m_width);
    img.height = png_uint_32(m_height);
    std::vector<uint8_t> rgb;
    const void* buffer = straight.m_pixels.data();
    if (withAlpha) {
        img.format = PNG_FORMAT_RGBA;
    } else {
        img.format = PNG_FORMAT_RGB;
        rgb.resize(size_t(m_width) * m_height * 3);
        for (size_t i = 0, n = size_t(m_width) * m_height; i < n; ++i)
            std::memcpy(&rgb[i * 3], &straight.m_pixels[i * 4], 3);
        buffer = rgb.data();
    }
    if (!png_image_write_to_file(&img, path.c_str(), 0, buffer, 0, nullptr)) {
        ENGINE_LOGE("image", "%s: cannot write PNG: %s", path.c_str(), img.message);
        return false;
    }
    return true;
}

void Image::premultiply() {
    if (m_premultiplied) return;
    // Every texture passes through here as it loads, so opaque and clear pixels (most of any picture)
    // take a short path; the rest use an exact integer form of (c * a + 127) / 255.
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        const unsigned a = m_pixels[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            m_pixels[i] = m_pixels[i + 1] = m_pixels[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned t = m_pixels[i + c] * a + 128;
            m_pixels[i + c] = uint8_t((t + (t >> 8)) >> 8);
        }
    }
    m_premultiplied = true;
}

void Image::unpremultiply() {
    if (!m_premultiplied) return;
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        unsigned a = m_pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            m_pixels[i + c] = uint8_t(std::min(255u, (m_pixels[i + c] * 255 + a / 2) / a));
    }
    m_premultiplied = false;
}

void Image::flipVertically() {
    const size_t row = size_t(m_width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = &m_pixels[size_t(y) * row];
        uint8_t* b = &m_pixels[size_t(m_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

} // namespace engine
