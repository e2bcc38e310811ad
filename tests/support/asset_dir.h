// Pictures made pixel by pixel, and a temporary asset folder on the search path, for tests that write
// their own assets.
#pragma once

#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace testing_support {

/// A picture built pixel by pixel (straight alpha).
inline engine::Image makeImage(int w, int h, const std::function<engine::Color4B(int x, int y)>& f) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = f(x, y);
            uint8_t* p = &img.pixels()[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return img;
}

/// The RGBA of a pixel, (0, 0) at the top left.
inline engine::Color4B pixelAt(const engine::Image& img, int x, int y) {
    const uint8_t* p = &img.pixels()[(size_t(y) * img.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

/// A temporary asset folder on the search path, removed after the test.
class AssetDir {
public:
    AssetDir() {
        m_dir = std::filesystem::temp_directory_path() /
                ("jigsaw-render-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
        std::filesystem::create_directories(m_dir);
        engine::FileUtils::getInstance()->setSearchPaths({m_dir.string() + "/"});
        engine::FileUtils::getInstance()->setWritablePath(m_dir.string() + "/");
    }
    ~AssetDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    void writePng(const std::string& name, const engine::Image& img) const {
        ASSERT_TRUE(img.savePng(path(name)));
    }
    void writeText(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_dir;
    static inline int s_count = 0;
};

inline void AssetDir::writeText(const std::string& name, const std::string& text) const {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace testing_support
