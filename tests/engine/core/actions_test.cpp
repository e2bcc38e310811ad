// Actions and eases on the virtual clock.
#include "engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {
// Stands in for a sound that lasts as long as its action: starts on start, stops on stop.
class FakeSoundAction : public ActionInterval {
public:
    // The log pointer is shared with the caller and with clones, so entries from several actions
    // land in one list in the order they happen.
    static RefPtr<FakeSoundAction> create(float d, std::vector<std::string>* log) {
        RefPtr<FakeSoundAction> a(new FakeSoundAction());
        a->initWithDuration(d);
        a->m_log = log;
        return a;
    }
    RefPtr<Action> clone() const override { return create(m_duration, m_log); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        m_log->push_back("start@" + std::to_string(Director::getInstance()->getTotalTime()));
    }
    // Logs on each call without checking whether the action was running, so a doubled stop would
    // show up as an extra entry.
    void stop() override {
        m_log->push_back("stop@" + std::to_string(Director::getInstance()->getTotalTime()));
        ActionInterval::stop();
    }
    // Left empty so that the log holds nothing but starts and stops, however many frames pass in
    // between.
    void update(float) override {}

private:
    // Not owned. It points at a vector local to the test, so the sequence has to finish or be
    // stopped before the test body ends.
    std::vector<std::string>* m_log = nullptr;
};
} // namespace

class ActionsTest : public EngineTest {};

TEST_F(ActionsTest, DelayThenBackInOutMoveEndsExactlyAndOvershoots) {
    Layer* layer = runLayerScene();
    auto node = Node::create();
    node->setPosition(100, 100);
    layer->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0.5f),
                                     EaseBackInOut::create(MoveTo::create(1.0f, Vec2(300, 100)))));
    // Start beyond any reachable position, so the first sampled frame replaces both.
    float minX = 1e9f, maxX = -1e9f;
    runUntil(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f) << "the delay moves nothing";
    // Samples each frame, because the extremes lie between the end points. With the curve at
    // -0.0996818 a quarter of the way in, x is about 100 - 0.0997 * 200 = 80. The 1e-6 keeps a
    // clock that sums to just under 1.5 from running one frame too many.
    while (Director::getInstance()->getTotalTime() + 1e-6 < 1.5) {
        step();
        minX = std::min(minX, node->getPositionX());
        maxX = std::max(maxX, node->getPositionX());
    }
    EXPECT_LT(minX, 100.f) << "back-in pulls back first";
    EXPECT_GT(maxX, 300.f) << "back-out overshoots";
    // Compared exactly: the overshoot must leave no remainder once the ease reaches its end.
    EXPECT_EQ(node->getPosition(), Vec2(300, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceStopsAMemberWhenItsSlotHasPassedAndTheLastOneAtTheEnd) {
    Layer* layer = runLayerScene();
    std::vector<std::string> log;
    // The slots are 0 to 0.5, 0.5 to 1.0 and 1.0 to 1.25 seconds; the delay between the sounds
    // keeps the first stop apart from the second start.
    layer->runAction(Sequence::create(FakeSoundAction::create(0.5f, &log), DelayTime::create(0.5f),
                                      FakeSoundAction::create(0.25f, &log)));
    runUntil(0.48);
    EXPECT_EQ(log, (std::vector<std::string>{"start@0.000000"}));
    runUntil(0.5);
    // ASSERT rather than EXPECT, since the next line indexes the log and would read past its end
    // if the stop were absent.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "stop@0.500000");
    runUntil(1.25);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "start@1.000000");
    EXPECT_EQ(log[3], "stop@1.250000") << "the last member stops when the sequence ends";
}

TEST_F(ActionsTest, StoppingASequenceStopsItsRunningMember) {
    Layer* layer = runLayerScene();
    std::vector<std::string> log;
    auto seq = Sequence::create(FakeSoundAction::create(2.f, &log), DelayTime::create(1.f));
    layer->runAction(seq);
    // One second is halfway through the first member's two, so its stop can only come from the
    // sequence passing the call on. The delay never starts and leaves no trace.
    runUntil(1.0);
    layer->stopAllActions();
    EXPECT_EQ(log, (std::vector<std::string>{"start@0.000000", "stop@1.000000"}));
}

TEST_F(ActionsTest, InstantsRunOnceWhenReachedAndSpawnRunsSideBySide) {
    Layer* layer = runLayerScene();
    auto node = Node::create();
    layer->addChild(node);
    int calls = 0;
    // The spawn lasts as long as its longest members, 1 second, so the call falls at 1.0 and the
    // fade runs from 1.0 to 1.5.
    node->runAction(Sequence::create(Spawn::create(MoveBy::create(1.f, Vec2(10, 0)),
                                                   ScaleTo::create(0.5f, 2.f), RotateBy::create(1.f, 90.f)),
                                     CallFunc::create([&] { ++calls; }), FadeTo::create(0.5f, 0)));
    runUntil(0.5);
    // The scale is done at 0.5 while the move beside it is only halfway, at 5 of 10.
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    EXPECT_NEAR(node->getPositionX(), 5.f, 1e-4);
    runUntil(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    // Goes past the end at 1.5, so a call repeated during the fade or afterwards would raise the
    // count.
    runUntil(2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, RepeatAndRepeatForeverKeepTheirRhythm) {
    Layer* layer = runLayerScene();
    auto a = Node::create(), b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    int calls = 0;
    // Three rounds of 0.25 seconds end at 0.75. Running on to 2.0 would expose a fourth round.
    a->runAction(
        Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })), 3));
    b->runAction(RepeatForever::create(RotateBy::create(0.5f, 90.f)));
    runUntil(2.0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // Four rounds of 90 degrees in 2 seconds. The angle adds up without wrapping to 0, and the
    // tolerance absorbs the rounding of many small steps.
    EXPECT_NEAR(b->getRotation(), 360.f, 0.01f);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RotateToTakesTheShortWayAndScaleToPerAxis) {
    Layer* layer = runLayerScene();
    auto n = Node::create();
    n->setRotation(350.f);
    layer->addChild(n);
    n->runAction(Spawn::create(RotateTo::create(0.5f, 10.f), ScaleTo::create(0.5f, 1.5f, 0.5f)));
    runUntil(0.25);
    // From 350 to 10 the short way is +20 degrees, so halfway is 360. The long way, -340, would be
    // at 180 here.
    EXPECT_NEAR(n->getRotation(), 360.f, 0.01f);
    runUntil(0.5);
    // The turn may end at 370 rather than 10; fmod accepts either form of the same angle.
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.f), 10.f, 0.01f);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
}

TEST(Easing, ClassicCurvesAtChosenPoints) {
    struct Case {
        const char* name;
        float (*fn)(float);
        float t, expected;
    };
    // The rows check each other: bounceIn at 0.5 is 1 - 0.765625 = 0.234375, and bounceInOut at
    // 0.25 is half of that, 0.1171875. The bounceOut points 0.2 and 0.5 fall on different arcs of
    // the curve.
    const Case cases[] = {
        {"backIn", easing::backIn, 0.5f, -0.0876975f},
        {"backOut", easing::backOut, 0.5f, 1.0876975f},
        {"backInOut", easing::backInOut, 0.25f, -0.0996818f},
        {"bounceOut", easing::bounceOut, 0.5f, 0.765625f},
        {"bounceOut", easing::bounceOut, 0.2f, 0.3025f},
        {"bounceIn", easing::bounceIn, 0.5f, 0.234375f},
        {"bounceInOut", easing::bounceInOut, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.fn(c.t), c.expected, 1e-5f) << c.name << " at " << c.t;
    // The end points matter for the actions: a curve that missed 1 at its end would leave an eased
    // move short of its target.
    for (auto fn : {easing::backIn, easing::backOut, easing::backInOut, easing::bounceOut, easing::bounceIn,
                    easing::bounceInOut}) {
        EXPECT_NEAR(fn(0.f), 0.f, 1e-5f);
        EXPECT_NEAR(fn(1.f), 1.f, 1e-5f);
    }
}

TEST_F(ActionsTest, ActionsOfANodeRemovedWithCleanupStop) {
    Layer* layer = runLayerScene();
    auto n = Node::create();
    layer->addChild(n);
    n->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    // Ten frames leave the one-second move unfinished, so it is the removal that ends it.
    step(10);
    layer->removeChild(n.get(), true);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // The action may remove its own target mid-sequence without harm.
    auto m = Node::create();
    Node* raw = layer->addChild(m);
    // Without the test's own reference, removing the node inside the callback can take away what
    // keeps it alive while the sequence still has a MoveBy to go. For that reason raw is not used
    // after the frames have run.
    m.reset();
    raw->runAction(Sequence::create(CallFuncN::create([](Node* t) { t->removeFromParent(); }),
                                    MoveBy::create(1.f, Vec2(1, 1))));
    step(5);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}
