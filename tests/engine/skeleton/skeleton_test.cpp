// Skeleton files and poses: keyed curves, setup pose, world transforms, bounding boxes, and what happens
// with files this runtime cannot fully show.
#include "skeleton_fixture.h"

#include <cmath>
#include <numbers>

using namespace engine;
using testing_support::SkeletonTest;

namespace {

// y(s) of a bezier from 0 to 1 with handles (1/3, 0) and (2/3, 1): its time runs linearly with s, so the
// value at time fraction s is exactly this.
double easeIn(double s) {
    return 3.0 * (1.0 - s) * s * s + s * s * s;
}

} // namespace

TEST_F(SkeletonTest, BezierRotateEvaluatesToTheExpectedAngle) {
    auto node = load("simple.json", "simple.atlas");
    ASSERT_TRUE(node->isLoaded());
    struct Case {
        float time;
        double angle;
    };
    // 3.x file: handles as fractions, 0 to 90 degrees over 1 s.
    for (Case c : {Case{0.f, 0.0}, Case{0.25f, 90 * easeIn(0.25)}, Case{0.5f, 45.0},
                   Case{0.75f, 90 * easeIn(0.75)}, Case{1.f, 90.0}}) {
        node->setAnimation(0, "turn", false);
        node->update(c.time);
        EXPECT_NEAR(bone(*node, "body").rotation, c.angle, 1e-3) << "at " << c.time;
    }
    // 4.x file: absolute handles (time, degrees), 0 to 100 degrees over 2 s.
    auto v4 = load("box.json", "box.atlas");
    ASSERT_TRUE(v4->isLoaded());
    for (Case c : {Case{0.5f, 100 * easeIn(0.25)}, Case{1.f, 50.0}, Case{1.5f, 100 * easeIn(0.75)},
                   Case{3.f, 100.0}}) {
        v4->setAnimation(0, "swing", false);
        v4->update(c.time);
        EXPECT_NEAR(bone(*v4, "arm").rotation, c.angle, 1e-3) << "at " << c.time;
    }
}

TEST_F(SkeletonTest, SteppedLinearAndSetupBeforeTheFirstKey) {
    auto node = load("simple.json", "simple.atlas");
    struct Case {
        float time, rotation, x, y, scaleX;
    };
    // "steps": rotation stepped 10 then linear 20 -> 40; translation linear; scale keyed from 0.5 s only.
    for (Case c : {Case{0.f, 10, 0, 25, 1}, Case{0.49f, 10, 9.8f, 25 - 4.9f, 1}, Case{0.5f, 20, 10, 20, 2},
                   Case{0.75f, 30, 15, 17.5f, 2}, Case{2.f, 40, 20, 15, 2}}) {
        node->setAnimation(0, "steps", false);
        node->update(c.time);
        const Bone& b = bone(*node, "body");
        EXPECT_NEAR(b.rotation, c.rotation, 1e-4) << c.time;
        EXPECT_NEAR(b.x, c.x, 1e-4) << c.time;
        EXPECT_NEAR(b.y, c.y, 1e-4) << c.time;
        EXPECT_NEAR(b.scaleX, c.scaleX, 1e-4) << c.time;
    }
    // 4.x single-axis timelines: stepped x, linear y scale.
    auto v4 = load("box.json", "box.atlas");
    v4->setAnimation(0, "swing", false);
    v4->update(0.99f);
    EXPECT_FLOAT_EQ(bone(*v4, "arm").x, 0.f);
    EXPECT_NEAR(bone(*v4, "arm").scaleY, 1.99f, 1e-5);
    v4->update(0.01f);
    EXPECT_FLOAT_EQ(bone(*v4, "arm").x, 30.f);
}

TEST_F(SkeletonTest, WorldTransformsFollowParentsCounterClockwise) {
    auto node = load("simple.json", "simple.atlas");
    node->setAnimation(0, "turn", false);
    node->update(1.f);
    node->getQuads(); // works out the world transforms
    // The body turns 90 degrees about (0, 25): the head, 50 along it, ends up straight above.
    const Bone& head = bone(*node, "head");
    EXPECT_NEAR(head.worldX, 0.f, 1e-4);
    EXPECT_NEAR(head.worldY, 75.f, 1e-4);
}

TEST_F(SkeletonTest, SetupPoseRestoresTheBones) {
    auto node = load("simple.json", "simple.atlas");
    const Rect before = node->getBoundingBox();
    node->setAnimation(0, "steps", false);
    node->update(0.75f);
    ASSERT_NE(bone(*node, "body").rotation, 0.f);
    ASSERT_FALSE(node->getBoundingBox() == before);

    node->setBonesToSetupPose();
    const Bone& b = bone(*node, "body");
    EXPECT_FLOAT_EQ(b.rotation, 0.f);
    EXPECT_FLOAT_EQ(b.x, 0.f);
    EXPECT_FLOAT_EQ(b.y, 25.f);
    EXPECT_FLOAT_EQ(b.scaleX, 1.f);
    EXPECT_FLOAT_EQ(b.scaleY, 1.f);
    EXPECT_EQ(node->getBoundingBox(), before);
}

TEST_F(SkeletonTest, SlotTimelinesAndSlotSetupPose) {
    auto node = load("simple.json", "simple.atlas");
    const int headSlot = node->getSkeletonData()->findSlot("head");
    auto slot = [&]() -> const Slot& { return node->getSkeleton()->slots()[size_t(headSlot)]; };
    EXPECT_FLOAT_EQ(slot().color.a, 128.f / 255.f);
    node->setAnimation(0, "blink", false);
    node->update(0.3f);
    ASSERT_TRUE(slot().attachment);
    EXPECT_EQ(slot().attachment->name, "head-blink");
    EXPECT_NEAR(slot().color.a, 0.3f, 1e-5);
    EXPECT_NEAR(slot().color.g, 0.3f, 1e-5);
    node->update(0.2f);
    EXPECT_EQ(slot().attachment, nullptr) << "a null key hides the slot";
    EXPECT_EQ(node->getQuads().size(), 1u);

    node->setSlotsToSetupPose();
    ASSERT_TRUE(slot().attachment);
    EXPECT_EQ(slot().attachment->name, "head");
    EXPECT_FLOAT_EQ(slot().color.a, 128.f / 255.f);
    EXPECT_EQ(node->getQuads().size(), 2u);
}

TEST_F(SkeletonTest, BoundingBoxOfARotatedRegion) {
    // "box": 100 x 50 turned 90 degrees at (10, 0) on the arm: x from -15 to 35, y from -50 to 50.
    auto node = load("box.json", "box.atlas");
    ASSERT_TRUE(node->isLoaded());
    ASSERT_EQ(node->getQuads().size(), 1u) << "the only skin, \"Default\", shows without setSkin";
    node->setPosition(200, 100);
    node->setScale(2.f);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 170.f, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 270.f, 1e-3);
    EXPECT_NEAR(box.getMinY(), 0.f, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 200.f, 1e-3);

    // The node itself turned 90 degrees clockwise: a point (x, y) goes to (y, -x).
    node->setScale(1.f);
    node->setRotation(90.f);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 200.f - 50.f, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 200.f + 50.f, 1e-3);
    EXPECT_NEAR(box.getMinY(), 100.f - 35.f, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 100.f + 15.f, 1e-3);

    // The bone turned 45 degrees: the 50 x 100 rectangle's box grows to 75 * sqrt(2) each way.
    node->setRotation(0.f);
    node->getSkeleton()->bones()[1].rotation = 45.f;
    node->update(0.f);
    box = node->getBoundingBox();
    const float half = float((25.0 + 50.0) * std::numbers::sqrt2 / 2.0);
    EXPECT_NEAR(box.size.width, 2 * half, 1e-3);
    EXPECT_NEAR(box.size.height, 2 * half, 1e-3);
}

TEST_F(SkeletonTest, ScaleAppliesToLengthsButNotToAngles) {
    auto half = load("box.json", "box.atlas", 0.5f);
    const Rect box = half->getBoundingBox();
    EXPECT_NEAR(box.size.width, 25.f, 1e-3);
    EXPECT_NEAR(box.size.height, 50.f, 1e-3);
    half->setAnimation(0, "swing", false);
    half->update(1.f);
    EXPECT_NEAR(bone(*half, "arm").x, 15.f, 1e-4);
    EXPECT_NEAR(bone(*half, "arm").rotation, 50.f, 1e-3);
}

TEST_F(SkeletonTest, UnknownFeaturesAreSkippedWithOneLinePerFile) {
    auto node = load("extras.json", "simple.atlas");
    ASSERT_TRUE(node->isLoaded());
    EXPECT_EQ(linesWith("extras.json"), 1);
    const std::string line = m_lines.empty() ? "" : m_lines.back();
    for (const char* feature :
         {"mesh attachments", "boundingbox attachments", "IK constraints", "path constraints", "events",
          "draw order timelines", "mesh deform timelines"})
        EXPECT_NE(line.find(feature), std::string::npos) << feature << " in: " << line;
    // The region part still shows and the bone timeline still plays.
    EXPECT_EQ(node->getQuads().size(), 1u);
    ASSERT_TRUE(node->setAnimation(0, "walk", true));
    node->update(0.5f);
    EXPECT_NEAR(bone(*node, "leg").rotation, 15.f, 1e-4);

    // A file without such features logs nothing.
    m_lines.clear();
    load("simple.json", "simple.atlas");
    EXPECT_EQ(linesWith("simple.json"), 0);
}

TEST_F(SkeletonTest, MissingOrMalformedFilesGiveANodeThatDrawsNothing) {
    struct Case {
        const char *json, *atlas, *named;
    };
    for (Case c : {Case{"nothing.json", "simple.atlas", "nothing.json"},
                   Case{"simple.json", "nothing.atlas", "nothing.atlas"},
                   Case{"truncated.json", "simple.atlas", "truncated.json"},
                   Case{"badparent.json", "simple.atlas", "badparent.json"},
                   Case{"simple.atlas", "simple.atlas", "simple.atlas"}}) {
        m_lines.clear();
        auto node = load(c.json, c.atlas);
        ASSERT_TRUE(node) << c.json;
        EXPECT_FALSE(node->isLoaded()) << c.json;
        EXPECT_GE(linesWith(c.named), 1) << c.json << " / " << c.atlas;
        EXPECT_TRUE(node->getQuads().empty());
        EXPECT_EQ(node->setAnimation(0, "a", false), nullptr);
        EXPECT_EQ(node->addAnimation(0, "a", false, 0.f), nullptr);
        EXPECT_EQ(node->getCurrent(0), nullptr);
        EXPECT_FALSE(node->setSkin("default"));
        node->setToSetupPose();
        node->clearTracks();
        node->update(0.1f);
        node->setPosition(5, 6);
        EXPECT_EQ(node->getBoundingBox(), Rect(5, 6, 0, 0));
    }
}

TEST_F(SkeletonTest, UnknownAnimationOrSkinLogsOnceAndChangesNothing) {
    auto node = load("simple.json", "simple.atlas");
    TrackEntry* playing = node->setAnimation(0, "loop", true);
    ASSERT_TRUE(playing);
    m_lines.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(node->setAnimation(0, "Idle_EB", false), nullptr);
        EXPECT_EQ(node->addAnimation(0, "Idle_EB", false, 0.f), nullptr);
        EXPECT_FALSE(node->setSkin("Spotted"));
    }
    EXPECT_EQ(linesWith("Idle_EB"), 1);
    EXPECT_EQ(linesWith("Spotted"), 1);
    EXPECT_EQ(node->getCurrent(0), playing);
    EXPECT_EQ(playing->getNext(), nullptr);
    // Names are matched exactly, case included.
    EXPECT_EQ(node->findAnimation("Loop"), nullptr);
    EXPECT_TRUE(node->findAnimation("loop"));
    EXPECT_TRUE(node->setSkin("default"));
}
