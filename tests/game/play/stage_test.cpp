// The solved-picture stage on the virtual clock: scenery, the book cover, the idle chooser's pacing,
// the animals' reactions with their sounds and busy times, and queues that stay bounded.
#include "play_fixture.h"
#include "stage/RND_StageTable.h"

#include "engine/director.h"
#include "engine/random.h"
#include "engine/skeleton_animation.h"

#include <gtest/gtest.h>

namespace play_test {
namespace {

using engine::SkeletonAnimation;

// Puts a numbered picture's stage on screen, moves the virtual clock to chosen moments and
// compares the skeletons' animation queues, the effect trace and the busy flags with what is
// expected there. Most tests follow one path: build the stage, wait until it takes touches, clear
// the trace, seed the shared random source, tap an animal, then check shortly before and after a
// deadline. Because the reactions are picked by random draws, seeding has to come right before the
// tap. Times are counted either from the moment the stage appeared or from the tap.
class StageTest : public PlayTest {
protected:
    // Turns a length of time into the absolute time that runUntil takes.
    void runFor(double seconds) { runUntil(engine::Director::getInstance()->getTotalTime() + seconds); }
    /// Seeds the random source so that its next draw satisfies `want`.
    static void seedFor(const std::function<bool(uint32_t)>& want) {
        // Tries seeds 1, 2, 3 and so on with a private generator, and gives the first match to the
        // shared one, which then repeats the same first draw. This holds for one draw only: any
        // draw made between this call and the code under test uses it up. A condition that no draw
        // can meet would loop forever.
        for (uint32_t s = 1;; ++s) {
            engine::Random probe(s);
            if (want(probe.next())) {
                engine::Random::shared().seed(s);
                return;
            }
        }
    }
    static std::string current(SkeletonAnimation* n, int track) {
        const auto* e = n->getCurrent(track);
        return e ? e->getAnimationName() : "";
    }
    // Counts the entries waiting behind the current one, which is itself left out: a track playing
    // one animation with two behind it gives 2, and an empty track gives 0. The list from queue()
    // is one longer whenever something is playing.
    static int queued(SkeletonAnimation* n, int track) {
        int k = 0;
        if (const auto* e = n->getCurrent(track))
            for (auto* q = e->getNext(); q; q = q->getNext())
                ++k;
        return k;
    }
    /// Names queued on a track, current first.
    static std::vector<std::string> queue(SkeletonAnimation* n, int track) {
        std::vector<std::string> v;
        for (auto* e = n->getCurrent(track); e; e = e->getNext())
            v.push_back(e->getAnimationName());
        return v;
    }
};

// What one picture's stage should hold: a null framePattern means that no frame-animated scenery
// is expected, leaves is the number of particle systems, and coverWait is how many seconds the
// cover stays opaque before it fades.
struct SceneryCase {
    int view;
    const char* bottomFile; // the first scenery picture
    const char* framePattern;
    int leaves;
    float coverWait;
};

TEST_F(StageTest, EachSceneryFamilyStacksItsPicturesUnderTheAnimalsAndFadesTheCover) {
    const SceneryCase cases[] = {
        {1, "Animation_Playarea_Puzzle1_sky.png", "Animation_Playarea_water_%d.png", 0, 0.3f},
        {2, "Animation_Playarea_Puzzle2_sky.png", nullptr, 2, 0.3f},
        {5, "Animation_Playarea_Puzzle3_sky.png", nullptr, 2, 0.3f},
        {4, "Ainamation_Playarea_Puzzle4_sky.png", nullptr, 2, 0.3f},
        {3, "Animation_Playarea_Puzzle5_sand.png", nullptr, 0, 0.3f},
        {24, "Animation_Playarea_Puzzle6_sand.png", "Animation_Playarea_Puzzle6_%d.png", 0, 0.3f},
        {6, "Animation_Playarea_Puzzle7_sand.png", "Animation_Playarea_Puzzle7_%d.png", 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        RND* r = stage(c.view);
        engine::Layer* layer = r->getStageLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getParent(), r);
        EXPECT_EQ(layer->getLocalZOrder(), 5);
        int particles = 0, scenery = 0;
        for (engine::Node* n : layer->getChildren()) {
            if (n->typeName() == "ParticleSystem") {
                ++particles;
                EXPECT_EQ(n->getLocalZOrder(), 5);
            }
            // The book cover is a Sprite in the same layer, so it has to be left out or the
            // scenery count would be one too high.
            if (n->typeName() == "Sprite" && n != r->getBookCover()) {
                ++scenery;
                EXPECT_EQ(n->getLocalZOrder(), 5);
            }
        }
        EXPECT_EQ(particles, c.leaves);
        // Two lookups: the picture number gives its scenery routine, and the routine gives the
        // number of pictures it stacks.
        EXPECT_EQ(scenery, rnd::kSceneryRoutines[rnd::kSceneryRoutine[c.view]].count);
        EXPECT_EQ(r->getAnimalNode()->getLocalZOrder(), 7);
        EXPECT_EQ(r->getBookCover()->getLocalZOrder(), 8);
        EXPECT_EQ(r->getFramedScenery() != nullptr, c.framePattern != nullptr);
        // The main pair: the shadow first (drawn under), 3 units left and below.
        const auto& kids = layer->getChildren();
        // Position in the layer's child list. A node that is not in the list gives the list's
        // size, which is larger than any real position.
        const auto at = [&](engine::Node* n) {
            return std::find(kids.begin(), kids.end(), n) - kids.begin();
        };
        EXPECT_LT(at(r->getAnimalShadowNode()), at(r->getAnimalNode()));
        EXPECT_FLOAT_EQ(r->getAnimalNode()->getPositionX() - r->getAnimalShadowNode()->getPositionX(), 3.f);
        // The cover: opaque until its wait, gone one second later.
        runUntil(m_stageAt + c.coverWait - 0.02);
        // With a wait of 0.3 s the cover is checked at 0.28 s and 1.32 s; with 0.5 s, at 0.48 s
        // and 1.52 s. The 0.02 s margin keeps both checks off the exact moments of change.
        EXPECT_EQ(r->getBookCover()->getOpacity(), 255);
        runUntil(m_stageAt + c.coverWait + 1.0 + 0.02);
        EXPECT_EQ(r->getBookCover()->getOpacity(), 0);
    }
}

TEST_F(StageTest, AFrameLoopShowsTenFramesASecond) {
    RND* r = stage(1);
    engine::Sprite* water = r->getFramedScenery();
    ASSERT_NE(water, nullptr);
    runFor(0.05);
    int changes = 0;
    auto* last = water->getTexture();
    for (int i = 0; i < 120; ++i) { // two seconds
        step();
        // Texture pointers are compared, so a picture counts once when it appears, however many
        // steps it stays. Twenty changes in 120 steps is one every six steps.
        if (water->getTexture() != last) ++changes;
        last = water->getTexture();
    }
    EXPECT_EQ(changes, 20);
}

struct IdleCase {
    int view;
    float interval;
    const char* variant; // queued first on track 1 by the pair form (null: a random pick)
};

TEST_F(StageTest, ThePairFormQueuesItsPairAtEachPicturesInterval) {
    const IdleCase cases[] = {{3, 2.5f, "Idle_EB"}, {4, 2.0f, "Idle"},   {15, 1.8f, "Idle_Eb"},
                              {11, 2.0f, nullptr},  {22, 2.5f, nullptr}, {24, 2.0f, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        RND* r = stage(c.view);
        // The queue may already hold entries when the stage appears, so the check before the
        // interval is against this count and not against zero.
        const int before = queued(r->getAnimalNode(), 1);
        runUntil(m_stageAt + c.interval - 0.05);
        EXPECT_EQ(queued(r->getAnimalNode(), 1), before);
        runUntil(m_stageAt + c.interval + 0.05);
        const auto q = queue(r->getAnimalNode(), 1);
        ASSERT_GE(q.size(), 2u);
        if (c.variant) {
            // The tick appends two entries, so the second from the end is the first of the new
            // pair, whatever was queued before it. For picture 3 this is read at 2.55 s, after the
            // check at 2.45 s found nothing added.
            EXPECT_EQ(q[q.size() - 2], c.variant);
        }
        EXPECT_EQ(queue(r->getAnimalShadowNode(), 1), q) << "the shadow gets the same calls";
    }
}

TEST_F(StageTest, PictureNinesGiraffesTakeOppositeVariantsInTheSameTick) {
    for (int tick = 1; tick <= 6; ++tick) {
        RND* r = stage(9);
        // A new stage is built for each count and run just past that many ticks, for example 7.55
        // s for the third, so the last pair in each queue belongs to that tick.
        runUntil(m_stageAt + 2.5 * tick + 0.05);
        const auto a = queue(r->getAnimalNode(), 1), b = queue(r->getAnimal2Node(), 1);
        ASSERT_GE(a.size(), 2u);
        ASSERT_GE(b.size(), 2u);
        const std::string va = a[a.size() - 2], vb = b[b.size() - 2];
        EXPECT_NE(va, vb);
        // Which giraffe gets which variant is left open; what must hold is that the two differ.
        // The names are compared exactly, including the different case of Eb and EB.
        EXPECT_TRUE((va == "Idle_Eb" && vb == "Idle2_EB") || (va == "Idle2_EB" && vb == "Idle_Eb"))
            << va << vb;
    }
}

TEST_F(StageTest, PicturesOneAndFiveRefillOnlyWhenTheQueueHasRunDown) {
    for (int view : {1, 5}) {
        SCOPED_TRACE(view);
        RND* r = stage(view);
        // The starting count is taken after the stage is built, so the first filling is not
        // counted as a refill.
        int refills = 0, last = queued(r->getAnimalNode(), 0);
        for (int i = 0; i < 60 * 40; ++i) {
            step();
            const int now = queued(r->getAnimalNode(), 0);
            // Playing through the queue can only shorten it, so a count that grows within one step
            // marks a refill. Nine waiting entries plus the current one make a full round of ten.
            if (now > last) {
                ++refills;
                EXPECT_LE(last, 1) << "refilled with entries still queued";
                EXPECT_EQ(now, 9);
                EXPECT_EQ(current(r->getAnimalNode(), 1), "Idle");
            }
            last = now;
        }
        EXPECT_GE(refills, 2);
        EXPECT_LE(refills, 8);
    }
}

TEST_F(StageTest, TheCatsIdleQueueStaysAtAPairAtMost) {
    RND* r = stage(2);
    for (int i = 0; i < 60 * 30; ++i) {
        step();
        // Checked after each of the 1800 steps, so even a brief overshoot is caught, and the
        // assert stops at the first one.
        ASSERT_LE(queued(r->getAnimalNode(), 1), 2);
    }
}

// One reaction to force: choice is the condition the first random draw must meet to select it,
// animation is the start of the expected name on track 1, and busy is how many seconds the animal
// ignores taps.
struct ReactionCase {
    int view;
    std::function<bool(uint32_t)> choice;
    const char* sound; // null: silent
    const char* animation;
    float busy;
};

TEST_F(StageTest, ATapPlaysTheAnimalsReactionWithItsSoundForItsBusyTime) {
    const auto any = [](uint32_t) { return true; };
    const ReactionCase cases[] = {
        {3, any, "Chameleon.mp3", "Tap", 2.5f},
        {2, [](uint32_t v) { return (v & 1) == 0; }, "Cat Anim2.mp3", "Tap2", 2.5f},
        {6, [](uint32_t v) { return v % 3 == 2; }, nullptr, "Jump", 2.5f},
        {6, [](uint32_t v) { return v % 3 == 0; }, "Dog 2.mp3", "Tap2", 2.5f},
        {11, [](uint32_t v) { return v % 4 == 0; }, "Gorilla jump.mp3", "idel3", 2.5f},
        {19, any, "Lion movement.mp3", "movement", 2.5f},
        {21, [](uint32_t v) { return (v & 1) == 1; }, "Monkey.mp3", "Swing_Start", 2.5f},
        {23, [](uint32_t v) { return (v & 1) == 1; }, "Tiger.mp3", "Movement_Demo", 3.0f},
        {24, [](uint32_t v) { return v % 5 != 2; }, "Turtle.mp3", "Anim", 3.0f},
        {24, [](uint32_t v) { return v % 5 == 2; }, nullptr, "Walk", 6.6f},
        {5, [](uint32_t v) { return (v & 1) == 1; }, "Deer tap.mp3", "jump", 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + " " + c.animation);
        RND* r = stage(c.view);
        untilStageTouch();
        clearTrace();
        // The trace is cleared and the seed set just before the tap, so the sounds found belong to
        // this tap and its first draw picks the reaction. For the turtle, a draw with remainder 2
        // by 5 gives the silent walk of 6.6 s, and the other remainders give Anim with its sound.
        seedFor(c.choice);
        SkeletonAnimation* animal = r->getAnimalNode();
        const Vec2 p = middle(animal);
        tap(p);
        EXPECT_NE(r->getAnimalWalk(), 0);
        const auto sounds = effects("play");
        if (c.sound) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].file, c.sound);
        } else {
            // The message is evaluated only when the check fails, and then there is a first sound
            // to name.
            EXPECT_TRUE(sounds.empty()) << sounds[0].file;
        }
        // (The turtle's walk is "Walk" or "Walk2" by a second draw.)
        EXPECT_EQ(current(animal, 1).rfind(c.animation, 0), 0u) << current(animal, 1);
        EXPECT_EQ(current(r->getAnimalShadowNode(), 1), current(animal, 1));
        // A second tap while busy does nothing.
        clearTrace();
        tap(middle(animal));
        EXPECT_TRUE(effects("play").empty());
        const double tapped = engine::Director::getInstance()->getTotalTime();
        // The flag is read 0.1 s to either side of the end: for 2.5 s it must still be set at 2.4
        // s and be back to 0 at 2.6 s. The ignored second tap in between must not extend it.
        runUntil(tapped + c.busy - 0.1);
        EXPECT_NE(r->getAnimalWalk(), 0);
        runUntil(tapped + c.busy + 0.1);
        EXPECT_EQ(r->getAnimalWalk(), 0);
    }
}

TEST_F(StageTest, PictureOnesCamelsWalkOutAndComeBackWhereTheyStarted) {
    RND* r = stage(1);
    untilStageTouch();
    SkeletonAnimation* main = r->getAnimalNode();
    SkeletonAnimation* second = r->getAnimal2Node();
    ASSERT_NE(second, nullptr);
    const Vec2 mainAt = main->getPosition(), secondAt = second->getPosition();
    seedFor([](uint32_t v) { return (v & 1) == 0; }); // walk
    tap(middle(main));
    EXPECT_NE(r->getAnimalWalk(), 0);
    EXPECT_EQ(r->getAnimal2Walk(), 0);
    // The first tap has drawn from the shared source, so the second camel needs a seed of its own
    // to be sure of walking too.
    seedFor([](uint32_t v) { return (v & 1) == 0; });
    tap(middle(second));
    EXPECT_NE(r->getAnimal2Walk(), 0);
    const double t0 = engine::Director::getInstance()->getTotalTime();
    EXPECT_EQ(current(second, 1), "Walk");
    // The second camel waits 3.0 s off to the right before it walks back.
    runUntil(t0 + 0.1 + 3.0 + 0.05);
    // Read at 3.15 s, just after the walk out ends at 3.1 s, and again at 6.0 s, just before the
    // wait ends at 6.1 s. Equal positions show that the camel stood still in between; by 9.2 s it
    // has to be back at its start.
    const float waiting = second->getPositionX();
    EXPECT_GT(waiting, secondAt.x + 700.f);
    runUntil(t0 + 0.1 + 3.0 + 2.9);
    EXPECT_FLOAT_EQ(second->getPositionX(), waiting);
    runUntil(t0 + 9.2);
    EXPECT_FLOAT_EQ(second->getPositionX(), secondAt.x);
    EXPECT_FLOAT_EQ(second->getPositionY(), secondAt.y);
    EXPECT_FLOAT_EQ(main->getPositionX(), mainAt.x);
    EXPECT_EQ(r->getAnimal2Walk(), 0);
    EXPECT_GE(played("Camel walk.mp3").size(), 4u);
}

TEST_F(StageTest, TheQueuesStayBoundedOverTenMinutesOnEveryStage) {
    for (int view = 1; view <= 24; ++view) {
        SCOPED_TRACE(view);
        RND* r = stage(view);
        untilStageTouch();
        int longest = 0;
        for (int second = 0; second < 600; ++second) {
            // Ten steps of 0.1 s make one second, so the loop covers 600 seconds. The main animal
            // is tapped every fourth second and the second one, where there is one, every eighth,
            // so reactions and idle refills keep meeting in the queues.
            step(10, 0.1f);
            if (second % 4 == 0) {
                if (auto* a = r->getAnimalNode()) tap(middle(a));
                if (auto* b = r->getAnimal2Node(); b && second % 8 == 0) tap(middle(b));
            }
            for (SkeletonAnimation* n : {r->getAnimalNode(), r->getAnimalShadowNode(), r->getAnimal2Node(),
                                         r->getAnimal2ShadowNode()})
                if (n)
                    for (int t = 0; t < 2; ++t)
                        longest = std::max(longest, queued(n, t));
        }
        EXPECT_LE(longest, 10);
    }
}

TEST_F(StageTest, ATapOverBothCamelsGoesToTheIdleOneThenToTheOther) {
    RND* r = stage(1);
    untilStageTouch();
    SkeletonAnimation* main = r->getAnimalNode();
    SkeletonAnimation* second = r->getAnimal2Node();
    // The pack's camels stand apart; bring the small one in front of the big one to test the order.
    second->setPosition(main->getPosition());
    const Vec2 p = middle(second);
    // The test means something only if the point lies on both camels, so this stops it if the
    // boxes do not overlap there.
    ASSERT_TRUE(main->getBoundingBox().containsPoint(p));
    seedFor([](uint32_t v) { return (v & 1) == 1; }); // sit
    tap(p);
    EXPECT_NE(r->getAnimalWalk(), 0);
    EXPECT_EQ(r->getAnimal2Walk(), 0);
    // Seeded again because the first tap used the draw; an odd draw makes this camel sit as well.
    seedFor([](uint32_t v) { return (v & 1) == 1; });
    tap(p);
    EXPECT_NE(r->getAnimal2Walk(), 0) << "the main camel is busy, so the second one takes the tap";
    // Both busy: the tap goes on to the menu button (not hit here) and changes nothing.
    clearTrace();
    tap(p);
    EXPECT_TRUE(effects("play").empty());
}

TEST_F(StageTest, TheCamelSitsThroughTenIdlesAndQueuesItsStandUpTwoSecondsLater) {
    RND* r = stage(1);
    untilStageTouch();
    clearTrace();
    seedFor([](uint32_t v) { return (v & 1) == 1; });
    SkeletonAnimation* camel = r->getAnimalNode();
    tap(middle(camel));
    const double t0 = engine::Director::getInstance()->getTotalTime();
    EXPECT_EQ(played("Camel sit.mp3").size(), 1u);
    // Both plays are already in the trace right after the tap, long before the Stand_Up animation
    // is queued.
    EXPECT_EQ(played("Camel stand up.mp3").size(), 2u)
        << "once from the animal's sequence, once from the shadow's";
    EXPECT_EQ(current(camel, 1), "Sit");
    auto q = queue(camel, 0);
    const std::vector<std::string> sitting = {"Sit_Ideal",    "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                              "Sit_Ideal_EB", "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                              "Sit_Ideal_EB", "Sit_Ideal"};
    EXPECT_EQ(q, sitting) << "four sits, a blink, three sits, a blink, one sit";
    runUntil(t0 + 2.05);
    // The stand-up joins the back of track 0 and does not replace the sits, so it is looked for as
    // the last entry; the shadow's queue must match entry for entry.
    q = queue(camel, 0);
    EXPECT_EQ(q.back(), "Stand_Up");
    EXPECT_EQ(queue(r->getAnimalShadowNode(), 0), q);
    // The busy time here is 15 s from the tap, far longer than the two seconds after which the
    // stand-up is queued.
    runUntil(t0 + 14.9);
    EXPECT_NE(r->getAnimalWalk(), 0);
    runUntil(t0 + 15.1);
    EXPECT_EQ(r->getAnimalWalk(), 0);
}

TEST_F(StageTest, TheTraceFollowsEveryAnimationChange) {
    RND* r = stage(3);
    untilStageTouch();
    clearTrace();
    tap(middle(r->getAnimalNode()));
    std::vector<std::string> ops;
    for (const auto& e : engine::Trace::events()) {
        // The defaults let events without these keys pass through the filter without throwing.
        if (e.value("kind", "") != "animation" || e.value("node", "") != "Animal_3.json") continue;
        ops.push_back(e.value("op", "") + " " + std::to_string(e.value("track", -1)) + " " +
                      e.value("name", "") +
                      (e.contains("loop") ? (e["loop"].get<bool>() ? " loop" : " once") : ""));
    }
    // Calls without a track show the default -1, and calls without a name end in a space, hence
    // "setup -1 ". The whole list is compared, so an extra, missing or reordered call fails.
    const std::vector<std::string> want = {"setup -1 ", "clear 0 ", "set 1 Tap once", "add 1 Idle once",
                                           "add 1 Idle once"};
    EXPECT_EQ(ops, want);
}

// The stage table places and sizes the pack's skeletons: at its scale and position every animal of every
// picture stands whole on the open book (145..1005 x 35..735), and big enough for a child to tap.
TEST_F(StageTest, ThePacksAnimalsStandOnTheBookAtTheirTablePlaces) {
    // Origin and size, so the far corner is 145 + 860 = 1005 and 35 + 700 = 735.
    const engine::Rect book(145, 35, 860, 700);
    for (int view = 1; view <= 24; ++view) {
        SCOPED_TRACE(view);
        RND* r = stage(view);
        untilStageTouch();
        for (SkeletonAnimation* n :
             {r->getAnimalNode(), r->getAnimalShadowNode(), r->getAnimal2Node(), r->getAnimal2ShadowNode()}) {
            if (!n) continue;
            const engine::Rect box =
                n->getParent()->getNodeToWorldTransform().applyToRect(n->getBoundingBox());
            EXPECT_GE(box.getMinX(), book.getMinX()) << n->getFileName();
            EXPECT_GE(box.getMinY(), book.getMinY()) << n->getFileName();
            EXPECT_LE(box.getMaxX(), book.getMaxX()) << n->getFileName();
            EXPECT_LE(box.getMaxY(), book.getMaxY()) << n->getFileName();
            // The smaller side is tested, so a long but thin animal does not pass on its length
            // alone.
            EXPECT_GT(std::min(box.size.width, box.size.height), 100.f) << n->getFileName();
        }
    }
}

} // namespace
} // namespace play_test
