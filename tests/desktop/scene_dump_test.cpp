// The scene dump names what each node shows: the file it was made from, or a label's text.
#include "scene_dump.h"

#include "asset_dir.h"
#include "engine_fixture.h"

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/menu_item_image.h"
#include "engine/particle_system.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"

using namespace engine;
using testing_support::makeImage;

namespace {
class SceneDump : public testing_support::EngineTest {
protected:
    testing_support::AssetDir m_assets;
};

// One flat colour will do, since the dump is checked for names and sizes, not pixels.
Image solid(int w, int h) {
    return makeImage(w, h, [](int, int) { return Color4B(200, 100, 50, 255); });
}
} // namespace

// The layer gets five children, and the checks go through them by index, so their order of adding
// matters: ball, label, menu, particles and the sprite on the render texture.
TEST_F(SceneDump, NodesNameTheFileTheyShowAndLabelsTheirText) {
    m_assets.writePng("ball.png", solid(20, 10));
    m_assets.writePng("button.png", solid(30, 30));
    m_assets.writePng("mask.png", solid(8, 8));
    m_assets.writeText("spark.plist",
                       "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>");
    Layer* layer = runLayerScene();
    auto ball = Sprite::create("ball.png");
    // Placed by its centre: with a size of 20 x 10 the box starts at (100 - 10, 50 - 5), which is
    // the (90, 45) expected below.
    ball->setPosition(100, 50);
    layer->addChild(ball);
    auto label = Label::createWithSystemFont("Hello", "Arial", 20);
    layer->addChild(label);
    auto item = MenuItemImage::create("button.png", "button.png");
    layer->addChild(Menu::createWithItems(item));
    layer->addChild(ParticleSystem::create("spark.plist"));
    // A sprite on a render texture names the files drawn into it.
    auto rt = RenderTexture::create(8, 8);
    // Never added to the layer, so its name can reach the dump only through the texture. The ball
    // is both a child and drawn into it.
    auto mask = Sprite::create("mask.png");
    rt->begin();
    // The order of these two draws is the order of the names in the dump, mask.png before
    // ball.png.
    rt->drawNode(mask.get());
    rt->drawNode(ball.get());
    rt->end();
    layer->addChild(Sprite::createWithTexture(rt->getTexture()));

    const nlohmann::json scene = desktop::dumpNode(*Director::getInstance()->getRunningScene());
    // Two levels down: the scene's first child is the layer, whose children are those added above.
    const nlohmann::json& kids = scene["children"][0]["children"];
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(kids[0]["type"], "Sprite");
    EXPECT_EQ(kids[0]["file"], "ball.png");
    EXPECT_EQ(kids[0]["bbox"], nlohmann::json({90, 45, 20, 10})); // lower-left corner, then the size
    EXPECT_EQ(kids[1]["text"], "Hello");
    EXPECT_FALSE(kids[1].contains("file"));
    // The menu is a node of its own, so the item lies one level deeper, and the picture it shows
    // is a child of the item with the same file.
    const nlohmann::json& button = kids[2]["children"][0];
    EXPECT_EQ(button["type"], "MenuItemImage");
    EXPECT_EQ(button["file"], "button.png");
    EXPECT_EQ(button["children"][0]["file"], "button.png");
    EXPECT_EQ(kids[3]["file"], "spark.plist");
    EXPECT_EQ(kids[4]["file"], "render-texture:mask.png+ball.png");
    // A node that shows neither leaves the keys out instead of writing them empty.
    EXPECT_FALSE(scene.contains("file"));
    EXPECT_FALSE(scene.contains("text"));
}
