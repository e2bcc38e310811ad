// Timers on the virtual clock.
#include "engine_fixture.h"

#include <atomic>
#include <thread>

using namespace engine;
using testing_support::EngineTest;
using testing_support::kFrame;

// Schedules callbacks on nodes and steps a virtual clock by whole frames, so fire times are exact
// counts and do not depend on the machine. A plain step advances kFrame seconds per frame, sixty
// to the second, while a second argument sets another frame length. Timers follow their node: they
// wait while it is paused or outside the running scene.
class TimersTest : public EngineTest {};

TEST_F(TimersTest, OneShotFiresOnceInTheFrameThatReachesItsTime) {
    Layer* layer = runLayerScene();
    std::vector<double> fired;
    layer->scheduleOnce([&](float) { fired.push_back(Director::getInstance()->getTotalTime()); }, 0.2f,
                        "once");
    // Eleven frames are about 0.183 s, just short of the delay.
    step(11);
    EXPECT_TRUE(fired.empty()) << "fired before 0.2 s";
    step(1); // the twelfth frame reaches 0.2 s
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.2, 1e-6);
    step(60);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(layer->isScheduled("once"));
}

TEST_F(TimersTest, EveryFrameAndRepeatingIntervals) {
    Layer* layer = runLayerScene();
    int frames = 0, halves = 0;
    std::vector<double> limited;
    layer->schedule(
        [&](float dt) {
            ++frames;
            EXPECT_FLOAT_EQ(dt, kFrame);
        },
        "frame");
    layer->schedule([&](float) { ++halves; }, 0.5f, "half");
    // The 2 counts repeats after the first fire, so this timer fires three times and then stops,
    // well before the 2 s are over.
    layer->schedule([&](float) { limited.push_back(Director::getInstance()->getTotalTime()); }, 0.25f, 2,
                    1.0f, "limited");
    step(120); // 2 s
    EXPECT_EQ(frames, 120);
    // Fires fall at 0.5, 1.0, 1.5 and 2.0 s, so the last one needs the frame that just reaches 2 s
    // to count.
    EXPECT_EQ(halves, 4);
    // A delay replaces the first interval, then two more fires.
    ASSERT_EQ(limited.size(), 3u);
    EXPECT_NEAR(limited[0], 1.0, 1e-6);
    EXPECT_NEAR(limited[1], 1.25, 1e-6);
    EXPECT_NEAR(limited[2], 1.5, 1e-6);
}

TEST_F(TimersTest, UnscheduleFromInsideACallbackAndPauseWithTheTarget) {
    Layer* layer = runLayerScene();
    int a = 0, b = 0;
    layer->schedule(
        [&](float) {
            // The third call removes its own timer while timers are being run, and b must still
            // get its call in that frame.
            if (++a == 3) layer->unschedule("a");
        },
        "a");
    layer->schedule([&](float) { ++b; }, "b");
    step(10);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 10);
    layer->pause();
    step(10);
    EXPECT_EQ(b, 10);
    layer->resume();
    step(1);
    // The ten paused frames are not made up: b goes from 10 to 11, not to 21.
    EXPECT_EQ(b, 11);
    layer->unscheduleAllCallbacks();
    step(5);
    EXPECT_EQ(b, 11);
}

TEST_F(TimersTest, TimersOfANodeOutsideTheSceneWaitUntilItEnters) {
    Layer* layer = runLayerScene();
    auto child = Node::create();
    int fired = 0;
    child->scheduleOnce([&](float) { ++fired; }, 0.1f, "t");
    // Half a second passes, five times the delay, yet none of it counts towards the timer.
    step(30);
    EXPECT_EQ(fired, 0);
    layer->addChild(child);
    step(5);
    EXPECT_EQ(fired, 0);
    step(1); // 0.1 s after it entered
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, QueuedWorkFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    runLayerScene();
    std::atomic<bool> ran{false};
    std::thread t(
        [&] { Director::getInstance()->getScheduler()->performFunctionInEngineThread([&] { ran = true; }); });
    // Joining first makes sure the work is queued before the check, so a false flag means waiting,
    // not a slow thread.
    t.join();
    EXPECT_FALSE(ran);
    step();
    EXPECT_TRUE(ran);
}

TEST_F(TimersTest, AHugeFrameCatchesUpABoundedNumberOfTimes) {
    Layer* layer = runLayerScene();
    int fired = 0;
    layer->schedule([&](float) { ++fired; }, 0.1f, "tick");
    step(1, 1.0e6f); // a host that slept for days
    // The frame spans ten million intervals of 0.1 s, and the catch-up must stop at 64 calls or
    // fewer.
    EXPECT_GT(fired, 0);
    EXPECT_LE(fired, 64);
    const int afterHugeFrame = fired;
    step(1, 0.1f);
    EXPECT_EQ(fired, afterHugeFrame + 1) << "the backlog is dropped, not carried into later frames";
}
