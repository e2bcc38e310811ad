// Drawing on the headless GL context: region attachments land where their bones put them, with their
// atlas pixels, in one batched draw call; bone debug drawing only when asked for.
#include "gl_fixture.h"

#include "engine/log.h"
#include "engine/skeleton_animation.h"

using namespace engine;
using testing_support::makeImage;
using testing_support::pixelAt;

namespace {

// Each test builds its node from these files, written anew in SetUp, and reads single pixels back
// from the rendered image.
class SkeletonDraw : public testing_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A 64 x 32 page: red on the left half, green on the right.
        m_assets.writePng("parts.png", makeImage(64, 32, [](int x, int) {
                              return x < 32 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
                          }));
        // The two regions split the page at x = 32. Nearest filtering takes each pixel from a
        // single texel, so red and green do not blend where they meet.
        m_assets.writeText("parts.atlas",
                           "parts.png\nsize: 64,32\nfilter: Nearest,Nearest\n"
                           "red\n  xy: 0, 0\n  size: 32, 32\ngreen\n  xy: 32, 0\n  size: 32, 32\n");
        // Both slots hang on the root bone, so only the attachment offsets part them: red spans x
        // -56 to -24 from the node and green 24 to 56. With the node at x = 128 that is 72 to 104
        // and 152 to 184, with a gap between.
        m_assets.writeText("pair.json", R"({"bones":[{"name":"root"}],
            "slots":[{"name":"a","bone":"root","attachment":"red"},{"name":"b","bone":"root","attachment":"green"}],
            "skins":[{"name":"default","attachments":{"a":{"red":{"x":-40,"width":32,"height":32}},
                                                     "b":{"green":{"x":40,"width":32,"height":32}}}}]})");
    }
    testing_support::AssetDir m_assets;
};

} // namespace

TEST_F(SkeletonDraw, RegionsDrawWhereTheirBonesPutThemInOneBatch) {
    auto root = Node::create();
    auto node = SkeletonAnimation::createWithFile("pair.json", "parts.atlas");
    ASSERT_TRUE(node->isLoaded());
    node->setPosition(128, 96);
    root->addChild(node);
    const Image img = render(*root);
    // Image rows run from the top: world y 96 is row 192 - 96.
    EXPECT_EQ(pixelAt(img, 128 - 40, 96), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(img, 128 + 40, 96), Color4B(0, 255, 0, 255));
    // x = 71, one pixel left of the red part's edge at 128 - 56 = 72.
    EXPECT_EQ(pixelAt(img, 128 - 40 - 17, 96).a, 0) << "outside the red part";
    // x = 131 lies in the gap between the parts, so only a bone bar could colour it.
    EXPECT_EQ(pixelAt(img, 131, 96).a, 0) << "bone drawing is off by default";
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    // Two quads of two triangles each; sharing one atlas page is what lets them go out in a single
    // call.
    EXPECT_EQ(renderer().getTriangles(), 4u);
}

TEST_F(SkeletonDraw, OpacityTintAndDebugBones) {
    auto root = Node::create();
    auto node = SkeletonAnimation::createWithFile("pair.json", "parts.atlas");
    node->setPosition(128, 96);
    node->setOpacity(128);
    node->setColor(Color3B{255, 255, 0});
    node->setDebugBonesEnabled(true);
    root->addChild(node);
    const Image img = render(*root);
    const Color4B red = pixelAt(img, 128 - 40, 96);
    // Opacity scales colour and alpha alike, 255 * 128 / 255 = 128, so the image holds
    // premultiplied colour.
    EXPECT_NEAR(red.r, 128, 2);
    EXPECT_NEAR(red.a, 128, 2);
    const Color4B green = pixelAt(img, 128 + 40, 96);
    EXPECT_NEAR(green.g, 128, 2);
    EXPECT_EQ(green.b, 0);
    // Above 200, so the bar does not fade with the node's opacity of 128.
    EXPECT_GT(pixelAt(img, 131, 96).r, 200) << "the root bone's bar";
}

TEST_F(SkeletonDraw, MissingPageImageDrawsNothingAndLogsOnce) {
    int lines = 0;
    const int sink = Log::addSink([&](LogLevel, std::string_view, std::string_view text) {
        // The comparison adds 1 for a line that names the image and 0 for others.
        lines += text.find("lost.png") != std::string_view::npos;
    });
    m_assets.writeText("lost.atlas", "lost.png\nsize: 64,32\nred\n  xy: 0, 0\n  size: 32, 32\n");
    auto root = Node::create();
    auto node = SkeletonAnimation::createWithFile("pair.json", "lost.atlas");
    ASSERT_TRUE(node->isLoaded()) << "the skeleton itself is fine";
    node->setPosition(128, 96);
    root->addChild(node);
    // Four frames here and one below: a line logged per frame would pass the limit of 3.
    for (int i = 0; i < 4; ++i)
        render(*root);
    const Image img = render(*root);
    EXPECT_EQ(pixelAt(img, 128 - 40, 96).a, 0);
    EXPECT_EQ(renderer().getDrawCalls(), 0u);
    // Red alone is 32 wide; only both parts together, -56 to 56, give 112.
    EXPECT_GT(node->getBoundingBox().size.width, 100.f) << "the box still covers the parts";
    Log::removeSink(sink);
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 3) << "the file, texture cache and skeleton lines once, not once a frame";
}

TEST_F(SkeletonDraw, NodesShareAParsedFileUntilTheFileChanges) {
    auto first = SkeletonAnimation::createWithFile("pair.json", "parts.atlas");
    auto second = SkeletonAnimation::createWithFile("pair.json", "parts.atlas");
    EXPECT_EQ(first->getSkeletonData(), second->getSkeletonData()) << "parsed once";

    // The red part moves from 40 left of the bone to 60 right of it.
    m_assets.writeText("pair.json", R"({"bones":[{"name":"root"}],
        "slots":[{"name":"a","bone":"root","attachment":"red"}],
        "skins":[{"name":"default","attachments":{"a":{"red":{"x":60,"width":32,"height":32}}}}]})");
    // Same names as before, so a cache that looked at names alone would return the old data.
    auto changed = SkeletonAnimation::createWithFile("pair.json", "parts.atlas");
    EXPECT_NE(changed->getSkeletonData(), first->getSkeletonData());
    auto root = Node::create();
    changed->setPosition(128, 96);
    root->addChild(changed);
    const Image img = render(*root);
    // The moved part spans 172 to 204, so 188 is its centre, and 88 was the old one's.
    EXPECT_EQ(pixelAt(img, 128 + 60, 96), Color4B(255, 0, 0, 255)) << "drawn from the new file";
    EXPECT_EQ(pixelAt(img, 128 - 40, 96).a, 0) << "not from the old one";
}
