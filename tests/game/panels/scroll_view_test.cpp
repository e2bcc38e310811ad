// The scroll view's numbers: layout, drag with rubber band, glide, easing, bar, taps, wrong types.
#include "play_fixture.h"

#include "panels/VEScrollView.h"

#include <cmath>

using namespace engine;
using namespace play_test;

namespace {

// Receives the view's tap reports.
class TapTarget : public Node {
public:
    void tapped(Node* cell) { cells.push_back(cell); }
    std::vector<Node*> cells;
};

class ScrollView : public PlayTest {
protected:
    void TearDown() override {
        m_target.reset();
        PlayTest::TearDown();
    }
    // A view of 600 x `height` centred in the window, holding `count` cells `cellHeight` tall.
    VEScrollView* makeView(int count, float cellHeight = 100.f, float height = 568.f,
                           int type = VEScrollView::kScrollVertical) {
        Layer* layer = runLayerScene();
        auto view = VEScrollView::create();
        view->setScrollType(type);
        m_target = makeRef<TapTarget>();
        view->setTapTarget(m_target.get(), &TapTarget::tapped);
        view->setPosition(512, 384);
        view->setViewSize(type == VEScrollView::kScrollHorizontal ? Size(height, 600) : Size(600, height));
        for (int i = 0; i < count; ++i) {
            auto cell = Node::create();
            cell->setContentSize(type == VEScrollView::kScrollHorizontal ? Size(cellHeight, 600)
                                                                         : Size(600, cellHeight));
            cell->setTag(i);
            view->addCell(cell);
        }
        layer->addChild(view);
        return view.get();
    }
    float offsetY(VEScrollView* v) const { return v->getContentOffset().y; }
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& l : m_log)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    RefPtr<TapTarget> m_target;
};

// Inside the window.
const Vec2 kInside{512, 420};

TEST_F(ScrollView, FiftyFiveCellsOfAHundredRunFromZeroTo4932AndSettleAtTheirBounds) {
    VEScrollView* v = makeView(55);
    EXPECT_EQ(v->getScrollContentSize(), Size(600, 5500));
    // First cell's top at the window's top, the rest below it.
    EXPECT_FLOAT_EQ(v->getAllCells()[0]->getPositionY(), 284 - 50);
    EXPECT_FLOAT_EQ(v->getAllCells()[54]->getPositionY(), 284 - 5450);

    v->setContentOffset({0, 6000});
    step(200);
    EXPECT_FLOAT_EQ(offsetY(v), 4932);
    v->setContentOffset({0, -300});
    step(200);
    EXPECT_FLOAT_EQ(offsetY(v), 0);
}

TEST_F(ScrollView, EasingCoversAFifthOfTheWayAndSnapsWithinATenth) {
    VEScrollView* v = makeView(55);
    v->setContentOffset({0, -100});
    EXPECT_FALSE(v->easing(0));
    EXPECT_FLOAT_EQ(offsetY(v), -80);
    v->setContentOffset({0, -0.09f});
    EXPECT_TRUE(v->easing(0));
    EXPECT_EQ(offsetY(v), 0.f);
}

TEST_F(ScrollView, AThirtyPointFlickGlides435PointsOver29Frames) {
    VEScrollView* v = makeView(55);
    v->setContentOffset({0, 1000});
    down(kInside);
    move(kInside + Vec2(0, 30));
    EXPECT_FLOAT_EQ(offsetY(v), 1030);
    up(kInside + Vec2(0, 30)); // the frame of the lift glides already
    step(27);
    EXPECT_FLOAT_EQ(offsetY(v), 1030 + 435 - 1);
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 1030 + 435);
    step(10);
    EXPECT_FLOAT_EQ(offsetY(v), 1030 + 435);
    EXPECT_EQ(v->getVelocity(), 0.f);
    EXPECT_TRUE(m_target->cells.empty());
}

TEST_F(ScrollView, TheGlideIsCountedInFramesNotSeconds) {
    VEScrollView* v = makeView(55);
    v->setContentOffset({0, 1000});
    down(kInside);
    move(kInside + Vec2(0, -20));
    up(kInside + Vec2(0, -20));
    step(40, 1.f / 20.f); // slow frames glide no further
    EXPECT_FLOAT_EQ(offsetY(v), 980 - 190);
}

TEST_F(ScrollView, PulledPastItsStartTheListFollowsTheFingerLess) {
    VEScrollView* v = makeView(55);
    v->setContentOffset({0, -50});
    down(kInside);
    move(kInside + Vec2(0, 10));
    EXPECT_NEAR(v->getOverscroll(), 50, 1e-6);
    EXPECT_NEAR(offsetY(v), -50 + 10 * (1 - 100.0 / 568.0), 1e-4);
    // Back inside the bounds the factor is 1 again.
    v->setContentOffset({0, 200});
    move(kInside + Vec2(0, 20));
    EXPECT_FLOAT_EQ(offsetY(v), 210);
    // Past half the view the factor turns negative: the list moves against the finger.
    v->setContentOffset({0, -400});
    move(kInside + Vec2(0, 30));
    EXPECT_LT(offsetY(v), -400);
    up(kInside + Vec2(0, 30));
    step(300);
    EXPECT_FLOAT_EQ(offsetY(v), 0);
}

TEST_F(ScrollView, ALiftWithinNinePointsTapsTheCellUnderItAndTenDoesNot) {
    VEScrollView* v = makeView(55);
    // The cell under y 420: the window's top is 668, so 248 points down: the third cell.
    down(kInside);
    move(kInside + Vec2(0, 9));
    up(kInside + Vec2(0, 9));
    ASSERT_EQ(m_target->cells.size(), 1u);
    EXPECT_EQ(m_target->cells[0]->getTag(), 2);
    EXPECT_EQ(logged("click node 2 "), 1);

    m_target->cells.clear();
    step(100);
    v->setContentOffset({0, 0});
    down(kInside);
    move(kInside + Vec2(6, 8));
    up(kInside + Vec2(6, 8));
    EXPECT_TRUE(m_target->cells.empty());
}

TEST_F(ScrollView, ACancelledDragSettlesWithoutATap) {
    VEScrollView* v = makeView(55);
    down(kInside);
    move(kInside + Vec2(0, -100));
    Director::getInstance()->injectTouchesCancelled({{1, view(kInside + Vec2(0, -100))}});
    step(200);
    EXPECT_FALSE(v->isTouching());
    EXPECT_FLOAT_EQ(offsetY(v), 0);
    EXPECT_TRUE(m_target->cells.empty());
}

TEST_F(ScrollView, TouchesOutsideTheWindowThatShowsDoNotDrag) {
    VEScrollView* v = makeView(55);
    // The touch area is the window as it shows: 100 to 668 on an unscaled screen.
    EXPECT_EQ(v->getBoundingBox(), Rect(212, 100, 600, 568));
    for (float y : {130.f, 101.f, 667.f}) {
        down({512, y});
        EXPECT_TRUE(v->isTouching()) << y;
        up({512, y});
    }
    EXPECT_EQ(m_target->cells.size(), 3u) << "a tap anywhere in the window reports the row it shows";
    for (float y : {720.f, 90.f}) {
        down({512, y});
        EXPECT_FALSE(v->isTouching()) << y;
        up({512, y});
    }
    EXPECT_EQ(m_target->cells.size(), 3u);
    // Where the host has shrunk the screen for a banner the window's clip gives up 60 points at its top:
    // a touch there shows no row and starts nothing.
    Node* scene = v->getParent()->getParent();
    scene->setAnchorPoint({0.5f, 1.f});
    scene->setScaleY(0.9f);
    const float top = 768 - (768 - 668) * 0.9f; // the window's top edge on the shrunk screen
    const float clipTop = 768 - (768 - 100) * 0.9f + 568 - 60;
    ASSERT_LT(clipTop, top);
    down({512, (clipTop + top) / 2});
    EXPECT_FALSE(v->isTouching());
    up({512, (clipTop + top) / 2});
    down({512, clipTop - 5});
    EXPECT_TRUE(v->isTouching());
    up({512, clipTop - 5});
}

TEST_F(ScrollView, ATapBetweenCellsReportsNothing) {
    VEScrollView* v = makeView(3);
    // Three cells of 100 fill 284 down to -16 of the window; below them nothing.
    EXPECT_EQ(v->touchCheck({512, 384 - 200}), nullptr);
    EXPECT_TRUE(m_target->cells.empty());
    EXPECT_NE(v->touchCheck({512, 384 + 200}), nullptr);
}

TEST_F(ScrollView, BarLengthAndRatio) {
    struct Case {
        int cells;
        float length;
        float ratio;
    };
    for (const Case& c : {Case{55, 58, 568.f / 5500.f}, Case{200, 30, 568.f / 20000.f - 14.f / 20000.f}}) {
        Director::reset();
        VEScrollView* v = makeView(c.cells);
        v->makeScrollBar();
        ASSERT_NE(v->getScrollBar(), nullptr);
        EXPECT_FLOAT_EQ(v->getBarSize().height, c.length) << c.cells;
        EXPECT_NEAR(v->getBarRatio(), c.ratio, 1e-6) << c.cells;
    }
    EXPECT_NEAR(568.f / 5500.f, 0.1033, 1e-4);
    EXPECT_NEAR(568.f / 20000.f - 14.f / 20000.f, 0.0277, 1e-4);
}

TEST_F(ScrollView, TheBarFollowsSquashesAtTheEndsAndFades) {
    VEScrollView* v = makeView(55);
    down(kInside);
    Scale9Sprite* bar = v->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getOpacity(), 255);
    // Dragged to the far end, the bar's top edge lies at 284 - 4932 * ratio and it hangs from its foot.
    v->setContentOffset({0, 4932});
    step();
    EXPECT_FALSE(VEScrollView::barAnchoredAtStart());
    const float top = bar->getPositionY() + v->getBarSize().height;
    EXPECT_NEAR(top, 284 - 4932 * v->getBarRatio(), 1e-3);
    EXPECT_NEAR(bar->getPositionY(), -284, 1.0);
    // 100 points past the end it squashes to 1 - 100 / 568.
    v->setContentOffset({0, 5032});
    step();
    EXPECT_NEAR(bar->getScaleY(), 1 - 100.0 / 568.0, 1e-5);
    up(kInside);
    step(61);
    EXPECT_EQ(bar->getOpacity(), 0);
    // A new touch shows it again at full strength.
    down(kInside);
    EXPECT_EQ(bar->getOpacity(), 255);
    up(kInside);
}

TEST_F(ScrollView, ABarMadeAfterAnotherViewPassedItsMiddleSitsWhereItShould) {
    VEScrollView* first = makeView(55);
    down(kInside);
    first->setContentOffset({0, 4932});
    step();
    up(kInside);
    ASSERT_FALSE(VEScrollView::barAnchoredAtStart());
    // A new list at its start, while the shared side still says "end".
    Director::reset();
    VEScrollView* v = makeView(55);
    down(kInside);
    step();
    const Scale9Sprite* bar = v->getScrollBar();
    ASSERT_NE(bar, nullptr);
    const float top = bar->getPositionY() + (1.f - bar->getAnchorPoint().y) * v->getBarSize().height;
    EXPECT_NEAR(top, 284, 1e-3);
    up(kInside);
}

TEST_F(ScrollView, ContentThatFitsHasNoBarAndEasesBackToItsStart) {
    VEScrollView* v = makeView(1, 80, 100);
    down(kInside);
    EXPECT_EQ(v->getScrollBar(), nullptr);
    move(kInside + Vec2(0, 40));
    up(kInside + Vec2(0, 40));
    step(120);
    EXPECT_FLOAT_EQ(offsetY(v), 0);
}

TEST_F(ScrollView, AHorizontalListRunsLeftwards) {
    VEScrollView* v = makeView(10, 100, 568, VEScrollView::kScrollHorizontal);
    EXPECT_EQ(v->getScrollContentSize(), Size(1000, 600));
    EXPECT_FLOAT_EQ(v->getAllCells()[0]->getPositionX(), -284 + 50);
    v->setContentOffset({-2000, 0});
    step(200);
    EXPECT_FLOAT_EQ(v->getContentOffset().x, -432);
    v->setContentOffset({100, 0});
    step(200);
    EXPECT_FLOAT_EQ(v->getContentOffset().x, 0);

    // Its bar runs along the bottom: 322 long (568 * 568 / 1000), its left edge following the offset.
    v->makeScrollBar();
    Scale9Sprite* bar = v->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(v->getBarSize().width, 322);
    EXPECT_NEAR(v->getBarRatio(), 0.568, 1e-6);
    v->setContentOffset({-432, 0});
    step();
    const float left = bar->getAnchorPoint().x == 0.f ? bar->getPositionX() : bar->getPositionX() - 322;
    EXPECT_NEAR(left, -284 + 432 * 0.568, 1e-3);
    // Past the end it squashes towards that end (the frame eases a fifth of the way back first).
    v->setContentOffset({-532, 0});
    step();
    EXPECT_FLOAT_EQ(v->getContentOffset().x, -512);
    EXPECT_NEAR(bar->getScaleX(), 1 - 80.0 / 568.0, 1e-5);
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(1, 0.5f));
}

TEST_F(ScrollView, AWrongScrollTypeIsReportedAndStopsTheFrameStep) {
    VEScrollView* v = makeView(3, 100, 568, 7);
    EXPECT_EQ(logged("wrong scroll type"), 2 + 3 + 4); // one per cell and one more, at each layout
    m_log.clear();
    v->makeScrollBar();
    EXPECT_EQ(v->getScrollBar(), nullptr);
    step(5);
    EXPECT_EQ(logged("wrong scroll type"), 2); // the bar, then the frame step once, for good
    down(kInside);
    move(kInside + Vec2(0, 20));
    EXPECT_EQ(logged("wrong scroll type"), 4);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    up(kInside + Vec2(0, 20));
}

TEST_F(ScrollView, TheWheelScrollsWithinTheBounds) {
    VEScrollView* v = makeView(55);
    auto* d = Director::getInstance();
    d->injectMouseWheel(view(kInside), -2); // towards the user: further down the list
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 2 * VEScrollView::kWheelStep);
    ASSERT_NE(v->getScrollBar(), nullptr);
    d->injectMouseWheel(view(kInside), 5);
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 0);
    d->injectMouseWheel(view(kInside), -1000);
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 4932);
    // Outside the touch area, or with touch switched off, the wheel does nothing.
    d->injectMouseWheel(view({100, 400}), 3);
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 4932);
    v->setTouchEnabled(false);
    d->injectMouseWheel(view(kInside), 3);
    step();
    EXPECT_FLOAT_EQ(offsetY(v), 4932);
}

TEST_F(ScrollView, TheTouchSwitchFreezesTheGlide) {
    VEScrollView* v = makeView(55);
    v->setContentOffset({0, -100});
    v->setTouchEnabled(false);
    step(30);
    EXPECT_FLOAT_EQ(offsetY(v), -100);
    v->setTouchEnabled(true);
    step(200);
    EXPECT_FLOAT_EQ(offsetY(v), 0);
}

} // namespace
