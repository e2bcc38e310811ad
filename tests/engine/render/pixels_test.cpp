// Pixel tests on the headless context: the piece cut through a mask, nine-slice corners, the scissor,
// flips, batching.
#include "gl_fixture.h"

#include "engine/render_texture.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

#include <cmath>
#include <cstdlib>

using namespace engine;
using testing_support::makeImage;
using testing_support::pixelAt;

namespace {

class RenderPixels : public testing_support::GLTest {
protected:
    testing_support::AssetDir m_assets;
};

int maxChannelDiff(Color4B a, Color4B b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// An opaque picture with colour everywhere, and a round mask whose edge fades over several pixels.
constexpr int kPicW = 64, kPicH = 48, kMaskW = 32, kMaskH = 30;
Color4B picturePixel(int x, int y) {
    return {uint8_t(x * 4), uint8_t(y * 5), uint8_t(255 - (x + y) * 2), 255};
}
uint8_t maskAlpha(int x, int y) {
    float d = std::hypot(x + 0.5f - kMaskW / 2.f, y + 0.5f - kMaskH / 2.f);
    float a = std::clamp((13.f - d) / 7.f, 0.f, 1.f); // opaque inside 6 px, soft out to 13 px
    return uint8_t(std::lround(a * 255));
}

} // namespace

TEST_F(RenderPixels, MaskCutMatchesCpuReferenceWithinOnePerChannel) {
    m_assets.writePng("picture.png", makeImage(kPicW, kPicH, picturePixel));
    m_assets.writePng("mask.png", makeImage(kMaskW, kMaskH, [](int x, int y) {
                          return Color4B(200, 120, 40, maskAlpha(x, y));
                      }));
    auto picture = Sprite::create("picture.png");
    auto mask = Sprite::create("mask.png");
    ASSERT_EQ(picture->getContentSize(), Size(kPicW, kPicH));

    // The mask's lower-left corner sits over picture pixel (ox, oy), counted from the picture's lower left.
    const int ox = 17, oy = 9;
    picture->setPosition(kPicW / 2.f - ox, kPicH / 2.f - oy);
    mask->setPosition(kMaskW / 2.f, kMaskH / 2.f);
    mask->setBlendFunc({blend::kOne, blend::kOneMinusSrcAlpha});
    mask->getTexture()->setAliasTexParameters();
    picture->setBlendFunc({blend::kDstAlpha, blend::kZero});

    auto rt = RenderTexture::create(kMaskW, kMaskH);
    ASSERT_TRUE(rt);
    rt->begin();
    rt->drawNode(mask.get());
    rt->drawNode(picture.get());
    rt->end();

    // CPU reference, top-down rows of the mask's rectangle: premultiplied picture colour times mask alpha.
    auto reference = [&](int x, int yTop) {
        int yBottom = kMaskH - 1 - yTop;
        Color4B p = picturePixel(x + ox, kPicH - 1 - (yBottom + oy));
        unsigned a = maskAlpha(x, yTop);
        auto mul = [a](unsigned c) { return uint8_t((c * a + 127) / 255); };
        return Color4B(mul(p.r), mul(p.g), mul(p.b), uint8_t(a));
    };

    // The texture is stored upside down: its first row is the bottom of the mask.
    const Image& stored = rt->getTexture()->getImage();
    ASSERT_EQ(stored.width(), kMaskW);
    int worst = 0;
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x)
            worst = std::max(worst, maxChannelDiff(pixelAt(stored, x, kMaskH - 1 - y), reference(x, y)));
    EXPECT_LE(worst, 1);

    // A sprite of that texture, flipped vertically, shows the piece the right way up.
    auto piece = Sprite::createWithTexture(rt->getTexture());
    piece->setFlippedY(true);
    piece->setAnchorPoint({0, 0});
    piece->setPosition(40, 50);
    Image frame = render(*piece);
    worst = 0;
    const int top = kHeight - 50 - kMaskH; // top row of the piece in the frame
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x)
            worst = std::max(worst, maxChannelDiff(pixelAt(frame, 40 + x, top + y), reference(x, y)));
    EXPECT_LE(worst, 1);
    // The soft edge really is soft: some pixels are neither clear nor opaque.
    int partial = 0;
    for (int x = 0; x < kMaskW; ++x)
        partial += maskAlpha(x, kMaskH / 2) > 0 && maskAlpha(x, kMaskH / 2) < 255;
    EXPECT_GE(partial, 6);
}

TEST_F(RenderPixels, FlippedSpritesMirrorTheirPixels) {
    // 4 x 2 pixels, each its own colour.
    auto colour = [](int x, int y) { return Color4B(uint8_t(40 + x * 50), uint8_t(60 + y * 120), 7, 255); };
    m_assets.writePng("tiny.png", makeImage(4, 2, colour));
    struct Case {
        bool fx, fy;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (auto c : cases) {
        auto s = Sprite::create("tiny.png");
        s->getTexture()->setAliasTexParameters();
        s->setAnchorPoint({0, 0});
        s->setPosition(10, 10);
        s->setScale(4);
        s->setFlippedX(c.fx);
        s->setFlippedY(c.fy);
        Image img = render(*s);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                int sx = c.fx ? 3 - x : x, sy = c.fy ? 1 - y : y;
                // Centre of the 4x4 block of pixel (x, y); the sprite's top row is at frame row H-10-8.
                int px = 10 + x * 4 + 2, py = kHeight - 10 - 8 + y * 4 + 2;
                EXPECT_EQ(pixelAt(img, px, py), colour(sx, sy))
                    << "flip " << c.fx << c.fy << " at " << x << "," << y;
            }
    }
}

TEST_F(RenderPixels, NineSliceCornersKeepTheirSize) {
    // 12 x 12: 4-pixel corners in four colours, grey edges, white centre.
    auto colour = [](int x, int y) {
        bool l = x < 4, r = x >= 8, t = y < 4, b = y >= 8;
        if (l && t) return Color4B(255, 0, 0, 255);
        if (r && t) return Color4B(0, 255, 0, 255);
        if (l && b) return Color4B(0, 0, 255, 255);
        if (r && b) return Color4B(255, 255, 0, 255);
        if (l || r || t || b) return Color4B(128, 128, 128, 255);
        return Color4B(255, 255, 255, 255);
    };
    m_assets.writePng("panel.png", makeImage(12, 12, colour));
    auto s9 = Scale9Sprite::create("panel.png", Rect(4, 4, 4, 4));
    s9->getTexture()->setAliasTexParameters();
    s9->setPreferredSize({60, 40});
    s9->setAnchorPoint({0, 0});
    s9->setPosition(20, 30);
    EXPECT_EQ(s9->getContentSize(), Size(60, 40));
    Image img = render(*s9);
    const int left = 20, right = 20 + 60 - 1, top = kHeight - 30 - 40, bottom = kHeight - 30 - 1;
    EXPECT_EQ(pixelAt(img, left, top), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(img, left + 3, top + 3), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(img, left + 4, top + 3), Color4B(128, 128, 128, 255));
    EXPECT_EQ(pixelAt(img, left + 3, top + 4), Color4B(128, 128, 128, 255));
    EXPECT_EQ(pixelAt(img, right, top), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixelAt(img, right - 3, top + 3), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixelAt(img, right - 4, top), Color4B(128, 128, 128, 255));
    EXPECT_EQ(pixelAt(img, left + 3, bottom - 3), Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixelAt(img, left + 3, bottom - 4), Color4B(128, 128, 128, 255));
    EXPECT_EQ(pixelAt(img, right - 3, bottom - 3), Color4B(255, 255, 0, 255));
    EXPECT_EQ(pixelAt(img, left + 30, top + 20), Color4B(255, 255, 255, 255));
    EXPECT_EQ(pixelAt(img, left - 1, top), Color4B(0, 0, 0, 0));
    EXPECT_EQ(pixelAt(img, right + 1, bottom), Color4B(0, 0, 0, 0));
}

namespace {
// A node that clips its children the way a scroll view does: scissor on before them, off after.
class ClipNode : public Node {
public:
    static RefPtr<ClipNode> create(Rect r) {
        RefPtr<ClipNode> n(new ClipNode());
        n->m_clip = r;
        return n;
    }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        renderer.enableScissor(m_clip);
        Node::visit(renderer, parentToWorld);
        renderer.disableScissor();
    }
    Rect m_clip;
};
} // namespace

TEST_F(RenderPixels, ScissorClipsInDesignUnits) {
    m_assets.writePng("white.png", makeImage(8, 8, [](int, int) { return Color4B(255, 255, 255, 255); }));
    // The design area is 1024 x 768 on a 256 x 192 frame: a factor of 4.
    auto root = Node::create();
    auto clip = ClipNode::create(Rect(100, 200, 400, 120));
    auto big = Sprite::create("white.png");
    big->setAnchorPoint({0, 0});
    big->setScale(1024 / 8.f, 768 / 8.f);
    clip->addChild(big);
    root->addChild(clip);
    auto after = Sprite::create("white.png"); // drawn after the clip: not clipped
    after->setAnchorPoint({0, 0});
    after->setPosition(1000, 0);
    root->addChild(after);
    Image img = render(*root, {0, 0, 0, 0}, {1024, 768});
    // Pixels: x 25..124, y (bottom-up) 50..79, i.e. rows 192-80=112 .. 141 from the top.
    EXPECT_EQ(pixelAt(img, 25, 112).a, 255);
    EXPECT_EQ(pixelAt(img, 124, 141).a, 255);
    EXPECT_EQ(pixelAt(img, 24, 120).a, 0);
    EXPECT_EQ(pixelAt(img, 125, 120).a, 0);
    EXPECT_EQ(pixelAt(img, 60, 111).a, 0);
    EXPECT_EQ(pixelAt(img, 60, 142).a, 0);
    EXPECT_EQ(pixelAt(img, 251, 191).a, 255);
    EXPECT_FALSE(renderer().isScissorEnabled());
}

TEST_F(RenderPixels, ConsecutiveSpritesOfOneTextureShareADrawCall) {
    m_assets.writePng("a.png", makeImage(4, 4, [](int, int) { return Color4B(255, 0, 0, 255); }));
    m_assets.writePng("b.png", makeImage(4, 4, [](int, int) { return Color4B(0, 255, 0, 255); }));
    auto root = Node::create();
    const char* files[] = {"a.png", "a.png", "a.png", "b.png", "b.png", "a.png"};
    int i = 0;
    for (const char* f : files) {
        auto s = Sprite::create(f);
        s->setPosition(10.f + 8 * i++, 10);
        root->addChild(s);
    }
    renderer().resetStats();
    render(*root);
    EXPECT_EQ(renderer().getDrawCalls(), 3u);
    EXPECT_EQ(TextureCache::getInstance()->size(), 2u);
}

TEST_F(RenderPixels, OpacityAndTintArePremultiplied) {
    // White with one clear texel, so that every sprite blends. Side by side in one draw call: plain
    // white (drawn without the colour) beside tinted ones, which must keep their tint in that batch.
    m_assets.writePng("w.png", makeImage(4, 4, [](int x, int y) {
                          return x == 3 && y == 3 ? Color4B(0, 0, 0, 0) : Color4B(255, 255, 255, 255);
                      }));
    struct Case {
        Color3B colour;
        uint8_t opacity;
        Color4B expected; // over opaque blue
    };
    const Case cases[] = {
        {{255, 255, 255}, 255, {255, 255, 255, 255}},
        {{255, 0, 0}, 128, {128, 0, 127, 255}},
        {{255, 0, 0}, 255, {255, 0, 0, 255}},
        {{255, 255, 255}, 128, {128, 128, 255, 255}},
    };
    auto root = Node::create();
    for (const Case& c : cases) {
        auto s = Sprite::create("w.png");
        s->setAnchorPoint({0, 0});
        s->setPosition(8.f * float(&c - cases), 0);
        s->setColor(c.colour);
        s->setOpacity(c.opacity);
        root->addChild(s);
    }
    renderer().resetStats();
    Image img = render(*root, {0, 0, 1, 1});
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const Color4B p = pixelAt(img, 8 * int(&c - cases) + 1, kHeight - 2);
        EXPECT_NEAR(p.r, c.expected.r, 1);
        EXPECT_NEAR(p.g, c.expected.g, 1);
        EXPECT_NEAR(p.b, c.expected.b, 1);
        EXPECT_EQ(p.a, 255);
    }
}

TEST_F(RenderPixels, ARenderTextureFirstUsedMidFrameLeavesTheFramesPendingQuadsOnTheFrame) {
    renderer().beginFrame(s_context->framebuffer(), {float(kWidth), float(kHeight)},
                          {float(kWidth), float(kHeight)});
    renderer().clear({0, 0, 0, 0});
    // Batched, not yet drawn, when the render texture starts.
    renderer().drawSolidRect(Rect(0, 0, 16, 16), Color4B(255, 0, 0, 255), AffineTransform::identity());
    auto rt = RenderTexture::create(16, 16);
    ASSERT_TRUE(rt);
    rt->begin();
    rt->end();
    renderer().flush();
    Image frame = s_context->readPixels();
    EXPECT_EQ(pixelAt(frame, 4, kHeight - 4), Color4B(255, 0, 0, 255)) << "the rect belongs to the frame";
    EXPECT_EQ(pixelAt(rt->getTexture()->getImage(), 4, 4).a, 0) << "nothing leaked into the render texture";
}

TEST_F(RenderPixels, ANewRenderTextureTakesTheTextureOfAGoneOneOfItsSizeCleared) {
    unsigned name = 0;
    {
        auto gone = RenderTexture::create(24, 20);
        ASSERT_TRUE(gone);
        gone->beginWithClear(1, 0, 0, 1);
        gone->end();
        name = gone->getTexture()->getGLName();
        ASSERT_EQ(pixelAt(gone->getTexture()->getImage(), 3, 3), Color4B(255, 0, 0, 255));
    } // its node and texture go here
    auto otherSize = RenderTexture::create(20, 24);
    otherSize->begin();
    otherSize->end();
    EXPECT_NE(otherSize->getTexture()->getGLName(), name);

    auto same = RenderTexture::create(24, 20);
    same->begin();
    same->end();
    EXPECT_EQ(same->getTexture()->getGLName(), name) << "kept for it, not made anew";
    const Image img = same->getTexture()->getImage();
    int shown = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            shown += pixelAt(img, x, y).a != 0;
    EXPECT_EQ(shown, 0) << "nothing of the red one stays";
}
