// Unit tests of the rig motions' limits: a leg with room on one side only never turns to the other, in
// any motion an animal of the pack plays.
#include "RigMotion.h"
#include "AnimalTable.h"

#include <gtest/gtest.h>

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
