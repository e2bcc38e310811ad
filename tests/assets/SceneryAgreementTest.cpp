// The verifier judges the scenery at the places the stage puts it and against the book the stage covers
// it with; those must be the play scene's.
#include "SceneryPainter.h"
#include "play/RND_Tuning.h"
#include "stage/RND_StageTable.h"

#include <gtest/gtest.h>

TEST(SceneryAgreement, TheVerifierPlacesTheSceneryAndTheBookAsTheStageDoes) {
    using assetgen::SceneryPainter;
    for (int family = 1; family <= 7; ++family) {
        const auto& routine = rnd::kSceneryRoutines[family];
        EXPECT_EQ(routine.picturesAt.x, SceneryPainter::layerCentreX(family)) << family;
        EXPECT_EQ(routine.picturesAt.y, SceneryPainter::kLayerCentreY) << family;
        ASSERT_EQ(size_t(routine.count), SceneryPainter::layers(family).size()) << family;
        for (int i = 0; i < routine.count; ++i)
            EXPECT_EQ(routine.pictures[i].file, SceneryPainter::layers(family)[size_t(i)].file) << family;
    }
    EXPECT_EQ(rnd::kCoverAt.x, 575.f) << "the book the stage area is measured on";
    EXPECT_EQ(rnd::kCoverAt.y, 385.f);
}
