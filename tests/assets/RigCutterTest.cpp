// Unit tests of the cutter on toy artwork: a body slab over a pair of legs standing together (a near and
// a far leg side by side, as a cat stands) or a single leg; a round head cut off the body as a disc.
#include "RigCutter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace assetgen;

namespace {

/// 200 pixels square: the body spans x 40..160, y 40..100; each leg is 12 wide and hangs from the body
/// to y 180 (plus `lower` for the far one). Two legs are one thigh down to y 130 and stand 2 apart below.
struct Legs {
    int nearX, farX, lower;
};

cairo_surface_t* drawLegs(const Legs& l) {
    cairo_surface_t* art = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(art);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.6, 0.4, 0.2);
    cairo_rectangle(cr, 40, 40, 120, 60);
    cairo_rectangle(cr, l.nearX, 100, 12, 80);
    if (l.farX >= 0) {
        cairo_rectangle(cr, l.farX, 100, 12, 80 + l.lower);
        cairo_rectangle(cr, std::min(l.nearX, l.farX), 100, 26, 30);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(art);
    return art;
}

} // namespace

TEST(RigCutter, LegsStandingTogetherAreCutUpToTheBody) {
    struct Case {
        const char* what;
        Legs legs;
    } cases[] = {
        {"one leg", {60, -1, 0}},
        {"a pair, feet level", {60, 74, 0}},
        // The far foot lower than the near one: followed up from the lowest foot alone, the cut took
        // the far leg and left the near one on the body.
        {"a pair, far foot lower", {60, 74, 4}},
        {"a pair, near foot lower", {74, 60, 4}},
    };
    for (const auto& c : cases) {
        cairo_surface_t* art = drawLegs(c.legs);
        RigCutter cutter(art);
        const std::vector<RigCutter::Cut> legs = cutter.cutLegs(100);
        ASSERT_EQ(legs.size(), 1u) << c.what;
        const RigCutter::Cut& leg = legs.front();
        EXPECT_EQ(leg.parent, RigCutter::kBody) << c.what;
        // It turns at the body, not at an ankle.
        EXPECT_LT(leg.jointY, 115) << c.what;
        // Both legs from the top down to the ground are the leg's, the body keeps its slab.
        for (int x : {c.legs.nearX, c.legs.farX}) {
            if (x < 0) continue;
            for (int y : {120, 150, 175})
                EXPECT_EQ(cutter.partAt(x + 6, y), leg.part) << c.what << " at " << x + 6 << ", " << y;
        }
        EXPECT_EQ(cutter.partAt(100, 70), RigCutter::kBody) << c.what;
        cairo_surface_destroy(art);
    }
}

TEST(RigCutter, AHeadDiscTakesTheSliverItsRimLeavesAlongTheOutline) {
    // A round head of radius 30 on the body's upper left corner, with a small ear on top; the disc cut
    // round it is a little smaller than the drawn head, as a face's disc often is.
    cairo_surface_t* art = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(art);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.6, 0.4, 0.2);
    cairo_rectangle(cr, 80, 50, 100, 70);
    cairo_fill(cr);
    cairo_arc(cr, 60, 60, 30, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 60, 27, 6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(art);
    RigCutter cutter(art);
    RigCutter::Cut head;
    ASSERT_TRUE(cutter.cutDisc(60, 60, 28.5, head, 12, true));
    // Left behind, the ring round the disc would stay put while the head turns: a lip under the chin.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * M_PI / 180;
        const int x = static_cast<int>(60 + 29.3 * std::cos(a)),
                  y = static_cast<int>(60 + 29.3 * std::sin(a));
        if (x >= 78) continue; // where the head meets the body
        EXPECT_EQ(cutter.partAt(x, y), head.part) << "rim at " << degrees << " degrees";
    }
    // The ear held on by the sliver goes with the head; the body keeps its slab.
    EXPECT_EQ(cutter.partAt(60, 24), head.part);
    EXPECT_EQ(cutter.partAt(130, 85), RigCutter::kBody);
    EXPECT_EQ(cutter.partAt(81, 118), RigCutter::kBody);
    cairo_surface_destroy(art);
}

TEST(RigCutter, AHeadsCapFillsUnderAnEarAlongItsBorderWithTheBody) {
    // The head disc of the test above with an "ear" cut off it where it meets the body: the ear borders
    // the body along the disc's rim, and as the head turns a crack opens there unless the head's cap
    // (drawn under everything) has the ear's pixels along that border.
    cairo_surface_t* art = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(art);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.6, 0.4, 0.2);
    cairo_rectangle(cr, 80, 50, 100, 70);
    cairo_fill(cr);
    cairo_arc(cr, 60, 60, 30, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(art);
    RigCutter cutter(art);
    RigCutter::Cut head, ear;
    ASSERT_TRUE(cutter.cutDisc(60, 60, 28.5, head, 12, true));
    ASSERT_TRUE(cutter.cutDisc(80, 60, 8, ear));
    ASSERT_EQ(ear.parent, head.part);
    ASSERT_EQ(cutter.partAt(87, 60), ear.part);
    ASSERT_EQ(cutter.partAt(74, 60), ear.part);
    struct Case {
        int x, y;
        bool inCap;
    } cases[] = {{87, 60, true}, {74, 60, false}, {60, 60, true}, {89, 60, true}};
    for (const bool withEar : {false, true}) {
        cairo_surface_t* cap =
            cutter.capImage(head, withEar ? std::vector<int>{ear.part} : std::vector<int>{});
        cairo_surface_flush(cap);
        const unsigned char* d = cairo_image_surface_get_data(cap);
        const int stride = cairo_image_surface_get_stride(cap);
        for (const auto& c : cases) {
            const bool opaque = d[c.y * stride + c.x * 4 + 3] != 0;
            // Without the ear asked for, its pixels are a hole in the cap.
            const bool expected = c.inCap && (withEar || cutter.partAt(c.x, c.y) != ear.part);
            EXPECT_EQ(opaque, expected) << c.x << ", " << c.y << (withEar ? " with the ear" : "");
        }
        cairo_surface_destroy(cap);
    }
    cairo_surface_destroy(art);
}
