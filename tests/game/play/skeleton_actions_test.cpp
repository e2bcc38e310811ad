// Set and add animation actions inside sequences, on a skeleton of the asset pack.
#include "actions/CCAddAnimation.h"
#include "actions/CCSetAnimation.h"

#include "engine_fixture.h"

#include "engine/file_utils.h"
#include "engine/skeleton_animation.h"

using namespace engine;

namespace {

// Builds a skeleton from the asset pack, runs set and add animation actions on it and reads back
// which animation track 0 is playing as the virtual clock moves on. The fixture points the file
// search at the asset directory, so that has to happen before a skeleton is created. One test
// places its checks by the lengths the skeleton data reports; the other runs a cloned action and
// looks at the name and loop flag it leaves behind.
class SkeletonActions : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::getInstance()->setSearchPaths({JIGSAW_ASSET_DIR});
    }
    // An empty track gives an empty string, so a comparison fails with a readable message instead
    // of dereferencing null.
    static std::string current(SkeletonAnimation* s) {
        TrackEntry* e = s->getCurrent(0);
        return e ? e->getAnimationName() : "";
    }
};

TEST_F(SkeletonActions, SetReplacesAtOnceAndAddQueuesInSequenceOrder) {
    Layer* layer = runLayerScene();
    auto animal = SkeletonAnimation::createWithFile("Animal_1.json", "Animal_1.atlas");
    layer->addChild(animal);
    animal->setAnimation(0, "Idle", true);
    // Walk at once, then Sit, then Stand_Up, queued behind it; the pack's lengths set the times.
    const double walk = animal->findAnimation("Walk")->duration, sit = animal->findAnimation("Sit")->duration;
    // The three actions after the delay fall due together at 0.2 s. Walk therefore ends at 0.2 +
    // walk and Sit at 0.2 + walk + sit, and the checks below sit 0.05 s to either side of those
    // changes.
    animal->runAction(Sequence::create(DelayTime::create(0.2f),
                                       CCSetAnimation::create(animal.get(), "Walk", false),
                                       CCAddAnimation::create(animal.get(), "Sit", false),
                                       CCAddAnimation::create(animal.get(), "Stand_Up", false)));
    runUntil(0.1);
    EXPECT_EQ(current(animal.get()), "Idle");
    runUntil(0.3);
    EXPECT_EQ(current(animal.get()), "Walk") << "set replaces the looping idle at once";
    runUntil(0.2 + walk - 0.05);
    EXPECT_EQ(current(animal.get()), "Walk");
    runUntil(0.2 + walk + 0.05);
    EXPECT_EQ(current(animal.get()), "Sit");
    runUntil(0.2 + walk + sit + 0.05);
    EXPECT_EQ(current(animal.get()), "Stand_Up");
}

TEST_F(SkeletonActions, CopiesKeepNodeNameAndLoop) {
    auto animal = SkeletonAnimation::createWithFile("Animal_1.json", "Animal_1.atlas");
    auto set = CCSetAnimation::create(animal.get(), "Sit_Ideal", true);
    auto copy = set->clone();
    ASSERT_NE(dynamic_cast<CCSetAnimation*>(copy.get()), nullptr);
    Layer* layer = runLayerScene();
    layer->addChild(animal);
    // The copy is run and the original never is, so the name and loop flag read below can have
    // come only through the clone.
    animal->runAction(dynamicRefCast<FiniteTimeAction>(copy));
    step();
    EXPECT_EQ(current(animal.get()), "Sit_Ideal");
    EXPECT_TRUE(animal->getCurrent(0)->getLoop());
    auto add = CCAddAnimation::create(animal.get(), "Walk", false)->clone();
    EXPECT_NE(dynamic_cast<CCAddAnimation*>(add.get()), nullptr);
}

} // namespace
