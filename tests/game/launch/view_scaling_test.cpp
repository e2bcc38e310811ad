// The banner report: reading the percentage, and shrinking the running scene away from the banner.
#include "launch_fixture.h"

#include "host/demoClass.h"

#include <gtest/gtest.h>

#include <climits>

using namespace engine;

namespace {

// The number is read as C's atoi does it: leading blanks, one optional sign, then digits up to the
// first other character. With no digit directly after the sign the result is 0, so "- 5" is 0 and
// not -5.
TEST(ParseScaleText, ReadsASignedDecimalPrefix) {
    // 2147483648 is one past the int range and stops at its end. The last row, with 29 digits,
    // does not fit 64 bits either, so the limit has to be applied while reading and not after
    // summing up.
    const std::pair<const char*, int> cases[] = {
        {"90", 90},
        {"-91", -91},
        {"+5", 5},
        {"  \t 42", 42},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"0099", 99},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"99999999999999999999999999999", INT_MAX},
    };
    for (auto [text, n] : cases)
        EXPECT_EQ(demoClass::ParseScaleText(text), n) << '"' << text << '"';
}

// Gives each test a running scene at full height, a banner at the bottom and a stored ratio of 1,
// so that whatever differs afterwards comes from the report.
class ViewScalingTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        runLayerScene();
        scene = Director::getInstance()->getRunningScene();
        store()->setBoolForKey(StoreKey::Ad_Gravity_Bottom, true);
        store()->setFloatForKey(StoreKey::Scale_Ratio, 1.0f);
        ASSERT_TRUE(store()->flush());
    }
    // Not owned: the director keeps the scene. After Director::reset() the pointer must not be
    // used, which is why the last test leaves it alone.
    Scene* scene = nullptr;
};

TEST_F(ViewScalingTest, BannerAtTheBottomKeepsTheTopEdge) {
    demoClass::ScaleMyView("90");
    // The report is raised by one before use: 90 becomes 91 and the scale 91 / 100 = 0.91. The
    // second log line still shows the 90 that came in.
    EXPECT_FLOAT_EQ(ScalePixels, 91.f);
    // The anchor is the point that stays put while scaling. With y at 1 the top edge holds and the
    // gap opens at the bottom, where the banner is.
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 1.0f));
    // The stored ratio has its final value at once, while the scene only starts to shrink; the
    // steps below follow it over the 0.5 s.
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 0.91f);
    EXPECT_TRUE(logged("Scale : 0.910000"));
    EXPECT_TRUE(logged("90 View Scale"));
    runUntil(0.25);
    EXPECT_GT(scene->getScaleY(), 0.91f);
    EXPECT_LT(scene->getScaleY(), 1.0f);
    runUntil(0.5 + 1e-3);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.91f);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    // The host sees the stored value.
    UserDefault::destroyInstance();
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 0.91f);
}

TEST_F(ViewScalingTest, BannerOnTopKeepsTheBottomEdge) {
    store()->setBoolForKey(StoreKey::Ad_Gravity_Bottom, false);
    demoClass::ScaleMyView("-91");
    // One is added here too, giving -90, yet the scale comes out as 0.91, the report without its
    // sign over 100, and not 0.90.
    EXPECT_FLOAT_EQ(ScalePixels, -90.f);
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.0f));
    runUntil(0.5 + 1e-3);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.91f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 0.91f);
    EXPECT_TRUE(logged("Scale : 0.910000"));
    EXPECT_TRUE(logged("-91 View Scale"));
}

// Text without a number reads as 0, plus one is 1, and so the scene ends at 1 / 100 of its height.
TEST_F(ViewScalingTest, NoNumberMeansAlmostNothingLeft) {
    demoClass::ScaleMyView("abc");
    EXPECT_FLOAT_EQ(ScalePixels, 1.f);
    runUntil(0.5 + 1e-3);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.01f);
    EXPECT_TRUE(logged("0 View Scale"));
}

TEST_F(ViewScalingTest, HugeNumberIsClampedNotWrapped) {
    demoClass::ScaleMyView("99999999999");
    // The report stops at 2147483647, and the one is added in floating point, where it cannot
    // overflow. The scale then is about 21 million.
    EXPECT_FLOAT_EQ(ScalePixels, 2147483648.f);
    EXPECT_TRUE(logged("2147483647 View Scale"));
    runUntil(0.5 + 1e-3);
    EXPECT_GT(scene->getScaleY(), 2e7f);
}

TEST_F(ViewScalingTest, FullHeightReportChangesNothing) {
    // A marker: 99 + 1 = 100 gives scale 1, which the scene already has, so neither an animation
    // nor a write may follow. Any write would replace the 0.5.
    store()->setFloatForKey(StoreKey::Scale_Ratio, 0.5f);
    demoClass::ScaleMyView("99");
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 0.5f) << "not written";
    EXPECT_TRUE(logged("Scale : 1.000000"));
    EXPECT_TRUE(logged("99 View Scale"));
}

TEST_F(ViewScalingTest, SameReportAfterTheAnimationOnlyLogs) {
    demoClass::ScaleMyView("90");
    runUntil(0.6);
    // The marker again, set after the first report has finished, so a second write of 0.91 would
    // show.
    store()->setFloatForKey(StoreKey::Scale_Ratio, 0.5f);
    Trace::clearEvents();
    demoClass::ScaleMyView("90");
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.91f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey(StoreKey::Scale_Ratio), 0.5f);
    EXPECT_EQ(events("log").size(), 2u);
}

TEST_F(ViewScalingTest, ReportDuringTheAnimationStartsItAgain) {
    demoClass::ScaleMyView("80");
    runUntil(0.25);
    ASSERT_LT(scene->getScaleY(), 1.0f);
    demoClass::ScaleMyView("90");
    // A report in mid-animation puts the scene back to full height and runs the whole 0.5 s anew:
    // started at 0.25 s, it ends at 0.75 s. Two animations left running together would both set
    // the height.
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1u) << "the new animation replaces the old";
    runUntil(0.7);
    EXPECT_GT(scene->getScaleY(), 0.91f) << "still animating 0.45 s into the new one";
    runUntil(0.75 + 1e-3);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.91f);
}

TEST_F(ViewScalingTest, WithoutARunningSceneOnlyLogs) {
    // Takes the scene away that the fixture made; the report must then get by without anything to
    // scale.
    Director::reset();
    demoClass::ScaleMyView("90");
    EXPECT_TRUE(logged("90 View Scale"));
}

} // namespace
