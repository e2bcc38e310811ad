// Atlas reading: both generations of the libGDX text format, and how regions map to texture coordinates.
#include "skeleton_fixture.h"

#include "engine/atlas.h"

using namespace engine;
using testing_support::SkeletonTest;

namespace {

// Two pages parted by a blank line, with one more blank line at the very start. `leg` carries a
// `split` line, which must not disturb the values after it.
constexpr const char* kOldFormat = R"(
parts.png
size: 512,256
format: RGBA8888
filter: Linear,MipMapLinearLinear
repeat: xy
arm
  rotate: true
  xy: 10, 20
  size: 30, 60
  orig: 40, 70
  offset: 4, 6
  index: -1
leg
  rotate: false
  xy: 100, 0
  size: 8, 9
  split: 1, 1, 1, 1
  orig: 8, 9
  offset: 0, 0
  index: 3

more.png
size: 64,64
format: RGBA4444
filter: Nearest,Nearest
repeat: none
tail
  rotate: false
  xy: 1, 2
  size: 3, 4
  orig: 3, 4
  offset: 0, 0
  index: -1
)";

// The same two regions in the newer keys: `bounds` is x, y, width, height, and `offsets` is the
// offset followed by the original size. Lines end in CR LF, and `leg` leaves out its offsets and
// rotation to test the defaults.
constexpr const char* kNewFormat = "parts.png\r\nsize:512,256\r\nfilter:Linear,Linear\r\npma:true\r\n"
                                   "arm\r\nbounds:10,20,30,60\r\noffsets:4,6,40,70\r\nrotate:90\r\n"
                                   "leg\r\nindex:3\r\nbounds:100,0,8,9\r\n";

} // namespace

// Both texts go through one set of expectations; what only one of them states is checked after the
// loop.
TEST_F(SkeletonTest, AtlasReadsBothFormatsAlike) {
    for (const char* text : {kOldFormat, kNewFormat}) {
        SCOPED_TRACE(text);
        auto atlas = Atlas::parse(text, "animals/parts.atlas");
        ASSERT_TRUE(atlas);
        ASSERT_GE(atlas->pages().size(), 1u);
        const AtlasPage& page = atlas->pages()[0];
        EXPECT_EQ(page.name, "parts.png");
        EXPECT_EQ(page.width, 512);
        EXPECT_EQ(page.height, 256);
        EXPECT_EQ(page.minFilter, AtlasFilter::Linear);
        // The page's name is joined to the folder of the atlas, not used as it stands.
        EXPECT_EQ(atlas->pagePath(0), "animals/parts.png");

        const AtlasRegion* arm = atlas->findRegion("arm");
        ASSERT_TRUE(arm);
        EXPECT_EQ(arm->page, 0);
        EXPECT_EQ(arm->x, 10);
        EXPECT_EQ(arm->y, 20);
        EXPECT_EQ(arm->width, 30);
        EXPECT_EQ(arm->height, 60);
        EXPECT_EQ(arm->originalWidth, 40);
        EXPECT_EQ(arm->originalHeight, 70);
        EXPECT_EQ(arm->offsetX, 4);
        EXPECT_EQ(arm->offsetY, 6);
        // `rotate: true` and `rotate:90` must both read as 90, while `leg` gets 0 from `false` or
        // from having no such line.
        EXPECT_EQ(arm->degrees, 90);

        const AtlasRegion* leg = atlas->findRegion("leg");
        ASSERT_TRUE(leg);
        EXPECT_EQ(leg->index, 3);
        EXPECT_EQ(leg->degrees, 0);
        EXPECT_EQ(leg->originalWidth, 8) << "orig defaults to the packed size";
        EXPECT_EQ(atlas->findRegion("nose"), nullptr);
    }
    auto old = Atlas::parse(kOldFormat, "parts.atlas");
    ASSERT_EQ(old->pages().size(), 2u);
    EXPECT_EQ(old->pages()[1].name, "more.png");
    EXPECT_EQ(old->pages()[0].wrapU, AtlasWrap::Repeat);
    // The second name on the `filter` line is the magnifying one, here MipMapLinearLinear; the
    // first, Linear, was checked in the loop.
    EXPECT_EQ(old->pages()[0].magFilter, AtlasFilter::MipMap);
    // `repeat: none` clamps, where `xy` on the first page repeats.
    EXPECT_EQ(old->pages()[1].wrapV, AtlasWrap::ClampToEdge);
    EXPECT_EQ(old->findRegion("tail")->page, 1);
    EXPECT_TRUE(Atlas::parse(kNewFormat, "parts.atlas")->pages()[0].premultipliedAlpha);
}

// Empty text, blank lines, a page without regions and a JSON file must each give no atlas and
// exactly one log line naming the file.
TEST_F(SkeletonTest, AtlasWithoutRegionsIsRejectedWithTheFileName) {
    for (const char* text : {"", "\n\n", "just-a-page.png\nsize: 4,4\n", "{ \"bones\": [] }"}) {
        // Clears the lines of the text before, so the count belongs to this one alone.
        m_lines.clear();
        EXPECT_FALSE(Atlas::parse(text, "broken.atlas")) << text;
        EXPECT_EQ(linesWith("broken.atlas"), 1) << text;
    }
    m_lines.clear();
    EXPECT_FALSE(Atlas::loadFromFile("no-such.atlas"));
    EXPECT_GE(linesWith("no-such.atlas"), 1);
}

TEST_F(SkeletonTest, RegionTextureCoordinatesAndTrimmedCorners) {
    // A 100 x 50 picture at (0, 0) of a 256 x 128 page, drawn 100 x 50 units around the bone.
    auto node = load("simple.json", "simple.atlas");
    ASSERT_TRUE(node->isLoaded());
    const SkeletonQuad& body = node->getQuads().at(0);
    EXPECT_EQ(body.page, 0);
    const float u2 = 100.f / 256.f, v2 = 50.f / 128.f;
    // Corners run lower left, lower right, upper right, upper left. v grows downwards, so the two
    // lower corners take v2; both u2 and v2 come to 0.390625.
    const float us[4] = {0, u2, u2, 0}, vs[4] = {v2, v2, 0, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(body.u[k], us[k]) << k;
        EXPECT_FLOAT_EQ(body.v[k], vs[k]) << k;
    }

    // Trimmed: 20 x 10 packed pixels of a 40 x 30 original, 5 right of and 15 above its lower-left corner.
    const std::string atlasText = "p.png\nsize: 64, 64\ntrim\n  rotate: false\n  xy: 0, 0\n  size: 20, 10\n"
                                  "  orig: 40, 30\n  offset: 5, 15\n  index: -1\n";
    // The attachment is 80 x 60 for an original of 40 x 30, so everything doubles: the offset 5,
    // 15 becomes 10, 30 and the packed 20 x 10 becomes 40 x 20.
    const std::string json =
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"trim"}],
        "skins":{"default":{"s":{"trim":{"width":80,"height":60}}}}})";
    auto data = SkeletonData::parse(json, Atlas::parse(atlasText, "t.atlas"), 1.f, "t.json");
    ASSERT_TRUE(data);
    auto trimmed = SkeletonAnimation::createWithData(data);
    const SkeletonQuad& q = trimmed->getQuads().at(0);
    // Twice the atlas size: the packed part spans x from -40 + 10 to -40 + 50, y from -30 + 30 to -30 + 50.
    EXPECT_FLOAT_EQ(q.x[0], -30.f);
    EXPECT_FLOAT_EQ(q.y[0], 0.f);
    EXPECT_FLOAT_EQ(q.x[2], 10.f);
    EXPECT_FLOAT_EQ(q.y[2], 20.f);
}

// 60 + 4 reaches 64 and is kept, 60 + 5 is not. The rows with 2147483647 would overflow an int if
// position and size were simply added. Turned, 20 x 40 takes 40 across and 20 down and fits; 40 x
// 20 takes 40 down on a page 32 high.
TEST_F(SkeletonTest, RegionsOffTheirPageAreDroppedWithOneLine) {
    // A 64 x 32 page; a region's far edge may touch the page's edge, not pass it. Turned regions occupy
    // their height across and their width down.
    struct Case {
        // Pasted in as the lines below the region's name, so a row with a rotation brings its own
        // line break and indent.
        const char* region;
        bool kept;
    } cases[] = {
        {"bounds: 0, 0, 64, 32", true},
        {"bounds: 60, 0, 4, 32", true},
        {"bounds: 60, 0, 5, 32", false},
        {"bounds: 0, 0, 2147483647, 8", false},
        {"bounds: 2147483647, 0, 1, 1", false},
        {"bounds: -1, 0, 4, 4", false},
        {"bounds: 0, 0, 20, 40\n  rotate: 90", true},
        {"bounds: 0, 0, 40, 20\n  rotate: 90", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        m_lines.clear();
        // The region `ok` keeps the atlas valid when `r` is dropped, since an atlas without
        // regions is refused as a whole.
        const std::string text =
            std::string("p.png\nsize: 64, 32\nok\n  bounds: 0, 0, 1, 1\nr\n  ") + c.region + "\n";
        auto atlas = Atlas::parse(text, "bad.atlas");
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->findRegion("r") != nullptr, c.kept);
        EXPECT_TRUE(atlas->findRegion("ok"));
        EXPECT_EQ(linesWith("outside their page"), c.kept ? 0 : 1);
    }

    // A page that gives no size is learned from its image; a region beyond it draws nothing.
    const std::string json =
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"r"}],
        "skins":{"default":{"s":{"r":{"width":10,"height":10}}}}})";
    // With no page size there is nothing to check the region against yet, so parsing keeps it.
    // 2147483600 + 47 is exactly the largest int: far off the page, yet without overflow.
    auto atlas = Atlas::parse("p.png\nr\n  bounds: 2147483600, 0, 47, 8\n", "unsized.atlas");
    ASSERT_TRUE(atlas);
    // Gives page 0 its size after parsing, which puts the region outside; the skeleton must still
    // load and simply have no quads.
    atlas->setPageSize(0, 64, 32);
    auto data = SkeletonData::parse(json, atlas, 1.f, "t.json");
    ASSERT_TRUE(data);
    EXPECT_TRUE(SkeletonAnimation::createWithData(data)->getQuads().empty());
}
