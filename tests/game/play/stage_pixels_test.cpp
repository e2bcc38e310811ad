// The solved-picture stage drawn on the headless GL context: one picture of each scenery family, its
// animal over the scenery and under the fading book cover at 0.8 s, the stage at 2 s and in the middle
// of a reaction. The frames are written into the build tree for a look by eye.
#include "play_fixture.h"

#include "engine/gl_context.h"
#include "engine/image.h"
#include "engine/renderer.h"

#include <cstring>
#include <memory>

using namespace engine;
using namespace play_test;

namespace {

class StagePixels : public PlayTest {
protected:
    static void SetUpTestSuite() {
        s_context = HeadlessGLContext::create(1024, 768);
        if (s_context) s_renderer = std::make_unique<Renderer>();
    }
    static void TearDownTestSuite() {
        s_renderer.reset();
        s_context.reset();
    }
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(s_context) << "no headless GL context";
        ASSERT_TRUE(s_renderer && s_renderer->isValid());
        Director::getInstance()->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        std::filesystem::create_directories(JIGSAW_STAGE_SHOTS);
    }

    static Image frame() {
        s_renderer->beginFrame(s_context->framebuffer(), {1024, 768}, {1024, 768});
        s_renderer->clear({0, 0, 0, 1});
        s_renderer->drawNode(*Director::getInstance()->getRunningScene(), AffineTransform::identity());
        s_renderer->flush();
        return s_context->readPixels();
    }
    static void save(const Image& image, const std::string& name) {
        EXPECT_TRUE(image.savePng(std::string(JIGSAW_STAGE_SHOTS) + "/" + name + ".png", false)) << name;
    }
    /// Pixels that differ inside a rectangle of the screen (y up, as the scene's coordinates).
    static size_t differing(const Image& a, const Image& b, const Rect& r) {
        size_t n = 0;
        const int w = a.width(), h = a.height();
        for (int y = std::max(0, int(r.getMinY())); y < std::min(h, int(r.getMaxY())); ++y)
            for (int x = std::max(0, int(r.getMinX())); x < std::min(w, int(r.getMaxX())); ++x) {
                const size_t i = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
                if (std::memcmp(&a.pixels()[i], &b.pixels()[i], 3) != 0) ++n;
            }
        return n;
    }

    static inline std::unique_ptr<HeadlessGLContext> s_context;
    static inline std::unique_ptr<Renderer> s_renderer;
};

} // namespace

TEST_F(StagePixels, EachSceneryFamilyShowsItsAnimalUnderTheFadingCoverAndInMotion) {
    // One picture of each scenery routine 1 to 7.
    for (int view : {22, 19, 7, 4, 3, 11, 6}) {
        SCOPED_TRACE(view);
        RND* r = stage(view);
        const std::string name = "stage_" + std::to_string(view);
        SkeletonAnimation* animal = r->getAnimalNode();
        const Rect box = animal->getBoundingBox();
        // Mid-fade: the animal shows over the scenery, and the cover still lies over it.
        runUntil(m_stageAt + 0.8);
        const Image fading = frame();
        save(fading, name + "_0.8s");
        animal->setVisible(false);
        const Image noAnimal = frame();
        animal->setVisible(true);
        r->getBookCover()->setVisible(false);
        const Image noCover = frame();
        r->getBookCover()->setVisible(true);
        const double area = double(box.size.width) * double(box.size.height);
        EXPECT_GT(double(differing(fading, noAnimal, box)), 0.1 * area)
            << "the animal is drawn over the scenery";
        EXPECT_GT(double(differing(fading, noCover, box)), 0.1 * area)
            << "the cover is drawn over the animal";

        runUntil(m_stageAt + 2.0);
        const Image idle = frame();
        save(idle, name + "_2s");
        untilStageTouch();
        const Image before = frame();
        tap(middle(animal));
        ASSERT_NE(r->getAnimalWalk(), 0) << "the tap reached the animal";
        runUntil(Director::getInstance()->getTotalTime() + 0.4);
        const Image reacting = frame();
        save(reacting, name + "_reaction");
        EXPECT_GT(double(differing(before, reacting, box)), 0.02 * area) << "the reaction moves the animal";
    }
}

TEST_F(StagePixels, RewardAnimalsMidReactionFrameByFrame) {
    // The cat, dog, deer, gorilla, elephant and goat, a tenth of a second apart through a reaction: each
    // frame differs from the last, and the frames are kept for a look by eye.
    for (int view : {2, 6, 5, 11, 7, 10}) {
        SCOPED_TRACE(view);
        RND* r = stage(view);
        SkeletonAnimation* animal = r->getAnimalNode();
        const Rect box = animal->getBoundingBox();
        untilStageTouch();
        tap(middle(animal));
        ASSERT_NE(r->getAnimalWalk(), 0) << "the tap reached the animal";
        const double tapped = Director::getInstance()->getTotalTime();
        Image last = frame();
        for (int i = 1; i <= 6; ++i) {
            runUntil(tapped + 0.1 * i);
            Image now = frame();
            save(now, "reaction_" + std::to_string(view) + "_" + std::to_string(i) + "00ms");
            EXPECT_GT(differing(last, now, box), 0u) << "frame " << i << " moves";
            last = std::move(now);
        }
    }
}
