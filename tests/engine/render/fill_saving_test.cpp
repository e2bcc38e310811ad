// Leaving out pixels that cannot show changes no pixel: every case is drawn with fill saving on and off
// and the frames must be identical, while the saving really leaves the clear, blending or clear texels out.
#include "coverage_check.h"
#include "gl_fixture.h"

#include "engine/sprite.h"
#include "engine/texture_coverage.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace engine;
using testing_support::falseCoverageClaim;
using testing_support::makeImage;

namespace {

using Op = Renderer::RecordedOp;

// A soft-edged blob inside a transparent margin, with colour that changes every texel.
Color4B blob(int x, int y, int w, int h) {
    const float d = std::hypot((x + 0.5f) / w - 0.5f, (y + 0.5f) / h - 0.5f);
    const auto a = uint8_t(std::clamp((0.3f - d) * 2000.f, 0.f, 255.f));
    return {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y), a};
}
// A frame: opaque-ish border with a soft inner edge around a clear centre.
Color4B frame(int x, int y, int w, int h) {
    const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
    const auto a = uint8_t(std::clamp((14 - edge) * 60, 0, 255));
    return {uint8_t(x * 3), uint8_t(y * 3), 90, a};
}
Color4B solid(int x, int y) {
    return {uint8_t(x * 2), uint8_t(y * 2), 200, 255};
}

class FillSaving : public testing_support::GLTest {
protected:
    void TearDown() override {
        renderer().setFillSaving(true);
        GLTest::TearDown();
    }
    // Draws `root` with and without saving; returns the filled pixels of each.
    std::pair<double, double> compare(Node& root, Color4F clear = {0.1f, 0.2f, 0.3f, 1}) {
        std::vector<Op> with, without;
        renderer().setFillSaving(false);
        renderer().setRecorder(&without);
        const Image reference = render(root, clear);
        renderer().setFillSaving(true);
        renderer().setRecorder(&with);
        const Image saved = render(root, clear);
        renderer().setRecorder(nullptr);
        size_t differ = 0;
        for (size_t i = 0; i < saved.pixels().size(); i += 4)
            if (std::memcmp(&saved.pixels()[i], &reference.pixels()[i], 4) != 0) ++differ;
        EXPECT_EQ(differ, 0u) << "pixels that changed";
        return {Renderer::filledPixels(with), Renderer::filledPixels(without)};
    }
    // Draws `root` once with saving on; returns the pixels its blended draws fill.
    double blendedPixels(Node& root) {
        std::vector<Op> ops;
        renderer().setRecorder(&ops);
        render(root);
        renderer().setRecorder(nullptr);
        std::vector<Op> blended;
        for (Op& op : ops)
            if (op.kind == Op::Kind::Target ||
                (op.kind == Op::Kind::Draw && !(op.blend == BlendFunc::kDisable)))
                blended.push_back(op);
        return Renderer::filledPixels(blended);
    }
    RefPtr<Texture2D> texture(int w, int h, Color4B (*f)(int, int, int, int)) {
        return Texture2D::createWithImage(makeImage(w, h, [&](int x, int y) { return f(x, y, w, h); }));
    }
};

} // namespace

TEST(TextureCoverage, FindsTheVisibleBoxItsRingAndAClearCentre) {
    const Image b = makeImage(64, 40, [](int x, int y) { return blob(x, y, 64, 40); });
    const TextureCoverage cb = TextureCoverage::analyse(b);
    EXPECT_TRUE(cb.known);
    EXPECT_FALSE(cb.opaque);
    EXPECT_GT(cb.visible.x0, 0);
    EXPECT_LT(cb.visible.x1, 64);
    EXPECT_TRUE(cb.hollow.empty());

    const Image f = makeImage(120, 90, [](int x, int y) { return frame(x, y, 120, 90); });
    const TextureCoverage cf = TextureCoverage::analyse(f);
    EXPECT_EQ(cf.visible, (TexelRect{0, 0, 120, 90}));
    // Border alpha reaches zero at 14 texels in; one more texel of margin.
    EXPECT_EQ(cf.hollow, (TexelRect{15, 15, 105, 75}));

    EXPECT_TRUE(TextureCoverage::analyse(makeImage(8, 8, solid)).opaque);
    const TextureCoverage clear = TextureCoverage::analyse(Image(16, 16));
    EXPECT_TRUE(clear.visible.empty());
}

TEST(TextureCoverage, FindsTheLargestOpaqueBlockWhereTheCentreIsClear) {
    // Scenery: a ground band with a soft, wavy top edge under clear sky; and a picture with a small
    // clear hole at its centre (too small to be worth leaving out, but no core grows from there).
    const Image ground = makeImage(200, 120, [](int x, int y) {
        const int top = 60 + (x % 20 < 10 ? 0 : 6);
        return Color4B{90, 160, 60, uint8_t(y < top ? 0 : y < top + 4 ? 100 : 255)};
    });
    // Rows from 70 on are opaque at every x: cells of 4 from 72, stepped in by one texel.
    EXPECT_EQ(TextureCoverage::analyse(ground).opaqueCore, (TexelRect{1, 73, 199, 119}));
    const Image holed = makeImage(200, 160, [](int x, int y) {
        return Color4B{200, 40, 40, uint8_t(x >= 90 && x < 110 && y >= 62 && y < 82 ? 0 : 255)};
    });
    const TextureCoverage c = TextureCoverage::analyse(holed);
    EXPECT_TRUE(c.hollow.empty());
    // Below the hole, from the first whole cell of 4 rows, stepped in by one.
    EXPECT_EQ(c.opaqueCore, (TexelRect{1, 85, 199, 159}));
}

// A jigsaw piece 260 x 240: a body with blanks bitten into its left and top and a tab on its right, its
// outline one texel soft.
uint8_t pieceAlpha(int x, int y) {
    auto inside = [](int px, int py) {
        auto in = [&](int cx, int cy, int r) {
            return (px - cx) * (px - cx) + (py - cy) * (py - cy) < r * r;
        };
        const bool body = px >= 40 && px < 200 && py >= 40 && py < 200;
        return (body && !in(40, 120, 40) && !in(120, 40, 40)) || in(214, 120, 30);
    };
    if (!inside(x, y)) return 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!inside(x + dx, y + dy)) return 110;
    return 255;
}
// A frame 200 x 160: opaque 40 texels deep between soft edges, clear inside.
uint8_t frameAlpha(int x, int y) {
    const int edge = std::min({x, y, 199 - x, 159 - y});
    return edge < 4 ? 120 : edge < 44 ? 255 : edge < 48 ? 120 : 0;
}

TEST(TextureCoverage, FindsOpaqueBlocksBesideTheCoreThatHideMostOfWhatIsOpaque) {
    struct Case {
        const char* name;
        int w, h;
        uint8_t (*alpha)(int, int);
        double hiddenShare; // of the opaque texels, at least this many inside a stated rectangle
    };
    for (const Case& c :
         {Case{"piece", 260, 240, pieceAlpha, 0.8}, Case{"frame", 200, 160, frameAlpha, 0.85}}) {
        SCOPED_TRACE(c.name);
        const Image image = makeImage(c.w, c.h, [&](int x, int y) {
            return Color4B{uint8_t(x), uint8_t(y), 90, c.alpha(x, y)};
        });
        const TextureCoverage cov = TextureCoverage::analyse(image);
        EXPECT_EQ(falseCoverageClaim(cov, image), "");
        long long opaque = 0, hidden = 0, byCore = 0;
        auto inRect = [](const TexelRect& r, int x, int y) {
            return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (c.alpha(x, y) != 255) continue;
                ++opaque;
                byCore += inRect(cov.opaqueCore, x, y);
                hidden += inRect(cov.opaqueCore, x, y) ||
                          std::any_of(cov.opaqueBlocks.begin(), cov.opaqueBlocks.end(),
                                      [&](const TexelRect& b) { return inRect(b, x, y); });
            }
        EXPECT_GE(double(hidden) / double(opaque), c.hiddenShare) << hidden << " of " << opaque;
        EXPECT_LT(double(byCore) / double(opaque), 0.7) << "the core alone";
        EXPECT_LE(cov.opaqueBlocks.size(), 6u);

        // Turned over, as a render target holds it: the claims turn with it.
        const Image upsideDown = makeImage(c.w, c.h, [&](int x, int y) {
            return Color4B{uint8_t(x), uint8_t(y), 90, c.alpha(x, c.h - 1 - y)};
        });
        EXPECT_EQ(falseCoverageClaim(cov.flippedVertically(c.h), upsideDown), "");
        EXPECT_TRUE(cov.withoutOpacity().opaqueBlocks.empty());
    }
}

TEST(TextureCoverage, AddingAnotherTextureOverItKeepsEveryClaimTrue) {
    // A piece with a neighbour's piece added over it, as a join cuts it again: at whole and fractional
    // offsets, reaching past either edge.
    const Image piece = makeImage(260, 240, [](int x, int y) { return Color4B{9, 9, 9, pieceAlpha(x, y)}; });
    const TextureCoverage cov = TextureCoverage::analyse(piece);
    struct Offset {
        float dx, dy;
    };
    for (const auto [dx, dy] : {Offset{-150.f, 0.f}, {-170.4f, 30.6f}, {150.f, -20.f}, {60.5f, 180.25f}}) {
        SCOPED_TRACE(testing::Message() << "added at " << dx << ", " << dy);
        // The nearest texel of the other at each texel's centre, either way of the half.
        for (const float round : {0.f, 0.999f}) {
            const float ax = dx, ay = dy; // a lambda may not capture a structured binding before C++20's fix
            const Image sum = makeImage(260, 240, [&](int x, int y) {
                const int ox = int(std::floor(float(x) - ax + round)),
                          oy = int(std::floor(float(y) - ay + round));
                const int added = ox >= 0 && ox < 260 && oy >= 0 && oy < 240 ? pieceAlpha(ox, oy) : 0;
                return Color4B{9, 9, 9, uint8_t(std::min(255, pieceAlpha(x, y) + added))};
            });
            const TextureCoverage added = cov.withAdded(cov, dx, dy, 260, 240);
            EXPECT_EQ(falseCoverageClaim(added, sum), "");
            EXPECT_EQ(added.opaqueCore, cov.opaqueCore);
        }
    }
}

TEST_F(FillSaving, AnOpaqueFullScreenPictureNeedsNoClearAndNoBlending) {
    auto bg = Sprite::createWithTexture(Texture2D::createWithImage(makeImage(128, 96, solid)).get());
    bg->setAnchorPoint({0, 0});
    bg->setScale(2.f);
    const auto [with, without] = compare(*bg);
    EXPECT_DOUBLE_EQ(with, double(kWidth) * kHeight);
    EXPECT_DOUBLE_EQ(without, 2.0 * kWidth * kHeight);
}

TEST_F(FillSaving, ClearMarginsAndCentresAreNotDrawnWhateverTheTransform) {
    auto blobs = texture(64, 40, blob);
    auto frames = texture(120, 90, frame);
    // Scaled, rotated, flipped, tinted, half transparent, on a sub-rectangle: each case against the
    // reference, and each must save (turned ones by scissor, their quads kept as they are).
    struct Case {
        Texture2D* texture;
        float scaleX, scaleY, rotation;
        bool flipX, flipY;
        uint8_t opacity;
        Rect rect;
    };
    const Case cases[] = {
        {blobs.get(), 1, 1, 0, false, false, 255, {}},
        {blobs.get(), 1.37f, 0.81f, 0, true, false, 255, {}},
        {blobs.get(), 2.5f, 2.5f, 33, false, true, 180, {}},
        {frames.get(), 1, 1, 0, false, false, 255, {}},
        {frames.get(), 1.9f, 1.6f, 0, true, true, 255, {}},
        {frames.get(), 0.7f, 1.3f, -12, false, false, 128, {}},
        {frames.get(), 1.5f, 1.5f, 5, true, false, 255, {10, 5, 90, 70}},
        {blobs.get(), 2.2f, 1.7f, 71, false, false, 255, {6, 3, 40, 30}}, // a region of a page, turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        auto root = Node::create();
        for (int i = 0; i < 3; ++i) {
            auto s = c.rect.size.width > 0 ? Sprite::createWithTexture(c.texture, c.rect)
                                           : Sprite::createWithTexture(c.texture);
            s->setPosition(60.f + 70.f * i + 0.37f * i, 90.f + 11.3f * i);
            s->setScale(c.scaleX * (1 + 0.1f * i), c.scaleY);
            s->setRotation(c.rotation * float(i));
            s->setFlippedX(c.flipX);
            s->setFlippedY(c.flipY);
            s->setOpacity(c.opacity);
            s->setColor({255, uint8_t(200 + i * 20), 180});
            root->addChild(s);
        }
        const auto [with, without] = compare(*root);
        EXPECT_LT(with, without);
    }
}

// A card: opaque inside, its corners and edges soft.
Color4B card(int x, int y, int w, int h) {
    const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
    return {uint8_t(40 + x), uint8_t(90 + y), 150, uint8_t(std::min(255, 60 + edge * 40))};
}

TEST_F(FillSaving, WhatAnOpaqueCoreCoversIsNotDrawnUnderIt) {
    auto root = Node::create();
    auto back = Sprite::createWithTexture(Texture2D::createWithImage(makeImage(128, 96, solid)).get());
    back->setAnchorPoint({0, 0});
    back->setScale(2.f);
    root->addChild(back);
    auto between = Sprite::createWithTexture(texture(64, 40, blob).get());
    between->setPosition(120, 100);
    between->setScale(1.7f);
    root->addChild(between);
    auto cards = texture(90, 70, card);
    for (int i = 0; i < 2; ++i) {
        auto c = Sprite::createWithTexture(cards.get());
        c->setPosition(110.3f + 40 * i, 95.7f - 10 * i);
        c->setScale(1.3f + 0.4f * i, 1.1f);
        c->setFlippedX(i == 1);
        root->addChild(c);
    }
    auto turned = Sprite::createWithTexture(cards.get()); // turned: hides nothing, drawn whole
    turned->setPosition(60, 60);
    turned->setRotation(20);
    root->addChild(turned);
    const auto [with, without] = compare(*root);
    // At least the first card's core (about 117 x 77 pixels less its rim) is left out beneath it.
    EXPECT_LT(with, without - double(kWidth) * kHeight - 6000);
}

TEST_F(FillSaving, ALargeOpaqueCentreIsDrawnUnblendedWithTheSamePixelsAnywhere) {
    // Big cards with soft rims in clear margins, overlapping, at fractional places and scales, flipped,
    // tinted; one half transparent (it must blend all over) and one under a scissor.
    auto cards = texture(150, 120, [](int x, int y, int w, int h) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y}) - 9;
        return edge < 0 ? Color4B{0, 0, 0, 0} : card(x, y, w, h);
    });
    auto root = Node::create();
    struct Place {
        float x, y, sx, sy;
        bool flip;
        uint8_t opacity;
    };
    for (const Place& p :
         {Place{80.4f, 70.7f, 1.f, 1.f, false, 255}, Place{120.63f, 101.29f, 1.13f, 0.97f, true, 255},
          Place{150.5f, 60.25f, 1.f, 1.21f, false, 128}}) {
        auto c = Sprite::createWithTexture(cards.get());
        c->setPosition(p.x, p.y);
        c->setScale(p.sx, p.sy);
        c->setFlippedX(p.flip);
        c->setOpacity(p.opacity);
        c->setColor({255, 230, 200});
        root->addChild(c);
    }
    const auto [with, without] = compare(*root);
    // The two opaque cards blend only their rims (each about 130 x 100 inside is left unblended).
    EXPECT_LT(blendedPixels(*root), without - double(kWidth) * kHeight - 2 * 110 * 80);
    EXPECT_LT(with, without);
}

TEST_F(FillSaving, BlendFunctionsThatChangeTheTargetUnderClearTexelsDrawEverything) {
    auto s = Sprite::createWithTexture(texture(64, 40, blob).get());
    s->setPosition(100, 80);
    s->setBlendFunc({blend::kDstAlpha, blend::kZero}); // clear texels wipe the target: nothing may be skipped
    const auto [with, without] = compare(*s);
    EXPECT_DOUBLE_EQ(with, without);
}

TEST_F(FillSaving, WhatLiesOffThePixelGridUnderOpaqueCoresIsLeftOutWithTheSamePixels) {
    // A backdrop and a board at fractional places and scales (one turned a little) under two cards:
    // what the cards' cores hide of them is left out by scissor, whatever the roundings.
    auto cards = texture(150, 120, [](int x, int y, int w, int h) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y}) - 9;
        return edge < 0 ? Color4B{0, 0, 0, 0} : card(x, y, w, h);
    });
    auto solids = Texture2D::createWithImage(makeImage(128, 96, solid));
    struct Case {
        float backX, backScale, backRotation, boardX, boardScale;
        double atLeastSaved; // pixels left out, at the least (the turned backdrop needs the clear)
    };
    const Case cases[] = {
        {-0.37f, 2.03f, 0, 128.41f, 1.37f, 100000},
        {-1.5f, 2.11f, 4, 127.83f, 1.41f, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        auto root = Node::create();
        auto back = Sprite::createWithTexture(solids.get());
        back->setAnchorPoint({0, 0});
        back->setPosition(c.backX, -0.71f);
        back->setScale(c.backScale);
        back->setRotation(c.backRotation);
        root->addChild(back);
        auto board = Sprite::createWithTexture(cards.get());
        board->setPosition(c.boardX, 96.29f);
        board->setScale(c.boardScale);
        root->addChild(board);
        for (int i = 0; i < 2; ++i) {
            auto s = Sprite::createWithTexture(cards.get());
            s->setPosition(90.3f + 80.55f * i, 90.6f + 7.1f * i);
            s->setFlippedY(i == 1);
            root->addChild(s);
        }
        const auto [with, without] = compare(*root);
        EXPECT_LT(with, without - c.atLeastSaved) << without - with;
    }
}

TEST_F(FillSaving, APictureFadedOutIsNotDrawnUnlessItsBlendStillChangesTheTarget) {
    auto backdrop = Texture2D::createWithImage(makeImage(128, 96, solid));
    struct Case {
        BlendFunc blend;
        bool leftOut;
    };
    for (const Case& c :
         {Case{BlendFunc::kAlphaPremultiplied, true}, Case{BlendFunc::kAlphaNonPremultiplied, true},
          Case{BlendFunc::kAdditive, true}, Case{{blend::kDstAlpha, blend::kZero}, false}}) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend.src << ", " << c.blend.dst);
        auto root = Node::create();
        auto back = Sprite::createWithTexture(backdrop.get());
        back->setAnchorPoint({0, 0});
        back->setScale(2.f);
        root->addChild(back);
        auto faded = Sprite::createWithTexture(texture(120, 90, frame).get());
        faded->setPosition(100.5f, 90.25f);
        faded->setScale(1.3f);
        faded->setOpacity(0);
        faded->setBlendFunc(c.blend);
        root->addChild(faded);
        const auto [with, without] = compare(*root);
        EXPECT_EQ(with == double(kWidth) * kHeight, c.leftOut) << with;
    }
}

TEST_F(FillSaving, WhatLiesOffTheTargetIsNotSentToGL) {
    // Each sprite (64 x 64) its own texture, so each one drawn is a draw call. Two end exactly at an
    // edge of the target; the last two reach over a pixel centre.
    struct Place {
        float x, y, rotation;
        bool drawn;
    };
    const Place places[] = {{-40.f, 90, 0, false},          {kWidth + 32.f, 90, 0, false},
                            {128, -32, 0, false},           {128, kHeight + 40.f, 0, false},
                            {-48.f, -40, 45, false},        {-31.4f, 90, 0, true},
                            {128, kHeight + 29.4f, 0, true}};
    auto root = Node::create();
    std::vector<RefPtr<Texture2D>> textures;
    for (const Place& p : places) {
        textures.push_back(Texture2D::createWithImage(makeImage(64, 64, solid)));
        auto s = Sprite::createWithTexture(textures.back().get());
        s->setPosition(p.x, p.y);
        s->setRotation(p.rotation);
        root->addChild(s);
    }
    compare(*root);
    renderer().resetStats();
    render(*root);
    EXPECT_EQ(renderer().getDrawCalls(), size_t(std::count_if(std::begin(places), std::end(places),
                                                              [](const Place& p) { return p.drawn; })));
}

TEST_F(FillSaving, AQuarterTurnedPictureIsDrawnInPartsWithTheSamePixels) {
    // A box turned on its side (as the language chooser's is), at fractional places and both ways.
    auto cards = texture(150, 120, [](int x, int y, int w, int h) {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y}) - 9;
        return edge < 0 ? Color4B{0, 0, 0, 0} : card(x, y, w, h);
    });
    for (float rotation : {90.f, -90.f, 270.f}) {
        SCOPED_TRACE(testing::Message() << "turned by " << rotation);
        auto c = Sprite::createWithTexture(cards.get());
        c->setPosition(120.37f, 95.61f);
        c->setScale(1.21f, 1.07f);
        c->setRotation(rotation);
        compare(*c);
        // Drawn whole it blends 128 x 182 pixels; in parts only the rim around the centre (about
        // 96 x 145) of what can show (about 109 x 160).
        EXPECT_LT(blendedPixels(*c), 109.0 * 160 - 96.0 * 145 + 2000);
    }
}

TEST_F(FillSaving, WhatAPictureHidesBesideItsCoreIsNotDrawnUnderIt) {
    // A piece (drawn in parts) and a frame (drawn in strips, blended) over a backdrop and a board, at
    // fractional places and scales, flipped, turned (then drawn whole): their opaque blocks hide what
    // lies beneath them too.
    auto pieces = texture(260, 240, [](int x, int y, int, int) {
        return Color4B{uint8_t(x), uint8_t(y), 120, pieceAlpha(x, y)};
    });
    auto frames = texture(200, 160, [](int x, int y, int, int) {
        const uint8_t a = frameAlpha(x, y);
        return Color4B{uint8_t(a * 3 / 4), uint8_t(a / 2), uint8_t(a / 3), a}; // premultiplied
    });
    auto solids = Texture2D::createWithImage(makeImage(128, 96, solid));
    struct Case {
        float x, y, scale, rotation;
        bool flip;
        double atLeastSaved; // besides the clear (by the upright piece's core alone: 67000, 65000; turned,
                             // with no turned picture hiding anything: 26900)
    };
    for (const Case& c :
         {Case{120.37f, 95.61f, 1.f, 0, false, 90000}, Case{130.5f, 100.25f, 0.9f, 0, true, 82000},
          Case{125.2f, 98.7f, 1.f, 13, false, 32000}, Case{125.2f, 98.7f, 0.9f, -101, true, 31000}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        auto root = Node::create();
        auto back = Sprite::createWithTexture(solids.get());
        back->setAnchorPoint({0, 0});
        back->setScale(2.f);
        root->addChild(back);
        auto board = Sprite::createWithTexture(solids.get());
        board->setPosition(c.x + 0.3f, c.y - 0.45f);
        board->setScale(1.61f, 1.37f);
        root->addChild(board);
        auto piece = Sprite::createWithTexture(pieces.get());
        piece->setPosition(c.x, c.y);
        piece->setScale(c.scale);
        piece->setFlippedY(c.flip);
        piece->setRotation(c.rotation);
        root->addChild(piece);
        auto frame = Sprite::createWithTexture(frames.get());
        frame->setPosition(c.x + 40.3f, c.y + 10.2f);
        frame->setScale(c.scale * 1.2f);
        frame->setFlippedX(c.flip);
        frame->setRotation(c.rotation);
        root->addChild(frame);
        const auto [with, without] = compare(*root);
        EXPECT_LT(with, without - double(kWidth) * kHeight - c.atLeastSaved) << without - with;
    }
}

TEST_F(FillSaving, ARegionOfAPageTurnedHidesWhatItsOwnOpaquePartCovers) {
    // An atlas page of eight cards, the first smallest: the page's own opaque blocks leave it out. A
    // sprite of its region, at a fractional place, upright and turned, over an opaque backdrop: the
    // card's opaque part hides the backdrop beneath it all the same.
    auto page = Texture2D::createWithImage(makeImage(400, 200, [](int x, int y) {
        const int side = x < 100 && y < 100 ? 72 : 84, x0 = x / 100 * 100 + (100 - side) / 2,
                  y0 = y / 100 * 100 + (100 - side) / 2;
        return x >= x0 && x < x0 + side && y >= y0 && y < y0 + side ? card(x - x0, y - y0, side, side)
                                                                    : Color4B{0, 0, 0, 0};
    }));
    auto solids = Texture2D::createWithImage(makeImage(128, 96, solid));
    for (const float rotation : {0.f, 9.f, -97.f}) {
        SCOPED_TRACE(testing::Message() << "turned by " << rotation);
        auto root = Node::create();
        auto back = Sprite::createWithTexture(solids.get());
        back->setAnchorPoint({0, 0});
        back->setScale(2.f);
        root->addChild(back);
        auto region = Sprite::createWithTexture(page.get(), Rect(0, 0, 100, 100));
        region->setPosition(128.4f, 95.3f);
        region->setScale(1.15f, 1.05f);
        region->setRotation(rotation);
        root->addChild(region);
        compare(*root);
        std::vector<Op> ops;
        renderer().setRecorder(&ops);
        render(*root);
        renderer().setRecorder(nullptr);
        std::vector<Op> backdrop;
        for (const Op& op : ops)
            if (op.kind == Op::Kind::Target ||
                (op.kind == Op::Kind::Draw && op.texture == solids->getGLName()))
                backdrop.push_back(op);
        // The card's opaque inside is about 70 x 63 pixels on screen: most of it is hidden.
        EXPECT_LT(Renderer::filledPixels(backdrop), double(kWidth) * kHeight - 2000);
    }
}

// A node that draws its children under a scissor, as a scroll list does.
class Clipped : public Node {
public:
    explicit Clipped(Rect r) : m_rect(r) {}
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        renderer.enableScissor(m_rect);
        Node::visit(renderer, parentToWorld);
        renderer.disableScissor();
    }

private:
    Rect m_rect;
};

TEST_F(FillSaving, WhatAPictureUnderAScissorHidesIsLeftOutOnlyInsideTheScissor) {
    // A popup box, then a list of labelled cards over it under the list's scissor, the last card
    // reaching out of the scissor, at fractional places: each card hides the box only inside the
    // scissor, and a label is cut only where a card after it lies over it.
    auto solids = Texture2D::createWithImage(makeImage(128, 96, solid));
    auto cards = texture(150, 120, card);
    auto root = Node::create();
    auto box = Sprite::createWithTexture(solids.get());
    box->setPosition(128.3f, 96.6f);
    box->setScale(1.7f);
    root->addChild(box);
    auto blobs = texture(64, 40, blob);
    RefPtr<Clipped> list(new Clipped(Rect(40, 30, 176, 126)));
    for (int i = 0; i < 3; ++i) {
        auto c = Sprite::createWithTexture(cards.get());
        c->setPosition(128.25f, 50.5f + 55.f * i);
        c->setScale(0.9f, 0.4f);
        auto label = Sprite::createWithTexture(blobs.get()); // over its card, under the next ones
        label->setPosition(40.3f, 60.7f);
        c->addChild(label);
        list->addChild(c);
    }
    root->addChild(list);
    const auto [with, without] = compare(*root);
    // Each card's core (about 126 x 44 pixels inside its rim) hides the box, the last one's only up to
    // the scissor's top edge: about 10000 pixels (none when nothing under a scissor hides anything).
    EXPECT_LT(with, without - 8000) << without - with;
    renderer().resetStats();
    render(*root);
    // 11: the box in parts around the cards, the cards, the labels each whole or in two.
    EXPECT_LE(renderer().getDrawCalls(), 12u) << "a quad under a scissor is cut only where it lies";
}

TEST_F(FillSaving, TheClearCornersBesideATabAreLeftOutOfTheRim) {
    // A piece: an opaque body with a tab on top and one on the left, in a clear margin.
    auto piece = texture(160, 160, [](int x, int y, int, int) {
        const bool body = x >= 30 && x < 150 && y >= 30 && y < 150;
        const bool tabs =
            (x >= 70 && x < 100 && y >= 4 && y < 30) || (x >= 2 && x < 30 && y >= 75 && y < 105);
        return Color4B{uint8_t(x), uint8_t(y), 120, uint8_t(body || tabs ? 255 : 0)};
    });
    struct Case {
        float x, y, scale;
        bool flipY;
    };
    for (const Case& c : {Case{110.37f, 95.2f, 1.13f, false}, Case{128.6f, 96.45f, 0.93f, true}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        auto s = Sprite::createWithTexture(piece.get());
        s->setPosition(c.x, c.y);
        s->setScale(c.scale);
        s->setFlippedY(c.flipY);
        compare(*s);
        // The rim around the core holds about 8300 texels, most of them in the strips above and left
        // of the body, 149 texels long and 28 deep; only the tabs (30 texels wide, and the cells of 8
        // around them) and the body's edge need to blend there.
        const double s2 = double(c.scale) * c.scale;
        const double rim = blendedPixels(*s);
        EXPECT_LT(rim, s2 * 5800) << rim / s2;
    }
}

TEST_F(FillSaving, PartsOnWholePixelsAreCutOutOfTheirQuadSoTheyShareADrawCall) {
    // The piece of the case above, drawn in parts: on whole pixels (scale 1, flipped or not) each part
    // is cut out of the quad and the rim's parts go in one draw call; off the pixel grid each part keeps
    // its scissor. The pixels are the same either way.
    auto piece = texture(160, 160, [](int x, int y, int, int) {
        const bool body = x >= 30 && x < 150 && y >= 30 && y < 150;
        const bool tabs =
            (x >= 70 && x < 100 && y >= 4 && y < 30) || (x >= 2 && x < 30 && y >= 75 && y < 105);
        return Color4B{uint8_t(x), uint8_t(y), 120, uint8_t(body || tabs ? 255 : 0)};
    });
    struct Case {
        float x, y;
        bool flipX;
        bool onPixels;
    };
    for (const Case& c :
         {Case{110, 95, false, true}, Case{131, 102, true, true}, Case{110.37f, 95.2f, false, false}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        auto s = Sprite::createWithTexture(piece.get());
        s->setPosition(c.x, c.y);
        s->setFlippedX(c.flipX);
        compare(*s);
        std::vector<Op> ops;
        renderer().setRecorder(&ops);
        render(*s);
        renderer().setRecorder(nullptr);
        size_t draws = 0, scissored = 0;
        for (const Op& op : ops)
            if (op.kind == Op::Kind::Draw) ++draws, scissored += op.clipped;
        if (c.onPixels) {
            EXPECT_EQ(scissored, 0u);
            EXPECT_EQ(draws, 2u); // the core unblended, the rim blended
        } else {
            EXPECT_GT(scissored, 2u);
        }
    }
}
