// Unit tests of the turn test on a toy artwork: a bar with a post hanging from its right end (both the
// body) and a long leg hanging from its left end, so that the leg swung right closes a pocket far from
// where it hangs, and swung left closes none.
#include "TurnRoom.h"
#include "RigCutter.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace assetgen;

namespace {

/// 200 pixels square (one pixel a square of the coarse grid). The bar spans x 20..150, y 20..40; the
/// post x 140..150, y 40..100; the leg x 30..40, y 40..165, its joint near (35, 40).
struct Toy {
    cairo_surface_t* art = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    RigCutter* cutter = nullptr;
    RigCutter::Cut leg;

    Toy() {
        cairo_t* cr = cairo_create(art);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 0.6, 0.4, 0.2);
        cairo_rectangle(cr, 20, 20, 130, 20);
        cairo_rectangle(cr, 140, 40, 10, 60);
        cairo_rectangle(cr, 30, 40, 10, 125);
        cairo_fill(cr);
        cairo_destroy(cr);
        cutter = new RigCutter(art);
        EXPECT_TRUE(cutter->cutLimb(35, 160, 5, 200, 10, leg));
    }
    ~Toy() {
        delete cutter;
        cairo_surface_destroy(art);
    }
    Toy(const Toy&) = delete;
    Toy& operator=(const Toy&) = delete;
};

} // namespace

TEST(TurnRoom, PocketWhereTheTurnedPartLands) {
    Toy toy;
    ASSERT_NEAR(toy.leg.jointX, 35, 1);
    ASSERT_NEAR(toy.leg.jointY, 40, 3);
    const TurnRoom turn(*toy.cutter, toy.leg);
    EXPECT_EQ(turn.enclosed(0), 0);
    // Turned right by 70 degrees it crosses the post: the space under the bar, between the
    // leg and the post, is closed off, far outside the leg's own box.
    struct Case {
        double degrees;
        bool pocket;
    } cases[] = {{20, false}, {45, false}, {70, true}, {-70, false}, {-120, false}};
    for (const auto& c : cases) {
        const long enclosed = turn.enclosed(c.degrees);
        if (c.pocket)
            // The triangle under the bar is about 110 x 40 / 2 pixels.
            EXPECT_GT(enclosed, 1000) << c.degrees;
        else
            // At most a pixel in the corner where the leg's edge leaves the bar.
            EXPECT_LE(enclosed, 2) << c.degrees;
    }
}

TEST(TurnRoom, PartsHungOnTheTurnedPartTurnWithIt) {
    Toy whole, footed;
    // The same leg with its foot cut off as a part of its own: carried, the foot goes where the whole leg
    // would; left behind, it stays hanging in the air.
    RigCutter::Cut foot;
    ASSERT_TRUE(footed.cutter->cutDisc(35, 150, 14, foot));
    ASSERT_EQ(foot.parent, footed.leg.part);
    const TurnRoom one(*whole.cutter, whole.leg), carried(*footed.cutter, footed.leg, {foot.part}),
        alone(*footed.cutter, footed.leg);
    for (double degrees : {30.0, 70.0, -40.0})
        EXPECT_EQ(carried.enclosed(degrees), one.enclosed(degrees)) << degrees;
    EXPECT_EQ(alone.enclosed(70), 0);
}
