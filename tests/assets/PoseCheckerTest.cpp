// Unit tests of the pose checker on a toy rig: a body over three legs, drawn from one solid and one
// round atlas region stretched to each part, so that every fault is built in a line or two.
#include "PoseChecker.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace assetgen;
using nlohmann::json;

namespace {

/// The toy: skeleton units, y up. The body spans x -30..30, y 30..60; leg and leg_2 stand side by side
/// under its front (x -20..-10 and -10..0), leg_3 alone under its back (x 10..20), all 30 long. leg_3
/// has a joint cap, a disc of radius `capRadius` round its hip drawn under the body.
struct Toy {
    json doc;
    double capRadius = 7;

    Toy() {
        doc = json::parse(R"({
            "skeleton": {"x": -30, "y": 0, "width": 60, "height": 60},
            "bones": [{"name": "root"},
                      {"name": "body", "parent": "root"},
                      {"name": "leg", "parent": "body", "x": -15, "y": 30},
                      {"name": "leg_2", "parent": "body", "x": -5, "y": 30},
                      {"name": "leg_3", "parent": "body", "x": 15, "y": 30}],
            "slots": [], "skins": [{"name": "default", "attachments": {}}], "animations": {}})");
        slot("leg_3_cap", "leg_3", "disc", 0, 0, 2 * capRadius, 2 * capRadius);
        slot("leg", "leg", "solid", 0, -15, 10, 30);
        slot("leg_2", "leg_2", "solid", 0, -15, 10, 30);
        slot("leg_3", "leg_3", "solid", 0, -15, 10, 30);
        slot("body", "body", "solid", 0, 45, 60, 30);
    }
    /// Adds a slot (drawn after the others) showing `region` as a w x h box centred at (x, y) of its bone.
    void slot(const std::string& name, const std::string& bone, const std::string& region, double x, double y,
              double w, double h) {
        doc["slots"].push_back({{"name", name}, {"bone", bone}, {"attachment", name}});
        doc["skins"][0]["attachments"][name][name] = {
            {"name", region}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
    }
    void bone(const std::string& name, const std::string& parent, double x, double y) {
        doc["bones"].push_back({{"name", name}, {"parent", parent}, {"x", x}, {"y", y}});
    }
    void key(const std::string& anim, const std::string& bone, const std::string& timeline, json keys) {
        doc["animations"][anim]["bones"][bone][timeline] = std::move(keys);
    }
    std::unique_ptr<SkeletonPreview::Loaded> load() const {
        auto s = std::make_unique<SkeletonPreview::Loaded>();
        s->doc = doc;
        // The page: a solid square (its region keeps clear of the square's edge, so that a stretched box
        // stays solid up to its own edge) and a 16 x 16 disc beside it.
        s->page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 16);
        cairo_t* cr = cairo_create(s->page);
        cairo_set_source_rgb(cr, 0.8, 0.5, 0.2);
        cairo_rectangle(cr, 0, 0, 16, 16);
        cairo_fill(cr);
        cairo_arc(cr, 24, 8, 8, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s->page);
        s->regions["solid"] = {4, 4, 8, 8};
        s->regions["disc"] = {16, 0, 16, 16};
        return s;
    }
};

/// A move of a bone at 0.5 s, held until 1.2 s (the samples fall every 0.1 s).
json movedAtHalf(double x, double y) {
    return json::array({{{"time", 0}, {"x", 0}, {"y", 0}},
                        {{"time", 0.45}, {"x", 0}, {"y", 0}},
                        {{"time", 0.5}, {"x", x}, {"y", y}},
                        {{"time", 1.2}, {"x", x}, {"y", y}}});
}

json swing(double degrees) {
    return json::array(
        {{{"time", 0}, {"angle", 0}}, {{"time", 0.6}, {"angle", degrees}}, {{"time", 1.2}, {"angle", 0}}});
}

} // namespace

TEST(PoseChecker, NamesEachFaultOnOneLineWithItsAnimationTimeAndCheck) {
    struct Case {
        const char* what;
        std::function<void(Toy&)> build;
        std::vector<std::string> animations;
        std::string line; // the one failure expected (its start), empty for none
    } cases[] = {
        {"a sound rig: the body bobs and the back leg swings on its cap",
         [](Toy& t) {
             t.key("Idle", "body", "translate",
                   json::array({{{"time", 0}, {"x", 0}, {"y", 0}},
                                {{"time", 0.6}, {"x", 0}, {"y", 5}},
                                {{"time", 1.2}, {"x", 0}, {"y", 0}}}));
             t.key("Idle", "leg_3", "rotate", swing(15));
         },
         {"Idle"},
         ""},
        {"a part that comes loose: the front leg drops away from the body, still touching its neighbour",
         [](Toy& t) { t.key("Tap", "leg", "translate", movedAtHalf(0, -3)); },
         {"Tap"},
         "toy \"Tap\" at 0.50 s: check 5, leg comes loose from body (8 of 13 samples)"},
        {"a joint that opens a hole: the back leg pulls out of its socket, its cap too small to cover it",
         [](Toy& t) {
             t.doc["skins"][0]["attachments"]["leg_3_cap"]["leg_3_cap"]["width"] = 4;
             t.doc["skins"][0]["attachments"]["leg_3_cap"]["leg_3_cap"]["height"] = 4;
             t.slot("socket_left", "body", "solid", 8.5, 27, 3, 6);
             t.slot("socket_right", "body", "solid", 21.5, 27, 3, 6);
             t.key("Tap", "leg_3", "translate", movedAtHalf(0, -4));
         },
         {"Tap"},
         "toy \"Tap\" at 0.50 s: check 2, a hole of "},
        {"a part drawn twice: a second bone shows the front leg again",
         [](Toy& t) {
             t.bone("twin", "body", -15, 30);
             t.slot("twin", "twin", "solid", 0, -15, 10, 30);
         },
         {},
         "toy \"setup pose\" at 0.00 s: check 3, leg and twin overlap outside their joint caps (100 % of the "
         "smaller)"},
        {"an idle that does not move: the back leg twitches by one degree",
         [](Toy& t) { t.key("Idle", "leg_3", "rotate", swing(1)); },
         {"Idle"},
         "toy \"Idle\" at 0.00 s: check 4, the idle hardly moves"},
        {"a speck of the body's artwork away from it is ignored",
         [](Toy& t) { t.slot("speck", "body", "solid", -27, 5, 1, 1); },
         {},
         ""},
        {"a piece of the body's artwork away from it is not",
         [](Toy& t) { t.slot("blob", "body", "solid", -26, 5, 6, 6); },
         {},
         "toy \"setup pose\" at 0.00 s: check 1, the silhouette is 2 pieces"},
    };
    for (const auto& c : cases) {
        Toy toy;
        c.build(toy);
        const auto skeleton = toy.load();
        const PoseChecker::Result r = PoseChecker::check(*skeleton, "toy", c.animations);
        std::string all;
        for (const auto& line : r.failures)
            all += "\n  " + line;
        if (c.line.empty()) {
            EXPECT_TRUE(r.failures.empty()) << c.what << all;
        } else {
            ASSERT_EQ(r.failures.size(), 1u) << c.what << all;
            EXPECT_EQ(r.failures[0].rfind(c.line, 0), 0u) << c.what << all;
        }
    }
}
