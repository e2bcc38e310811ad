// Unit tests of the rig motions' limits: a leg with room on one side only never turns to the other, in
// any motion an animal of the pack plays; front and hind legs step against each other however the legs
// were cut; a sitting animal keeps its outline.
#include "RigMotion.h"
#include "AnimalTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace assetgen;

namespace {

RigRoles fourLegs() {
    RigRoles r;
    r.size = 300;
    r.legs = {"leg_1", "leg_2", "leg_3", "leg_4"};
    r.legLength = {80, 80, 80, 80};
    r.tail = "tail";
    r.ears = {"ear_1"};
    return r;
}

} // namespace

TEST(RigMotion, OneSidedLegsTurnOnlyToTheirSide) {
    for (const int side : {1, -1}) {
        RigRoles r = fourLegs();
        r.turnSide["leg_1"] = side;
        bool moved = false;
        for (const auto& animal : AnimalTable::all())
            for (const auto& name : animal.animations) {
                const Animation an = motionFor(name, r);
                const auto it = an.find("leg_1");
                if (it == an.end()) continue;
                for (const Key& k : it->second.rotate) {
                    EXPECT_GE(k.a * side, 0) << name << " at " << k.t << " s, side " << side;
                    moved = moved || k.a != 0;
                }
            }
        EXPECT_TRUE(moved) << "side " << side;
    }
    // The stomp paws backwards with a leg that has room behind it only, and does not fold it.
    RigRoles r = fourLegs();
    r.turnSide["leg_1"] = 1;
    const Animation stomp = motionFor("Tap2", r);
    EXPECT_TRUE(stomp.at("leg_1").scale.empty());
    double most = 0;
    for (const Key& k : stomp.at("leg_1").rotate)
        most = std::max(most, k.a);
    EXPECT_GE(most, 10);
}

TEST(RigMotion, FrontAndHindLegsStepAgainstEachOther) {
    // Four legs are near and far of a front and a hind pair; two are a front and a hind leg, each a
    // pair cut as one. Either way a walk swings the front against the hind, and a pair together.
    struct Case {
        std::vector<std::string> legs, front, hind;
    } cases[] = {
        {{"leg_1", "leg_2", "leg_3", "leg_4"}, {"leg_1", "leg_2"}, {"leg_3", "leg_4"}},
        {{"leg_1", "leg_2"}, {"leg_1"}, {"leg_2"}},
    };
    for (const auto& c : cases) {
        RigRoles r = fourLegs();
        r.legs = c.legs;
        r.legLength.assign(c.legs.size(), 80);
        const Animation walk = motionFor("Walk", r);
        auto angle = [&](const std::string& leg, size_t k) { return walk.at(leg).rotate.at(k).a; };
        bool swung = false;
        for (size_t k = 0; k < walk.at("leg_1").rotate.size(); ++k) {
            for (const auto& leg : c.front)
                EXPECT_NEAR(angle(leg, k), angle(c.front[0], k), 1e-9) << c.legs.size() << " legs, " << leg;
            for (const auto& leg : c.hind)
                EXPECT_NEAR(angle(leg, k), -angle(c.front[0], k), 1e-9) << c.legs.size() << " legs, " << leg;
            swung = swung || std::abs(angle("leg_1", k)) > 1;
        }
        EXPECT_TRUE(swung) << c.legs.size() << " legs";
    }
}

TEST(RigMotion, ASittingAnimalKeepsItsOutline) {
    // Folded legs take their lost length out of the outline; the verifier allows 5 % of it. Short legs
    // fold deep, whole legs (a fifth of the outline) fold less, and every animal still crouches.
    for (const double share : {0.03, 0.08, 0.2, 0.3}) {
        RigRoles r = fourLegs();
        r.legShare = share;
        const Animation sit = motionFor("Sit", r);
        double fold = 1;
        for (const Key& k : sit.at("leg_1").scale)
            fold = std::min(fold, k.b);
        EXPECT_LE((1 - fold) * share, 0.045) << "legs " << share << " of the outline";
        EXPECT_LE(fold, 0.9) << "legs " << share << " of the outline";
    }
}
