// The verifier's caption table judges how small translations get; it must size the play scene's
// captions and name plate as the game does.
#include "Captions.h"
#include "play/RND_Tuning.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(CaptionAgreement, ThePlaySceneCaptionsAndNamePlateAreSizedAsTheGameSizesThem) {
    const auto& table = assetgen::Captions::all();
    const auto find = [&](const std::string& key) {
        return std::find_if(table.begin(), table.end(),
                            [&](const assetgen::Caption& c) { return c.key == key; });
    };
    for (const auto& game : rnd::kCaptions) {
        const auto it = find(game.key);
        ASSERT_NE(it, table.end()) << game.key;
        EXPECT_EQ(it->size, game.fontSize) << game.key;
        EXPECT_EQ(it->fitWidth, game.fitWidth) << game.key;
    }
    const auto plate = find("hippopotamus");
    ASSERT_NE(plate, table.end());
    EXPECT_EQ(plate->size, rnd::kNameFontSize);
    EXPECT_EQ(plate->fitWidth, rnd::kNameFitWidth);
}
