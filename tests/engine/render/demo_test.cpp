// A demo scene drawn through the director's frame loop on a 1024 x 768 headless frame, saved as
// render_demo.png in the build folder for a person to look at.
#include "gl_fixture.h"

#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"

#include <cmath>
#include <set>

using namespace engine;
using testing_support::makeImage;

// Builds a scene from generated pictures, labels in several scripts and a particle fountain, runs
// it for 90 frames and reads the frame back. The director calls a draw hook that renders the scene
// into the headless context's framebuffer. Pixels are not compared with a reference; the checks
// cover the particle count, the saving of the picture and the number of distinct colours.
TEST(RenderDemo, SceneWithSpritesLabelsAndParticlesDrawsAndSaves) {
    Director::reset();
    auto ctx = HeadlessGLContext::create(1024, 768);
    ASSERT_TRUE(ctx);
    {
        // The renderer lives in this inner block so that it is destroyed while the context it
        // draws with still exists.
        Renderer renderer;
        ASSERT_TRUE(renderer.isValid());
        testing_support::AssetDir assets;
        // A disc with an edge one pixel soft: alpha is full up to 31 pixels from the centre and
        // zero from 32 on. Red peaks at 120 + 63 * 2 = 246, so the colours stay within a byte.
        assets.writePng("ball.png", makeImage(64, 64, [](int x, int y) {
                            float d = std::hypot(x - 31.5f, y - 31.5f);
                            uint8_t a = uint8_t(std::clamp(32.f - d, 0.f, 1.f) * 255);
                            return Color4B(uint8_t(120 + x * 2), uint8_t(60 + y * 2), 220, a);
                        }));
        assets.writePng("panel.png", makeImage(24, 24, [](int x, int y) {
                            bool edge = x < 6 || x >= 18 || y < 6 || y >= 18;
                            return edge ? Color4B(140, 80, 30, 255) : Color4B(250, 220, 160, 255);
                        }));
        assets.writePng("spark.png", makeImage(16, 16, [](int x, int y) {
                            float d = std::hypot(x - 7.5f, y - 7.5f);
                            return Color4B(255, 255, 255, uint8_t(std::clamp(1.f - d / 8.f, 0.f, 1.f) * 255));
                        }));
        assets.writeText("sparks.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>300</integer><key>particleLifespan</key><real>1.5</real>
<key>particleLifespanVariance</key><real>0.5</real><key>emissionRate</key><real>200</real>
<key>duration</key><real>-1</real><key>angle</key><real>90</real><key>angleVariance</key><real>60</real>
<key>speed</key><real>220</real><key>speedVariance</key><real>60</real><key>gravityy</key><real>-200</real>
<key>startParticleSize</key><real>24</real><key>finishParticleSize</key><real>6</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real><key>startColorBlue</key><real>0.2</real>
<key>startColorAlpha</key><real>1</real><key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.1</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>0</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>spark.png</string>
</dict></plist>)");

        auto* d = Director::getInstance();
        d->setFrameSize({1024, 768});
        // The design size equals the frame size, so one scene unit is one pixel.
        d->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        d->setRenderer(&renderer);
        // The hook holds references to locals of this test, so no frame may be drawn once the
        // block has ended.
        d->setDrawHook([&](Scene* scene) {
            renderer.beginFrame(ctx->framebuffer(), d->getFrameSize(), d->getWinSize());
            renderer.clear({0.15f, 0.35f, 0.55f, 1});
            renderer.drawNode(*scene, AffineTransform::identity());
            renderer.flush();
        });

        auto scene = Scene::create();
        auto layer = Layer::create();
        scene->addChild(layer);
        // The rectangle is the 12 x 12 middle inside the panel's border of 6 pixels, so the border
        // keeps its width when the panel is stretched.
        auto panel = Scale9Sprite::create("panel.png", Rect(6, 6, 12, 12));
        panel->setPreferredSize({560, 520});
        panel->setPosition(330, 384);
        layer->addChild(panel);
        const char* texts[] = {"Sehr gut", "ممتاز", "बहुत अच्छा", "ดีมาก", "很好", "とても良い"};
        for (int i = 0; i < 6; ++i) {
            auto l = Label::createWithSystemFont(texts[i], "Arial Bold", 48);
            l->setTextColor({200, 40, 30, 255});
            if (i % 2) l->enableOutline({255, 255, 255, 255}, 3);
            // Rows run from 600 down to 240, inside the panel, which spans 124 to 644.
            l->setPosition(330, 600 - i * 72.f);
            layer->addChild(l);
        }
        for (int i = 0; i < 8; ++i) {
            auto s = Sprite::create("ball.png");
            // Integer division by 4 gives two rows of four, at y 600 and 510. Scale grows from 0.8
            // to 1.5 while opacity falls from 255 to 115.
            s->setPosition(700 + (i % 4) * 80.f, 600 - (i / 4) * 90.f);
            s->setScale(0.8f + 0.1f * i);
            s->setFlippedX(i % 2);
            s->setOpacity(uint8_t(255 - i * 20));
            layer->addChild(s);
        }
        auto ps = ParticleSystem::create("sparks.plist");
        ps->setPosition(830, 200);
        layer->addChild(ps);

        d->runWithScene(scene);
        for (int i = 0; i < 90; ++i)
            d->mainLoop(1 / 60.f);
        // At 1.5 s about 300 were born. Lives last at least 1 s, so the 200 or so of the last
        // second are alive, plus some older ones.
        EXPECT_GT(ps->getParticleCount(), 200);

        Image shot = ctx->readPixels();
        ASSERT_TRUE(shot.savePng(JIGSAW_DEMO_SHOT, false));
        std::set<uint32_t> colours;
        // Samples one pixel in seven, four bytes each, and ignores alpha. More than 500 colours
        // rules out a blank or flat frame.
        for (size_t i = 0; i < shot.pixels().size(); i += 4 * 7)
            colours.insert(uint32_t(shot.pixels()[i]) << 16 | shot.pixels()[i + 1] << 8 |
                           shot.pixels()[i + 2]);
        EXPECT_GT(colours.size(), 500u);
        // The director must let go of the renderer, and the reset must drop the scene, before the
        // block destroys what they use.
        d->setRenderer(nullptr);
        Director::reset();
    }
}
