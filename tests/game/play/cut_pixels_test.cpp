// The cut on a real GL context: the pieces at their places, drawn together, give back the picture.
#include "gl_fixture.h"
#include "play_fixture.h"

#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture_coverage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace engine;
using namespace play_test;

namespace {

constexpr int kW = 1024, kH = 768;

class CutPixels : public testing_support::WithGL<PlayTest, kW, kH>,
                  public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    static Image draw(const std::vector<Node*>& nodes) {
        return render(nodes, {0, 0, 0, 1}, {float(kW), float(kH)});
    }
};

TEST_P(CutPixels, PiecesAtTheirPlacesComposeThePicture) {
    const auto [rows, columns] = GetParam();
    RND* r = start(13, rows, columns);
    ASSERT_NE(r, nullptr);
    std::vector<Node*> layers;
    for (int k = 0; k < r->getPieceCount(); ++k)
        layers.push_back(r->getPieceLayer(k));
    const Image pieces = draw(layers);

    auto original = Sprite::create("Original_Image_13.png");
    original->setPosition(578, 387);
    const Image picture = draw({original.get()});

    // Compare inside the picture's rectangle (178, 70)-(978, 704); rows of readPixels start at the top.
    long long total = 0, off = 0, far = 0;
    double sumError = 0;
    for (int y = 768 - 704 + 1; y < 768 - 70 - 1; ++y)
        for (int x = 178 + 1; x < 978 - 1; ++x) {
            const uint8_t* a = &pieces.pixels()[(size_t(y) * kW + x) * 4];
            const uint8_t* b = &picture.pixels()[(size_t(y) * kW + x) * 4];
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            sumError += worst;
            ++total;
            if (worst > 3) ++off;
            if (worst > 96) ++far;
        }
    const double offShare = double(off) / double(total);
    std::printf(
        "%dx%d: %lld of %lld pixels differ by more than 3 (%.3f%%), %lld by more than 96; mean %.3f\n", rows,
        columns, off, total, offShare * 100, far, sumError / double(total));
    // Only the anti-aliased seams between pieces may differ; they are thin lines.
    EXPECT_LT(offShare, 0.02);
    EXPECT_LT(double(far) / double(total), 0.002);
    EXPECT_LT(sumError / double(total), 1.0);

    if (const char* dir = std::getenv("JIGSAW_SHOT_DIR")) {
        const std::string name =
            std::string(dir) + "/cut_" + std::to_string(rows) + "x" + std::to_string(columns);
        ASSERT_TRUE(pieces.savePng(name + "_pieces.png"));
        ASSERT_TRUE(picture.savePng(name + "_picture.png"));
    }
}

TEST_P(CutPixels, APieceIsTransparentOutsideItsMask) {
    const auto [rows, columns] = GetParam();
    RND* r = start(1, rows, columns);
    JigsawSprite* piece = r->getPiece(1, 1);
    const Image& cut = piece->getTexture()->getImage();
    ASSERT_FALSE(cut.empty());
    auto mask = Texture2D::createWithFile(RND::MaskFileName(rows, columns, 1, 1));
    ASSERT_TRUE(mask);
    const Image& m = mask->getImage();
    ASSERT_EQ(cut.width(), m.width());
    ASSERT_EQ(cut.height(), m.height());
    // The render texture is stored upside down: its row y is the mask's row h - 1 - y.
    long long wrong = 0;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            const int ma = m.pixels()[(size_t(y) * m.width() + x) * 4 + 3];
            const int ca = cut.pixels()[(size_t(m.height() - 1 - y) * m.width() + x) * 4 + 3];
            if (std::abs(ma - ca) > 3) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "the piece keeps the mask's alpha";
    // What the cut states of the piece's texels (so that its margins and blending are left out) is
    // what its pixels say: a wrong claim would leave holes or hide what lies beneath.
    const TextureCoverage stated = piece->getTexture()->getCoverage(), found = TextureCoverage::analyse(cut);
    ASSERT_TRUE(stated.known);
    EXPECT_EQ(stated.visible, found.visible);
    EXPECT_EQ(stated.opaqueCore, found.opaqueCore);
    EXPECT_FALSE(stated.opaqueCore.empty());
    EXPECT_EQ(stated.hollow, found.hollow);
}

INSTANTIATE_TEST_SUITE_P(Grids, CutPixels,
                         ::testing::Values(std::pair{2, 2}, std::pair{3, 3}, std::pair{2, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace

// A picture or a mask the cut cannot use (1 x 1, say) still gives a scene, and one line naming the file.
TEST_F(CutPixels, APictureOrMaskTooSmallToCutSaysSo) {
    for (const std::string& file : {std::string("Original_Image_1.png"), RND::MaskFileName(2, 2, 1, 2)}) {
        SCOPED_TRACE(file);
        testing_support::AssetDir override;
        override.writePng(file,
                          testing_support::makeImage(1, 1, [](int, int) { return Color4B(9, 9, 9, 255); }));
        FileUtils::getInstance()->setSearchPaths({override.path(""), JIGSAW_ASSET_DIR});
        TextureCache::getInstance()->removeAllTextures();
        m_log.clear();
        RND* r = start(1, 2, 2);
        ASSERT_NE(r, nullptr);
        int said = 0;
        for (const auto& line : m_log)
            said += line.find(file) != std::string::npos && line.find("too small") != std::string::npos;
        EXPECT_EQ(said, 1);
        engine::Director::reset();
    }
}
