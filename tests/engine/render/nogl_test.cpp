// Sprites, textures and render textures without any GL context: sizes and state are right, nothing draws.
#include "gl_fixture.h"

#include "engine/menu_item_image.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

using namespace engine;
using testing_support::makeImage;

namespace {
// Runs sprites, textures, render textures and image menu items while no renderer is current, so
// only sizes, visibility, return values and callbacks can be checked, not drawn pixels. A test
// writes small PNGs into the asset directory, builds nodes from them by file name, and then reads
// the state back. Sizes therefore have to come from the decoded picture rather than from an upload
// to GL. The menu test also needs a running scene, since its touches enter through the Director.
class NoGL : public testing_support::EngineTest {
protected:
    // GoogleTest builds a new fixture object for each test, so pictures have to be written again
    // in the test that uses them.
    testing_support::AssetDir m_assets;
};
} // namespace

TEST_F(NoGL, SpriteSizesComeFromThePng) {
    ASSERT_EQ(Renderer::current(), nullptr);
    m_assets.writePng("p.png", makeImage(30, 20, [](int, int) { return Color4B(1, 2, 3, 4); }));
    auto s = Sprite::create("p.png");
    ASSERT_TRUE(s->getTexture());
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 30);
    s->setPosition(100, 100);
    s->setScale(2);
    // Scaling 30 x 20 by 2 gives 60 x 40; centred on (100, 100), the lower-left corner is at 100 -
    // 30 = 70 and 100 - 20 = 80.
    EXPECT_EQ(s->getBoundingBox(), Rect(70, 80, 60, 40));
    auto part = Sprite::create("p.png", Rect(5, 5, 10, 8));
    EXPECT_EQ(part->getContentSize(), Size(10, 8));
    EXPECT_EQ(part->getTexture(), s->getTexture()); // one cached texture
}

TEST_F(NoGL, MissingOrCorruptPicturesGiveEmptySprites) {
    // This one begins with the full PNG signature and breaks off after it, while text.png fails at
    // its first byte.
    m_assets.writeText("bad.png", "\x89PNG\r\n\x1a\n not really");
    m_assets.writeText("text.png", "hello");
    for (const char* name : {"missing.png", "bad.png", "text.png"}) {
        auto s = Sprite::create(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->getTexture(), nullptr) << name;
        EXPECT_EQ(s->getContentSize(), Size(0, 0)) << name;
    }
    auto s9 = Scale9Sprite::create("missing.png", Rect(1, 1, 1, 1));
    EXPECT_EQ(s9->getContentSize(), Size(0, 0));
    // A failed load must not leave an entry behind in the cache.
    EXPECT_EQ(TextureCache::getInstance()->size(), 0u);
}

TEST_F(NoGL, SetTextureKeepsTheOldOneWhenTheNewCannotLoad) {
    m_assets.writePng("a.png", makeImage(8, 6, [](int, int) { return Color4B(); }));
    m_assets.writePng("b.png", makeImage(5, 5, [](int, int) { return Color4B(); }));
    auto s = Sprite::create("a.png");
    EXPECT_FALSE(s->setTexture(std::string("nope.png")));
    EXPECT_EQ(s->getContentSize(), Size(8, 6));
    // Frame animation by file name goes through the same path.
    s->showAnimationFrame({"b.png", nullptr});
    EXPECT_EQ(s->getContentSize(), Size(5, 5));
    RefPtr<Texture2D> t = Texture2D::createWithImage(Image(3, 7));
    // With an empty file name the frame's texture comes from the object it carries, and the sprite
    // takes that texture's size.
    s->showAnimationFrame({"", RefPtr<Ref>(t.get())});
    EXPECT_EQ(s->getTexture(), t.get());
    EXPECT_EQ(s->getContentSize(), Size(3, 7));
}

TEST_F(NoGL, RenderTextureHasItsSizeAndSavesABlankPicture) {
    auto rt = RenderTexture::create(40, 30);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->getTexture()->getContentSize(), Size(40, 30));
    rt->begin();
    rt->drawNode(Sprite::create().get());
    rt->end();
    ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
    Image back;
    ASSERT_TRUE(back.loadFromFile("Image_Save.png"));
    EXPECT_EQ(back.width(), 40);
    EXPECT_EQ(back.height(), 30);
    // A zero width still yields an object, but one without a texture; begin and end must tolerate
    // that, and saving reports failure.
    auto refused = RenderTexture::create(0, 10);
    EXPECT_EQ(refused->getTexture(), nullptr);
    refused->begin();
    refused->end();
    EXPECT_FALSE(refused->saveToFile("refused.png"));
    // This render texture saved successfully above, so it is the path climbing out of the folder
    // that gets refused.
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
}

TEST_F(NoGL, ImageMenuItemsSwapPicturesAndCallBack) {
    m_assets.writePng("n.png", makeImage(20, 10, [](int, int) { return Color4B(); }));
    m_assets.writePng("s.png", makeImage(20, 10, [](int, int) { return Color4B(); }));
    m_assets.writePng("d.png", makeImage(20, 10, [](int, int) { return Color4B(); }));
    Layer* layer = runLayerScene();
    int calls = 0;
    MenuItem* got = nullptr;
    auto item = MenuItemImage::create("n.png", "s.png", "d.png", [&](MenuItem* m) { ++calls, got = m; });
    item->setPosition(100, 100);
    item->setTag(7);
    auto menu = Menu::createWithItems(item);
    // With the menu at the origin, the 20 x 10 item centred on (100, 100) spans x 90 to 110 and y
    // 95 to 105, so a touch at (105, 102) hits it.
    menu->setPosition(0, 0);
    layer->addChild(menu);
    EXPECT_EQ(item->getContentSize(), Size(20, 10));
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());

    auto* d = Director::getInstance();
    d->injectTouchesBegan({{1, d->convertToUI({105, 102})}});
    step();
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    d->injectTouchesEnded({{1, d->convertToUI({105, 102})}});
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, item.get());
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    d->injectTouchesBegan({{2, d->convertToUI({105, 102})}});
    d->injectTouchesEnded({{2, d->convertToUI({105, 102})}});
    step();
    EXPECT_EQ(calls, 1);
    // The item is enabled again so that only the disabled menu can hold back the third touch.
    item->setEnabled(true);
    menu->setEnabled(false);
    d->injectTouchesBegan({{3, d->convertToUI({105, 102})}});
    d->injectTouchesEnded({{3, d->convertToUI({105, 102})}});
    step();
    EXPECT_EQ(calls, 1);

    // Replacing a picture keeps the item working and resizes it with the normal image.
    m_assets.writePng("big.png", makeImage(40, 40, [](int, int) { return Color4B(); }));
    EXPECT_TRUE(item->setNormalImage(std::string("big.png")));
    EXPECT_FALSE(item->setSelectedImage(std::string("missing.png")));
    EXPECT_EQ(item->getContentSize(), Size(40, 40));
    // One child per state: the new normal picture replaces the old one instead of becoming a
    // fourth.
    EXPECT_EQ(item->getChildrenCount(), 3u);
}
