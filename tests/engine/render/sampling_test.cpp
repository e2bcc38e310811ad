// Where a filtered picture lands texel for pixel on whole pixels, the renderer samples the nearest texel
// (cheaper for a software rasteriser): the frame must be the same as filtering gives, and anything off
// the grid, scaled or turned must stay filtered.
#include "gl_fixture.h"

#include "engine/sprite.h"

#include <cstring>
#include <vector>

using namespace engine;
using testing_support::makeImage;

namespace {

using Op = Renderer::RecordedOp;

// Every texel unlike its neighbours, some translucent: any mixing of neighbours shows.
Color4B noise(int x, int y) {
    // The unsigned products wrap, which is well defined, so a texel depends on its place alone and
    // every run draws the same picture.
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    const auto a = uint8_t(h % 3 == 0 ? 140 : 255);
    // The remainder by a + 1 keeps each channel at or below its alpha, as in premultiplied
    // colours: with alpha 140 it runs from 0 to 140.
    return {uint8_t((h >> 3) % (a + 1)), uint8_t((h >> 11) % (a + 1)), uint8_t((h >> 19) % (a + 1)), a};
}

class Sampling : public testing_support::GLTest {
protected:
    // Turned back on before the base class tears down, so a test that stops between its two
    // renders does not leave it off.
    void TearDown() override {
        renderer().setFillSaving(true);
        GLTest::TearDown();
    }
};

} // namespace

// Draws each case twice, with fill saving off for the reference and then on with a recorder. The
// two frames must agree byte for byte, and the recorded draws tell which sampling was chosen.
TEST_F(Sampling, OnlyPicturesLandingTexelForPixelAreSampledNearestAndTheFrameIsTheSame) {
    struct Case {
        const char* name;
        float x, y, scaleX, scaleY, rotation;
        bool flipX, flipY;
        Rect frame; // of the 37 x 23 texture; empty: all of it
        Color4B colour;
        bool nearest;
    };
    const Color4B white{255, 255, 255, 255};
    // Mirrored about its corner at x 90, the 37 wide picture covers 53 to 90, still on whole
    // pixels. The quarter turn must stay filtered although its position is whole.
    const Case cases[] = {
        {"on whole pixels", 40, 30, 1, 1, 0, false, false, {}, white, true},
        {"flipped both ways", 40, 30, 1, 1, 0, true, true, {}, white, true},
        {"mirrored by its scale", 90, 30, -1, 1, 0, false, false, {}, white, true},
        {"a frame of an atlas", 41, 33, 1, 1, 0, false, false, {5, 7, 23, 13}, white, true},
        {"tinted and translucent", 40, 30, 1, 1, 0, false, false, {}, {200, 120, 60, 200}, true},
        {"half a pixel off", 40.5f, 30, 1, 1, 0, false, false, {}, white, false},
        {"a hair off", 40, 30.01f, 1, 1, 0, false, false, {}, white, false},
        {"scaled", 40, 30, 1.5f, 1, 0, false, false, {}, white, false},
        {"a quarter turn", 40, 30, 1, 1, 90, false, false, {}, white, false},
    };
    auto texture = Texture2D::createWithImage(makeImage(37, 23, noise));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = c.frame.size.width > 0 ? Sprite::createWithTexture(texture.get(), c.frame)
                                             : Sprite::createWithTexture(texture.get());
        // The corner as anchor puts the edges on whole pixels when the position is whole. Anchored
        // at its middle, a picture 37 wide at x 40 would start at 21.5.
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition({c.x, c.y});
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setColor({c.colour.r, c.colour.g, c.colour.b});
        sprite->setOpacity(c.colour.a);
        renderer().setFillSaving(false);
        const Image filtered = render(*sprite, {0.2f, 0.4f, 0.1f, 1});
        std::vector<Op> ops;
        renderer().setFillSaving(true);
        renderer().setRecorder(&ops);
        const Image saved = render(*sprite, {0.2f, 0.4f, 0.1f, 1});
        // `ops` dies at the end of this pass, so the renderer must let go of it first.
        renderer().setRecorder(nullptr);
        // Counts whole pixels, four bytes at a time, so one failure reports how much of the frame
        // changed.
        size_t differ = 0;
        for (size_t i = 0; i < saved.pixels().size(); i += 4)
            differ += std::memcmp(&saved.pixels()[i], &filtered.pixels()[i], 4) != 0;
        EXPECT_EQ(differ, 0u) << "pixels unlike the filtered frame";
        size_t draws = 0;
        // Only draws with the sprite's own texture count; others may sample as they like.
        for (const Op& op : ops)
            if (op.kind == Op::Kind::Draw && op.texture == texture->getGLName()) {
                ++draws;
                EXPECT_EQ(op.nearest, c.nearest);
            }
        // Without a matching draw the loop above would check nothing and still pass.
        EXPECT_GT(draws, 0u);
    }
}
