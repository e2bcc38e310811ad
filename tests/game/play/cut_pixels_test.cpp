// The cut on a real GL context: the pieces at their places, drawn together, give back the picture.
#include "coverage_check.h"
#include "gl_fixture.h"
#include "play_fixture.h"

#include "screen/CCTransitionRoundFade.h"

#include "engine/director.h"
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
    void expectSeamless(int rows, int columns, bool byButton);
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

// Pixels of cell (row, column)'s piece whose alpha is not its mask's.
long long offMask(RND* r, int rows, int columns, int row, int column) {
    const Image& cut = r->getPiece(row, column)->getTexture()->getImage();
    auto mask = Texture2D::createWithFile(RND::MaskFileName(rows, columns, row, column));
    if (cut.empty() || !mask) return -1;
    const Image& m = mask->getImage();
    if (cut.width() != m.width() || cut.height() != m.height()) return -1;
    // The render texture is stored upside down: its row y is the mask's row h - 1 - y.
    long long wrong = 0;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            const int ma = m.pixels()[(size_t(y) * m.width() + x) * 4 + 3];
            const int ca = cut.pixels()[(size_t(m.height() - 1 - y) * m.width() + x) * 4 + 3];
            if (std::abs(ma - ca) > 3) ++wrong;
        }
    return wrong;
}

// What the cut states of a piece's texels (so that its margins and blending are left out) is what its
// pixels say: a wrong claim would leave holes or hide what lies beneath. A loose piece states what its
// pixels give; one cut again after a join (in `group`) with its neighbours' masks over it states less,
// but nothing false.
void expectHonestCoverage(RND* r, int rows, int columns, const Node* group = nullptr) {
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            SCOPED_TRACE(testing::Message() << "piece " << row << "," << column);
            const Texture2D* t = r->getPiece(row, column)->getTexture();
            const TextureCoverage stated = t->getCoverage();
            ASSERT_TRUE(stated.known);
            EXPECT_EQ(testing_support::falseCoverageClaim(stated, t->getImage()), "");
            if (group && r->getPiece(row, column)->getParent() == group) continue;
            const TextureCoverage found = TextureCoverage::analyse(t->getImage());
            EXPECT_EQ(stated.visible, found.visible);
            EXPECT_EQ(stated.opaqueCore, found.opaqueCore);
            EXPECT_EQ(stated.hollow, found.hollow);
        }
}

TEST_P(CutPixels, APieceIsTransparentOutsideItsMask) {
    const auto [rows, columns] = GetParam();
    RND* r = start(1, rows, columns);
    EXPECT_EQ(offMask(r, rows, columns, 1, 1), 0) << "the piece keeps the mask's alpha";
    EXPECT_FALSE(r->getPiece(1, 1)->getTexture()->getCoverage().opaqueCore.empty()) << "known, opaque inside";
    expectHonestCoverage(r, rows, columns);
}

// A join cuts the pieces of the group again, and only those: a loose piece keeps its mask's soft outline,
// and so does the piece drawn on top in the group.
TEST_P(CutPixels, AJoinLeavesLoosePiecesTheirSmoothOutline) {
    const auto [rows, columns] = GetParam();
    RND* r = start(13, rows, columns);
    runUntil(Director::getInstance()->getTotalTime() + 3.1);
    const int k = layerOf(r, 1, 1), j = layerOf(r, 1, 2);
    const Vec2 delta = r->getPieceLayer(j)->getPosition() - r->getPieceLayer(k)->getPosition() + Vec2(3, -2);
    const auto move = planDrag(r, k, delta);
    ASSERT_TRUE(move.has_value());
    ASSERT_EQ(move->second, delta) << "the whole way fits the band";
    drag(move->first, move->first + move->second, 8);
    ASSERT_EQ(layerOf(r, 1, 1), layerOf(r, 1, 2)) << "the two joined";
    Layer* group = r->getPieceLayer(j);
    ASSERT_EQ(group->getChildren().back(), r->getPiece(1, 1)) << "the dropped piece is drawn on top";
    EXPECT_EQ(offMask(r, rows, columns, 1, 1), 0) << "the top piece of the group";
    EXPECT_GT(offMask(r, rows, columns, 1, 2), 0) << "the piece under it is opaque beneath its edge";
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            if (r->getPiece(row, column)->getParent() == group) continue;
            EXPECT_EQ(offMask(r, rows, columns, row, column), 0) << "loose " << row << "," << column;
        }
    expectHonestCoverage(r, rows, columns, group);
    EXPECT_FALSE(r->getPiece(1, 2)->getTexture()->getCoverage().opaqueCore.empty())
        << "the piece cut again is still opaque inside";
}

// Joined pieces look like the picture: no light line where two soft mask edges meet. Solved by drags, the
// whole picture is compared, after its glide home and before the stage covers it, with the picture drawn
// whole at its place, in the running scene.
TEST_P(CutPixels, TheAssembledPiecesShowThePictureWithoutSeams) {
    const auto [rows, columns] = GetParam();
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "solved by the button" : "solved by drags");
        expectSeamless(rows, columns, byButton);
    }
}

void CutPixels::expectSeamless(int rows, int columns, bool byButton) {
    RND* r = start(13, rows, columns);
    runUntil(Director::getInstance()->getTotalTime() + 3.1); // touch comes on after the scatter
    if (byButton) {
        tap({75, 675});
        // The groups go home one after another, half a second apart, each in half a second.
        runUntil(Director::getInstance()->getTotalTime() + 0.5 * r->getPieceCount() + 0.1);
    } else {
        ASSERT_NO_FATAL_FAILURE(dragUntilSolved(r, [&](const SolvingDrag& m) {
            drag(m.from, m.from + m.by, 8);
            step(4);
        }));
        runUntil(Director::getInstance()->getTotalTime() + 0.6); // the glide home takes 0.5 s
    }
    ASSERT_TRUE(r->isDone());
    ASSERT_EQ(r->getStageLayer(), nullptr) << "measured before the stage covers the pieces";
    Scene& scene = *Director::getInstance()->getRunningScene();
    const Image pieces = render({&scene}, {0, 0, 0, 1}, {float(kW), float(kH)});
    for (int k = 0; k < r->getPieceCount(); ++k)
        r->getPieceLayer(k)->setVisible(false);
    r->getPictureSprite()->setVisible(true);
    const Image picture = render({&scene}, {0, 0, 0, 1}, {float(kW), float(kH)});

    // Inside the picture's rectangle, its outer outline (where the masks fade out along the edges and
    // round the corners) left aside.
    const Rect box = r->getPictureSprite()->getBoundingBox();
    constexpr int kOutline = 2, kCorner = 10;
    const int x0 = int(box.getMinX()) + kOutline, x1 = int(box.getMaxX()) - kOutline;
    const int y0 = int(box.getMinY()) + kOutline, y1 = int(box.getMaxY()) - kOutline;
    long long total = 0, close = 0;
    int worstSeen = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if ((x < x0 + kCorner || x >= x1 - kCorner) && (y < y0 + kCorner || y >= y1 - kCorner)) continue;
            const size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(pieces.pixels()[i + c]) - int(picture.pixels()[i + c])));
            worstSeen = std::max(worstSeen, worst);
            ++total;
            close += worst <= 2;
        }
    const double share = double(close) / double(total);
    std::printf("%dx%d assembled by %s: %.3f%% of %lld pixels within 2 levels of the picture, worst %d\n",
                rows, columns, byButton ? "the button" : "drags", share * 100, total, worstSeen);
    EXPECT_GE(share, 0.999);
    if (const char* dir = std::getenv("JIGSAW_SHOT_DIR")) {
        const std::string name = std::string(dir) + "/assembled_" + std::to_string(rows) + "x" +
                                 std::to_string(columns) + (byButton ? "_button" : "_drags");
        ASSERT_TRUE(pieces.savePng(name + "_pieces.png"));
        ASSERT_TRUE(picture.savePng(name + "_picture.png"));
    }
}

// Brought in under the round fade, the scene draws its pieces a few a frame while the old scene still
// shows: half a screen of them in the frame that builds it, a quarter in each hidden frame, the rest
// when it first shows. The pieces come out as those drawn all at once.
TEST_P(CutPixels, UnderTheFadeThePiecesAreDrawnAFewAFrame) {
    const auto [rows, columns] = GetParam();
    RND* whole = start(5, rows, columns);
    std::vector<Image> expected;
    double smallest = 1e18;
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            expected.push_back(whole->getPiece(row, column)->getTexture()->getImage());
            const Size s = whole->getMaskSprite(row, column)->getContentSize();
            smallest = std::min(smallest, double(s.width) * double(s.height));
        }
    // How many of the smallest pieces fit in so many screens' pixels (at least one is drawn).
    auto most = [smallest](double screens) { return std::max(1, int(screens * kW * kH / smallest)); };

    auto scene = RND::scene(); // built now: the old scene's picture is still on the GPU
    auto* r = dynamic_cast<RND*>(scene->getMainLayer());
    ASSERT_NE(r, nullptr);
    const int pieces = rows * columns;
    EXPECT_GE(r->getUncutPieceCount(), pieces - most(0.5)) << "the build frame";
    EXPECT_LT(r->getUncutPieceCount(), pieces) << "its pictures were there: it began";
    Director::getInstance()->replaceScene(CCTransitionRoundFade::create(0.5f, scene));
    int frames = 0;
    do {
        const int before = r->getUncutPieceCount();
        step();
        ++frames;
        EXPECT_LE(before - r->getUncutPieceCount(), most(0.25)) << "hidden frame " << frames;
    } while (!scene->isVisible() && frames < 60);
    EXPECT_GT(frames, 5);
    ASSERT_TRUE(scene->isVisible()) << "the fade swapped the scenes";
    step(); // the first frame it shows
    EXPECT_EQ(r->getUncutPieceCount(), 0);
    size_t k = 0;
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column, ++k)
            EXPECT_TRUE(r->getPiece(row, column)->getTexture()->getImage().pixels() == expected[k].pixels())
                << "piece " << row << "," << column;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CutPixels, ::testing::Values(std::pair{2, 2}, std::pair{3, 3}, std::pair{2, 3}, std::pair{3, 2}),
    [](const auto& info) {
        return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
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
