// Animation tracks on the engine's frame step: set versus queue, hand-over without gaps, loops that finish
// their cycle before a queued entry starts, track order and time scale.
#include "skeleton_fixture.h"

using namespace engine;
using testing_support::kFrame;
using testing_support::SkeletonTest;

namespace {

std::string currentName(const SkeletonAnimation& node, int track = 0) {
    const TrackEntry* e = node.getCurrent(track);
    return e ? e->getAnimationName() : "(none)";
}

} // namespace

class TracksTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        m_layer = runLayerScene();
        auto node = load("simple.json", "simple.atlas");
        m_node = m_layer->addChild(node);
    }
    Layer* m_layer = nullptr;
    SkeletonAnimation* m_node = nullptr;
};

TEST_F(TracksTest, QueueOfThreePlaysInOrderWithoutAGap) {
    // "a", "b" and "c" last 0.5 s each; the frame step is 1/60 s, which does not divide 0.5 evenly.
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(m_node->addAnimation(0, name, false, 0.f));
    const float dt = 0.03f;
    double t = 0.0;
    for (int i = 0; i < 70; ++i) {
        step(1, dt);
        t += dt;
        const int index = std::min(int(t / 0.5), 2);
        const char* expected[] = {"a", "b", "c"};
        ASSERT_EQ(currentName(*m_node), expected[index]) << "at " << t;
        // Each entry's time is exactly what the previous one left over.
        EXPECT_NEAR(m_node->getCurrent(0)->getTrackTime(), t - 0.5 * index, 1e-4) << "at " << t;
    }
    // "c" holds its last pose and stays current with nothing behind it.
    EXPECT_TRUE(m_node->getCurrent(0)->isComplete());
    EXPECT_NEAR(bone(*m_node, "head").rotation, 50.f, 1e-4);
}

TEST_F(TracksTest, EntryBehindALoopStartsWhenTheCurrentCycleEnds) {
    // "loop" lasts 1 s. Queued at 2.3 s, "a" starts at 3 s, the end of the cycle then playing.
    m_node->setAnimation(0, "loop", true);
    runUntil(2.3);
    TrackEntry* a = m_node->addAnimation(0, "a", false, 0.f);
    ASSERT_TRUE(a);
    runUntil(3.0 - kFrame);
    EXPECT_EQ(currentName(*m_node), "loop");
    runUntil(3.0 + 2 * kFrame);
    ASSERT_EQ(currentName(*m_node), "a");
    EXPECT_EQ(m_node->getCurrent(0), a);
    EXPECT_NEAR(a->getTrackTime(), 2 * kFrame, 1e-3);
    // The loop's translation went back to the setup pose with it: "a" keys only rotation.
    EXPECT_NEAR(bone(*m_node, "head").x, 50.f, 1e-4);
}

TEST_F(TracksTest, LoopBehindTheQueueStartsAfterItAndAFollowingBatchWaitsForItsCycle) {
    // The home screen's pattern: a batch ending in a looping entry, then another batch behind it.
    m_node->addAnimation(1, "a", false, 0.f);
    m_node->addAnimation(1, "loop", true, 0.f);
    runUntil(0.5 + 2.2); // "loop" started at 0.5 s and is 2.2 s in
    EXPECT_EQ(currentName(*m_node, 1), "loop");
    m_node->addAnimation(1, "b", false, 0.f);
    runUntil(0.5 + 3.0 - kFrame);
    EXPECT_EQ(currentName(*m_node, 1), "loop");
    runUntil(0.5 + 3.0 + kFrame);
    EXPECT_EQ(currentName(*m_node, 1), "b");
}

TEST_F(TracksTest, GetCurrentReportsWhatIsQueuedBehind) {
    EXPECT_EQ(m_node->getCurrent(0), nullptr);
    TrackEntry* loop = m_node->setAnimation(0, "loop", true);
    ASSERT_EQ(m_node->getCurrent(0), loop);
    EXPECT_EQ(loop->getAnimationName(), "loop");
    EXPECT_TRUE(loop->getLoop());
    EXPECT_EQ(loop->getNext(), nullptr);

    TrackEntry* a = m_node->addAnimation(0, "a", false, 0.f);
    TrackEntry* b = m_node->addAnimation(0, "b", false, 0.f);
    ASSERT_EQ(loop->getNext(), a);
    EXPECT_EQ(a->getAnimationName(), "a");
    EXPECT_FALSE(a->getLoop());
    EXPECT_EQ(a->getNext(), b);
    EXPECT_EQ(m_node->getCurrent(1), nullptr) << "tracks are separate";

    step(3);
    EXPECT_NEAR(m_node->getCurrent(0)->getTrackTime(), 3 * kFrame, 1e-5);

    // Set replaces the current entry and drops the queue.
    TrackEntry* c = m_node->setAnimation(0, "c", false);
    EXPECT_EQ(m_node->getCurrent(0), c);
    EXPECT_EQ(c->getNext(), nullptr);
    EXPECT_FLOAT_EQ(c->getTrackTime(), 0.f);

    m_node->clearTrack(0);
    EXPECT_EQ(m_node->getCurrent(0), nullptr);
    m_node->setAnimation(0, "a", false);
    m_node->setAnimation(1, "b", false);
    m_node->clearTracks();
    EXPECT_EQ(m_node->getCurrent(0), nullptr);
    EXPECT_EQ(m_node->getCurrent(1), nullptr);
}

TEST_F(TracksTest, TimeScaleTwoHalvesTheTime) {
    m_node->setTimeScale(2.f);
    m_node->addAnimation(0, "a", false, 0.f);
    m_node->addAnimation(0, "b", false, 0.f);
    runUntil(0.1);
    EXPECT_NEAR(m_node->getCurrent(0)->getTrackTime(), 0.2f, 1e-4);
    runUntil(0.25 - kFrame);
    EXPECT_EQ(currentName(*m_node), "a");
    runUntil(0.25 + kFrame);
    EXPECT_EQ(currentName(*m_node), "b");
    EXPECT_NEAR(m_node->getCurrent(0)->getTrackTime(), 2 * kFrame, 1e-4);
}

TEST_F(TracksTest, HigherTracksPoseOverLowerOnes) {
    m_node->setAnimation(0, "a", false);
    m_node->setAnimation(1, "b", false);
    step(1);
    EXPECT_NEAR(bone(*m_node, "head").rotation, 20.f + 20.f * kFrame, 1e-3) << "track 1 wins";
    m_node->clearTrack(1);
    step(1);
    EXPECT_NEAR(bone(*m_node, "head").rotation, 20.f * 2 * kFrame, 1e-3) << "track 0 shows again";
}

TEST_F(TracksTest, ChangesShowBeforeTheNextFrame) {
    m_node->setAnimation(0, "turn", false);
    step(60);
    const Rect turned = m_node->getBoundingBox();
    // A set from an action or timer between frames poses at once: no frame of the old pose or of setup.
    m_node->setAnimation(0, "steps", false);
    EXPECT_NEAR(bone(*m_node, "body").rotation, 10.f, 1e-4);
    EXPECT_FALSE(m_node->getBoundingBox() == turned);
}

TEST_F(TracksTest, DelaysOnEmptyAndBusyTracks) {
    // On an empty track the entry waits its delay, showing nothing of itself.
    TrackEntry* a = m_node->addAnimation(0, "a", false, 0.5f);
    EXPECT_FLOAT_EQ(a->getTrackTime(), -0.5f);
    runUntil(0.25);
    EXPECT_FLOAT_EQ(bone(*m_node, "head").rotation, 0.f);
    EXPECT_EQ(m_node->getCurrent(0), a);
    runUntil(0.75);
    EXPECT_NEAR(a->getTrackTime(), 0.25f, 1e-3);
    // A positive delay counts from the start of the entry before, even before that one ends.
    m_node->addAnimation(0, "b", false, 0.4f);
    runUntil(0.5 + 0.4 + kFrame);
    EXPECT_EQ(currentName(*m_node), "b");
    // A negative delay starts the next one that much before the end.
    m_node->addAnimation(0, "c", false, -0.2f);
    runUntil(0.9 + 0.3 + kFrame);
    EXPECT_EQ(currentName(*m_node), "c");
}

TEST_F(TracksTest, QueuingBehindAHeldEndStartsFresh) {
    m_node->setAnimation(0, "a", false);
    runUntil(2.0); // "a" ended at 0.5 s and holds
    TrackEntry* b = m_node->addAnimation(0, "b", false, 0.f);
    step(1);
    EXPECT_EQ(m_node->getCurrent(0), b);
    EXPECT_NEAR(b->getTrackTime(), kFrame, 1e-5) << "no time carried over from the held end";
}

TEST_F(TracksTest, UpdatesOnlyWhileInARunningScene) {
    m_node->setAnimation(0, "a", false);
    step(6);
    const float t = m_node->getCurrent(0)->getTrackTime();
    EXPECT_NEAR(t, 6 * kFrame, 1e-5);
    RefPtr<SkeletonAnimation> keep(m_node);
    m_node->removeFromParentAndCleanup(false);
    step(6);
    EXPECT_FLOAT_EQ(m_node->getCurrent(0)->getTrackTime(), t);
}

TEST_F(TracksTest, EntriesAreReusedSoRefillingDoesNotGrowMemory) {
    // The refill pattern of the idle chooser: clear, then queue ten, over and over.
    std::vector<const TrackEntry*> seen;
    for (int round = 0; round < 20; ++round) {
        m_node->clearTrack(0);
        for (int i = 0; i < 10; ++i) {
            const TrackEntry* e = m_node->addAnimation(0, i == 5 ? "b" : "a", false, 0.f);
            if (std::find(seen.begin(), seen.end(), e) == seen.end()) seen.push_back(e);
        }
        step(5);
    }
    EXPECT_LE(seen.size(), 10u);
}
