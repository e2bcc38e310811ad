// The screens drawn with fill saving on and off give the same frames, pixel for pixel: the play scene
// through its scatter, play and reward, the picker, the home screen and the round fade between them.
// And the saving is real: the play scene fills far fewer pixels.
#include "gl_fixture.h"
#include "play_fixture.h"

#include "menus/Level_Screen.h"
#include "menus/Main_Screen.h"
#include "panels/LanguageSelection.h"
#include "screen/CCTransitionRoundFade.h"

#include "engine/image.h"
#include "engine/renderer.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace engine;
using namespace play_test;

namespace {

using Op = Renderer::RecordedOp;

class FramePixels : public testing_support::WithGL<PlayTest, 1024, 768> {
protected:
    void SetUp() override {
        WithGL::SetUp();
        Director::getInstance()->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    }
    void TearDown() override {
        s_renderer->setFillSaving(true);
        PlayTest::TearDown();
    }

    // The running scene drawn as the runner draws a frame; returns the pixels and the pixels filled.
    static std::pair<Image, double> draw(bool saving) {
        std::vector<Op> ops;
        s_renderer->setFillSaving(saving);
        s_renderer->setRecorder(&ops);
        s_renderer->beginFrame(s_context->framebuffer(), {1024, 768}, {1024, 768});
        s_renderer->clear({0, 0, 0, 1});
        s_renderer->drawNode(*Director::getInstance()->getRunningScene(), AffineTransform::identity());
        s_renderer->flush();
        s_renderer->setRecorder(nullptr);
        return {s_context->readPixels(), Renderer::filledPixels(ops)};
    }
    // Compares the two ways of drawing the frame now; returns saved / whole fill.
    static double sameFrame(const char* what) {
        SCOPED_TRACE(what);
        const auto [reference, whole] = draw(false);
        const auto [saved, part] = draw(true);
        size_t differ = 0;
        for (size_t i = 0; i < saved.pixels().size(); i += 4)
            if (std::memcmp(&saved.pixels()[i], &reference.pixels()[i], 4) != 0) ++differ;
        EXPECT_EQ(differ, 0u) << what << " at " << Director::getInstance()->getTotalTime() << " s";
        return part / whole;
    }
};

} // namespace

TEST_F(FramePixels, PlaySceneFromScatterToRewardIsUnchanged) {
    ASSERT_NE(start(13, 3, 3), nullptr);
    double worstShare = 0;
    for (double t : {0.0, 0.6, 1.0, 1.5, 3.5}) {
        runUntil(t);
        worstShare = std::max(worstShare, sameFrame("3 x 3 play"));
    }
    // About half the pixels, from the opening scatter to play.
    EXPECT_LT(worstShare, 0.55) << "share of the pixels filled with the saving";
    tap({75, 675}); // solved: the pieces glide home, the reward and the name plate follow
    for (double t : {4.0, 6.0, 9.0, 12.0, 15.0}) {
        runUntil(t);
        sameFrame("solved picture");
    }
    ASSERT_NE(start(1, 2, 2), nullptr);
    for (double t : {0.0, 1.2, 3.0})
        sameFrame("2 x 2 play"), step(int(t * 60) + 1);
}

TEST_F(FramePixels, MenusAndTheRoundFadeAreUnchanged) {
    auto* d = Director::getInstance();
    d->runWithScene(Main_Screen::scene());
    step(60);
    sameFrame("home screen");
    // The chooser's turned box hides the dim and the home screen beneath it.
    Layer* home = d->getRunningScene()->getMainLayer();
    home->addChild(LanguageSelection::create(), LanguageSelection::kHostZ, LanguageSelection::kHostTag);
    step(30);
    EXPECT_LT(sameFrame("language chooser over the home screen"), 0.8);
    home->removeChildByTag(LanguageSelection::kHostTag);
    d->replaceScene(Level_Screen::scene());
    step(30);
    sameFrame("animal picker");
    puzzle_2_2_row = puzzle_2_2_column = 3;
    d->replaceScene(CCTransitionRoundFade::create(1.0f, RND::scene()));
    for (int i = 0; i < 8; ++i) {
        step(8);
        sameFrame("round fade into the play scene");
    }
}
