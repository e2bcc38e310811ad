// The play scene's set-up: edge numbers, masks, markers, the scatter, the dispatch order, replay, the way
// back and the captions.
#include "play_fixture.h"

#include "panels/SettingPanel.h"
#include "screen/CCTransitionRoundFade.h"
#include "screen/LabelWrap.h"

#include "engine/device.h"

#include <map>
#include <set>

using namespace engine;
using namespace play_test;

namespace {

// Tables --------------------------------------------------------------------------------------------

TEST(EdgeNumbers, ThreeByThreeReadsAsTheTable) {
    // Each row holds left, top, right, bottom for one cell, cells in row-major order. Neighbours
    // repeat a number: cell 0 has right 3 and cell 1 has left 3, while cell 0 has bottom 4 and
    // cell 3, below it, has top 4.
    const int expected[9][4] = {{2, 1, 3, 4},     {3, 5, 7, 6},     {7, 8, 10, 9},
                                {11, 4, 12, 13},  {12, 6, 14, 15},  {14, 9, 16, 17},
                                {18, 13, 19, 20}, {19, 15, 21, 22}, {21, 17, 23, 24}};
    const auto cells = RND::EdgeNumbers(3, 3);
    // An assertion, not an expectation, because the loop below indexes nine cells and must not run
    // on a shorter result.
    ASSERT_EQ(cells.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(cells[i].left, expected[i][0]) << "cell " << i;
        EXPECT_EQ(cells[i].top, expected[i][1]) << "cell " << i;
        EXPECT_EQ(cells[i].right, expected[i][2]) << "cell " << i;
        EXPECT_EQ(cells[i].bottom, expected[i][3]) << "cell " << i;
    }
}

struct GridCase {
    int rows, columns;
};
class EveryGrid : public ::testing::TestWithParam<GridCase> {};

// Checks the numbering by its properties instead of a table, so it holds for grids of unequal
// sides too: a shared edge carries one number in both cells, and the numbers in use are exactly 1
// to the edge count.
TEST_P(EveryGrid, NeighboursShareNumbersAndEveryEdgeHasItsOwn) {
    const auto [rows, columns] = GetParam();
    const auto cells = RND::EdgeNumbers(rows, columns);
    ASSERT_EQ(cells.size(), size_t(rows * columns));
    // Maps an edge number to how often it occurs. The map is ordered, so its first and last keys
    // are the lowest and highest numbers in use.
    std::map<int, int> uses;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto& e = cells[size_t(r * columns + c)];
            for (int n : {e.left, e.top, e.right, e.bottom}) {
                EXPECT_NE(n, 0);
                ++uses[n];
            }
            // The last column has no right-hand neighbour and the last row none below, so both
            // comparisons are guarded against indexing past the grid.
            if (c + 1 < columns) {
                EXPECT_EQ(e.right, cells[size_t(r * columns + c + 1)].left);
            }
            if (r + 1 < rows) {
                EXPECT_EQ(e.bottom, cells[size_t((r + 1) * columns + c)].top);
            }
        }
    // Each row has columns + 1 upright edges and each column has rows + 1 level ones, which sums
    // to this. For 3 by 3 it gives 18 + 3 + 3 = 24, the highest number in the table above; for 2
    // by 3 it gives 12 + 2 + 3 = 17.
    const int edges = 2 * rows * columns + rows + columns; // inner edges counted once, outer ones too
    EXPECT_EQ(int(uses.size()), edges);
    // The three checks work together: as many distinct whole numbers as there are edges, the
    // lowest 1 and the highest equal to the count, leave no room for a gap.
    EXPECT_EQ(uses.begin()->first, 1);
    EXPECT_EQ(uses.rbegin()->first, edges) << "numbers run from 1 without gaps";
    // An edge borders two cells at most, so a third use would mean that two different edges share
    // a number.
    for (auto [n, count] : uses)
        EXPECT_LE(count, 2) << "edge " << n;
}

// Asks for the mask of the last row in column 1, so on a grid of unequal sides swapped arguments
// show up. For 2 rows and 3 columns the name is Puzzle_2B3_r_2_c_1.png.
TEST_P(EveryGrid, MaskNamesCarryRowsThenColumns) {
    const auto [rows, columns] = GetParam();
    const std::string tag = "Puzzle_" + std::to_string(rows) + "B" + std::to_string(columns) + "_";
    EXPECT_EQ(RND::MaskFileName(rows, columns, rows, 1), tag + "r_" + std::to_string(rows) + "_c_1.png");
}

INSTANTIATE_TEST_SUITE_P(Grids, EveryGrid,
                         ::testing::Values(GridCase{2, 2}, GridCase{2, 3}, GridCase{3, 2}, GridCase{3, 3}),
                         [](const auto& info) {
                             // Names the instance after its grid, such as 2x3. GoogleTest accepts
                             // only letters, digits and underscores here, and the names within a
                             // suite must differ.
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns);
                         });

TEST(MaskNames, ThreeByTwoAndTwoByThree) {
    EXPECT_EQ(RND::MaskFileName(3, 2, 1, 1), "Puzzle_3B2_r_1_c_1.png");
    EXPECT_EQ(RND::MaskFileName(2, 3, 2, 1), "Puzzle_2B3_r_2_c_1.png");
}

// The scene ------------------------------------------------------------------------------------------

class PlaySetup : public PlayTest, public ::testing::WithParamInterface<GridCase> {};

// Examines the scene before this test advances the clock, so it sees the assembled picture that
// the later scatter starts from.
TEST_P(PlaySetup, RightAfterSetUpEveryPieceIsAtItsTargetWithItsMarkers) {
    const auto [rows, columns] = GetParam();
    RND* r = start(1, rows, columns);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(No_Of_Rows, rows);
    EXPECT_EQ(No_Of_Columns, columns);
    ASSERT_EQ(r->getPieceCount(), rows * columns);
    // Only the smallest grid enlarges its markers; the other three instances expect them at
    // natural size.
    const float markerScale = rows == 2 && columns == 2 ? 1.5f : 1.0f;
    // The expected marker numbers come from the same function that the table test pins down, so
    // this test only has to show that the scene applies them to the right pieces.
    const auto edges = RND::EdgeNumbers(rows, columns);
    for (int k = 0; k < r->getPieceCount(); ++k) {
        Layer* layer = r->getPieceLayer(k);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPosition(), Vec2(0, 0)) << "layer " << k;
        // The flat 19 applies at set-up only. Once groups are dropped, the order also depends on
        // the piece count and the group size, which the playing tests check.
        EXPECT_EQ(layer->getLocalZOrder(), 19);
        ASSERT_EQ(layer->getChildrenCount(), 1u);
    }
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= columns; ++col) {
            // Rows and columns count from 1 but layers from 0 in row-major order, and a piece's
            // tag is its layer index plus 1. On a 2 by 3 grid, row 2 column 1 is layer 3 with tag
            // 4.
            const int k = (row - 1) * columns + (col - 1);
            JigsawSprite* piece = r->getPiece(row, col);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->getParent(), r->getPieceLayer(k));
            EXPECT_EQ(piece->getTag(), k + 1);
            EXPECT_EQ(piece->getLocalZOrder(), 3);
            // The piece carries its board place inside its layer and the layer sits at the origin,
            // so moving a layer by some offset shifts its pieces by that offset from their places.
            EXPECT_EQ(piece->getPosition(), RND::TargetPosition(rows, columns, row, col));
            EXPECT_EQ(piece->getContentSize(), r->getMaskSprite(row, col)->getContentSize());
            const auto& e = edges[size_t(k)];
            EXPECT_EQ(piece->getLEFT_Tag(), e.left);
            EXPECT_EQ(piece->getBOTTOM_Tag(), e.bottom);
            ASSERT_EQ(piece->getChildrenCount(), 4u);
            // Same order as the places array below. The loop pairs number, place and child by
            // index, so the three sequences must stay in step: left, top, right, bottom.
            const int numbers[4] = {e.left, e.top, e.right, e.bottom};
            const Size s = piece->getContentSize();
            // Each marker lies 50 units in from the middle of its side, measured from the piece's
            // own lower left corner.
            const Vec2 places[4] = {{50, s.height / 2},
                                    {s.width / 2, s.height - 50},
                                    {s.width - 50, s.height / 2},
                                    {s.width / 2, 50}};
            for (size_t m = 0; m < 4; ++m) {
                Node* marker = piece->getChildren()[m];
                EXPECT_EQ(marker->getTag(), numbers[m]);
                EXPECT_FALSE(marker->isVisible());
                EXPECT_FLOAT_EQ(marker->getScaleX(), markerScale);
                EXPECT_FLOAT_EQ(marker->getScaleY(), markerScale);
                EXPECT_EQ(marker->getPosition(), places[m]);
                // The label is looked up on the marker, not on the piece, so a marker that itself
                // has tag 1, such as the top one of the first piece, causes no mix-up.
                auto* label = dynamic_cast<Label*>(marker->getChildByTag(1));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getString(), std::to_string(numbers[m]));
            }
            EXPECT_FALSE(r->getMaskSprite(row, col)->isVisible());
        }
    // The full picture stays hidden and both kinds of input are off until the opening sequence has
    // run.
    EXPECT_FALSE(r->getPictureSprite()->isVisible());
    EXPECT_FALSE(r->isTouchEnabled());
    EXPECT_FALSE(r->isKeypadEnabled());
}

// Samples the opening at two moments: at 0.5 s the pieces still form the picture, and just after
// 1.5 s they have come to rest in scattered places.
TEST_P(PlaySetup, AfterTheScatterEveryCentreLiesInTheSquareAroundTheBoard) {
    const auto [rows, columns] = GetParam();
    RND* r = start(1, rows, columns);
    runUntil(0.5);
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= columns; ++col)
            EXPECT_EQ(pieceCentre(r, row, col), RND::TargetPosition(rows, columns, row, col))
                << "still at 0.5 s";
    // One extra frame lets a movement that ends at 1.5 s take its final step before the positions
    // are read.
    runUntil(1.5 + 1.0 / 60);
    std::set<std::pair<int, int>> spots;
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= columns; ++col) {
            const Vec2 c = pieceCentre(r, row, col);
            // The allowed square runs from 360 to 760 across and 184 to 584 up, which is 400 units
            // a side around (560, 384). The small margins absorb float rounding at the borders.
            EXPECT_GE(c.x, 360.f - 1e-3f);
            EXPECT_LE(c.x, 760.f + 1e-3f);
            EXPECT_GE(c.y, 184.f - 1e-3f);
            EXPECT_LE(c.y, 584.f + 1e-3f);
            // Coordinates are cut to whole units, so two centres that fall in the same unit square
            // count as one spot and fail the size check below.
            spots.insert({int(c.x), int(c.y)});
        }
    EXPECT_EQ(int(spots.size()), rows * columns) << "each piece has a place of its own";
    EXPECT_EQ(played("break particle.mp3").size(), 1u);
    // The tolerance is a frame and a half, since a sound due at 1.0 s can start only on a frame
    // boundary.
    EXPECT_NEAR(played("break particle.mp3").front().t, 1.0, 1.5 / 60);
}

INSTANTIATE_TEST_SUITE_P(Grids, PlaySetup,
                         ::testing::Values(GridCase{2, 2}, GridCase{2, 3}, GridCase{3, 2}, GridCase{3, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns);
                         });

// Runs the scene directly instead of through start(), so the grid and the picture come from the
// globals as they stand.
TEST_F(PlayTest, EnteredWithTheInitialGlobalsItIsPictureOneInFourPieces) {
    auto scene = RND::scene();
    Director::getInstance()->runWithScene(scene);
    RND* r = play();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getPieceCount(), 4);
    EXPECT_EQ(CurrentView, 1);
    EXPECT_EQ(r->getPictureSprite()->getContentSize(), Size(800, 634));
}

TEST_F(PlayTest, TheSettingsPanelIsParkedAndKnownToTheGame) {
    RND* r = start();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->getParent(), r);
    // This point is outside the 1024 by 768 window, so the panel exists from the start without
    // being seen. Its z-order is far above the 19 to 23 used for the piece layers.
    EXPECT_EQ(static_cast<Node*>(setting)->getPosition(), Vec2(2000, 2000));
    EXPECT_EQ(static_cast<Node*>(setting)->getLocalZOrder(), 100000);
}

TEST_F(PlayTest, TouchesInTheFirstThreeSecondsDoNothing) {
    RND* r = start();
    runUntil(2.0);
    // At 2.0 s the scatter is over, so the centre read here is still under the finger when the tap
    // comes.
    const Vec2 onPiece = pieceCentre(r, 1, 1);
    // After the piece come replay, new image, menu, hint and preview, in that order, so a touch
    // let through too early has several ways to show itself.
    const Vec2 positions[] = {onPiece, {75, 290}, {75, 160}, {970, 700}, {75, 550}, {75, 420}};
    for (Vec2 p : positions)
        tap(p);
    runUntil(2.9);
    EXPECT_FALSE(r->isDragging());
    EXPECT_FALSE(r->isPreviewOpen());
    EXPECT_TRUE(played("tap button.mp3").empty());
    EXPECT_EQ(play(), r) << "no scene change";
    // A scene change may be requested without having taken effect yet, so the pending scene is
    // checked as well as the running one.
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
    runUntil(3.0 + 1.0 / 60);
    EXPECT_TRUE(r->isTouchEnabled());
    // Proves that the silence before 3 s came from the touch lock and not from a tap that misses
    // the piece.
    tap(pieceCentre(r, 1, 1));
    EXPECT_EQ(played("tap button.mp3").size(), 1u) << "play begins at 3 s";
}

// Two switches guard the back key: key handling, on after 1 s, and touch, on after 3 s. The test
// presses it with both off, with only keys on, and with both on.
TEST_F(PlayTest, BackKeyWorksOnlyWhileTouchIsOn) {
    RND* r = start();
    runUntil(0.5);
    Director::getInstance()->injectBackKey(); // key handling still off
    step();
    runUntil(2.0);
    EXPECT_TRUE(r->isKeypadEnabled()) << "back key on after 1 s";
    Director::getInstance()->injectBackKey(); // touch still off
    step();
    EXPECT_EQ(play(), r);
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);

    runUntil(3.5);
    Director::getInstance()->injectBackKey();
    // The first step handles the key press and turns both inputs off, which also stops a second
    // press; by the next step the transition is the running scene.
    step();
    EXPECT_FALSE(r->isTouchEnabled());
    EXPECT_FALSE(r->isKeypadEnabled());
    step();
    EXPECT_EQ(runningName(), "CCTransitionRoundFade");
    // The fade lasts 1 s, so 1.1 s takes the clock just past its end.
    runUntil(3.5 + 1.1);
    EXPECT_EQ(runningName(), "Level_Screen");
}

TEST_F(PlayTest, BackKeyDuringAButtonAnimationDoesNothing) {
    RND* r = start();
    runUntil(3.5);
    tap({75, 550}); // the hint switches touch off for 1 s
    EXPECT_FALSE(r->isTouchEnabled());
    Director::getInstance()->injectBackKey();
    step();
    // Only half a second after the tap, so the hint's 1 s lock still holds, yet long enough for an
    // accepted back key to have replaced the scene.
    runUntil(4.0);
    EXPECT_EQ(play(), r);
}

TEST_F(PlayTest, ReplayBuildsAFreshSceneWithAnotherScatter) {
    // Collects layer offsets, not piece centres. The offsets are what the scatter changes, and
    // equal vectors mean equal scatters whatever the grid.
    auto scatter = [&](RND* r) {
        std::vector<Vec2> at;
        for (int k = 0; k < r->getPieceCount(); ++k)
            at.push_back(r->getPieceLayer(k)->getPosition());
        return at;
    };
    RND* first = start(5, 3, 3);
    runUntil(3.5);
    const auto before = scatter(first);
    // Reseeding before the tap fixes the random sequence for the second scene, because scatters
    // draw on this shared generator.
    Random::shared().seed(2);
    tap({75, 290});
    EXPECT_FALSE(first->isTouchEnabled());
    EXPECT_EQ(played("tap button.mp3").size(), 1u);
    // The replay button waits about 0.1 s before it swaps scenes, and the three extra frames let
    // the swap take effect.
    runUntil(3.5 + 0.1 + 3.0 / 60);
    RND* second = play();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getPieceCount(), 9) << "same grid";
    EXPECT_EQ(CurrentView, 5) << "same picture";
    // Leaves the new scene more than the 1.5 s its own scatter takes, so resting places are
    // compared with resting places.
    runUntil(3.5 + 0.2 + 1.6);
    const auto after = scatter(second);
    EXPECT_NE(before, after);
}

TEST_F(PlayTest, TheSameSeedGivesTheSameScatter) {
    auto scatterAfter = [&](uint32_t seed) {
        // The seed is set before start(), so that set-up and scatter both draw from the same known
        // state in each run.
        Random::shared().seed(seed);
        RND* r = start(2, 2, 3);
        // The director's clock keeps running from one scene to the next, so the wait is counted
        // from the present and not from zero.
        runUntil(Director::getInstance()->getTotalTime() + 1.6);
        std::vector<Vec2> at;
        for (int k = 0; k < r->getPieceCount(); ++k)
            at.push_back(r->getPieceLayer(k)->getPosition());
        return at;
    };
    const auto a = scatterAfter(7);
    const auto b = scatterAfter(7);
    EXPECT_EQ(a, b);
}

TEST_F(PlayTest, NewImageAndMenuGoBackToThePickerUnderTheRoundFade) {
    for (Vec2 button : {Vec2{75, 160}, Vec2{970, 700}}) {
        RND* r = start();
        runUntil(Director::getInstance()->getTotalTime() + 3.5);
        const double t0 = Director::getInstance()->getTotalTime();
        tap(button);
        EXPECT_FALSE(r->isTouchEnabled());
        // Brackets the 0.4 s for which the button holds the scene: two frames before it play is
        // still running, and three frames after it the transition has taken over.
        runUntil(t0 + 0.4 - 2.0 / 60);
        EXPECT_EQ(play(), r);
        runUntil(t0 + 0.4 + 3.0 / 60);
        ASSERT_EQ(runningName(), "CCTransitionRoundFade");
        auto* fade = dynamic_cast<CCTransitionRoundFade*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        runUntil(t0 + 0.4 + 1.1);
        EXPECT_EQ(runningName(), "Level_Screen");
    }
}

TEST_F(PlayTest, RoundFadeClosesSwapsAndOpens) {
    start();
    step();
    auto picker = Scene::create();
    auto fade = CCTransitionRoundFade::create(1.0f, picker);
    // Kept before the replacement, because afterwards the running scene is the transition itself.
    Scene* out = Director::getInstance()->getRunningScene();
    Director::getInstance()->replaceScene(fade);
    step();
    ASSERT_NE(fade->getIris(), nullptr);
    // The iris starts about 17 times its size and shrinks to 1 in the first half of the fade. The
    // two scenes swap visibility at that narrowest point.
    EXPECT_NEAR(fade->getIris()->getScale(), 17.f, 0.5f);
    EXPECT_EQ(fade->getIris()->getPosition(), Vec2(512, 384));
    EXPECT_TRUE(out->isVisible());
    EXPECT_FALSE(picker->isVisible());
    runUntil(Director::getInstance()->getTotalTime() + 0.5);
    EXPECT_NEAR(fade->getIris()->getScale(), 1.f, 0.05f);
    // The swap follows the closing by a frame, so visibility is read after one more step.
    step();
    EXPECT_FALSE(out->isVisible());
    EXPECT_TRUE(picker->isVisible());
    runUntil(Director::getInstance()->getTotalTime() + 0.5);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), picker.get());
}

TEST_F(PlayTest, APieceOverAButtonTakesTheTouch) {
    RND* r = start();
    runUntil(3.5);
    // Park piece (1, 1) over the hint button.
    Layer* layer = r->getPieceLayer(0);
    // Stops whatever is still moving the layer, or it could drift off the button after being
    // placed by hand.
    layer->stopAllActions();
    // A piece's centre is its layer's offset plus its target position, so subtracting the target
    // from the button's point puts piece (1, 1) exactly over the button.
    layer->setPosition(Vec2(75, 550) - RND::TargetPosition(2, 2, 1, 1));
    tap({75, 550});
    EXPECT_TRUE(r->isTouchEnabled()) << "the hint would have switched touch off";
    EXPECT_EQ(played("tap button.mp3").size(), 1u);
    down({75, 550});
    EXPECT_TRUE(r->isDragging());
    EXPECT_EQ(r->getSelectedLayer(), 0);
    // The tap above has already let go of the piece; this second touch holds it, to read the
    // lifted z-order of 23.
    EXPECT_EQ(layer->getLocalZOrder(), 4 + 19);
    up({75, 550});
}

TEST_F(PlayTest, ButtonsSwingAndBounce) {
    RND* r = start();
    runUntil(0.5 + 0.5 + 0.02); // the hint button waits 0.5 s and then swings to -10 in 0.5 s
    EXPECT_NEAR(r->getButton(2)->getRotation(), -10.f, 1.f);
    EXPECT_NEAR(r->getButton(1)->getRotation(), 0.f, 1.f) << "solved: -10 at 0.5, back to 0 at 1.0";
    runUntil(3.5);
    tap({75, 160}); // new image: it leaves only after 0.4 s
    // Halfway through the 0.4 s wait the bounce is near its smallest scale, and the scene is still
    // there to be measured.
    runUntil(3.5 + 0.2 + 1.0 / 60);
    EXPECT_NEAR(r->getButton(5)->getScale(), 0.75f, 0.03f);
}

// Captions --------------------------------------------------------------------------------------------

struct CaptionCase {
    // The LanguageID expected for the device code in the next field; the name field becomes the
    // test's suffix.
    int language;
    const char* code;
    const char* name;
};
class Captions : public PlayTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, FittedToTheirWidths) {
    // The code must be set before start(), since the scene's captions are made in the language
    // found then.
    Device::setLanguageCode(GetParam().code);
    RND* r = start();
    EXPECT_EQ(LanguageID, GetParam().language);
    // In the order of the label numbers, which count from 1: entry i describes label i + 1. The
    // size is the largest font allowed and the width is the room to fill.
    const struct {
        const char* key;
        float size, width;
    } captions[6] = {{"solved", 35, 100}, {"hint", 30, 100}, {"preview", 40, 110},
                     {"replay", 35, 110}, {"new", 25, 100},  {"image", 25, 100}};
    int shrunk = 0;
    for (int i = 0; i < 6; ++i) {
        Label* label = r->getLabel(i + 1);
        ASSERT_NE(label, nullptr);
        const std::string text = OrbMultiLanguageString(captions[i].key);
        EXPECT_EQ(label->getString(), text);
        // An unfitted copy at full size gives the natural width from which the expected font size
        // is worked out.
        auto probe = Label::createWithTTF(text, "Big_Bottom_Typeface_Normal.ttf", captions[i].size);
        const float natural = probe->getContentSize().width;
        // Scales the size by room over natural width and drops the fraction: size 35, room 100 and
        // natural width 150 give 23.3, so 23. A natural width of 80 would give 43, and the minimum
        // below keeps that at 35.
        const float fitted = std::trunc(captions[i].size * captions[i].width / natural);
        EXPECT_FLOAT_EQ(label->getFontSize(), std::min(fitted, captions[i].size)) << captions[i].key;
        EXPECT_LE(label->getContentSize().width, captions[i].width * 1.1f) << captions[i].key << ": " << text;
        if (label->getFontSize() < captions[i].size) ++shrunk;
        EXPECT_EQ(label->getColor(), Color3B::WHITE);
    }
    // Keeps the test from passing emptily: if no caption were too wide, the fitting would never
    // have been exercised.
    EXPECT_GT(shrunk, 0) << GetParam().name << " has captions that need fitting";
}

INSTANTIATE_TEST_SUITE_P(Languages, Captions,
                         ::testing::Values(CaptionCase{10, "de", "German"},
                                           CaptionCase{26, "ja", "Japanese"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {
class CaptionsInWindow : public PlayTest, public ::testing::WithParamInterface<CaptionCase> {};

// The buttons swing +-10 degrees at the window's left edge; every caption stays whole on screen
// through the whole swing of every button.
TEST_P(CaptionsInWindow, StayInsideTheWindowThroughTheirSwing) {
    Device::setLanguageCode(GetParam().code);
    RND* r = start();
    // The limits start far beyond any screen coordinate, so the first corner measured replaces
    // them.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    float maxTilt = 0.f;
    for (int frame = 0; frame < 9 * 60; ++frame) { // longer than the slowest button's swing and rest
        for (int i = 1; i <= 6; ++i) {
            Label* label = r->getLabel(i);
            ASSERT_NE(label, nullptr);
            const Size s = label->getContentSize();
            // A tilted box reaches furthest at one of its corners, so these four points bound the
            // whole caption at any angle.
            for (Vec2 corner : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
                const Vec2 w = label->convertToWorldSpace(corner);
                minX = std::min(minX, w.x);
                maxX = std::max(maxX, w.x);
                minY = std::min(minY, w.y);
                maxY = std::max(maxY, w.y);
            }
            // The tilt belongs to the button, the label's parent, and the conversion to world
            // space above already includes it.
            maxTilt = std::max(maxTilt, std::abs(label->getParent()->getRotation()));
        }
        step();
    }
    // Without this the window checks could pass on buttons that never moved.
    EXPECT_NEAR(maxTilt, 10.f, 0.5f) << "the buttons swung through their whole angle";
    EXPECT_GE(minX, 0.f) << GetParam().name;
    EXPECT_LE(maxX, 1024.f) << GetParam().name;
    EXPECT_GE(minY, 0.f) << GetParam().name;
    EXPECT_LE(maxY, 768.f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionsInWindow,
                         ::testing::Values(CaptionCase{13, "en", "English"}, CaptionCase{10, "de", "German"},
                                           CaptionCase{26, "ja", "Japanese"}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace {
// "new image" is two stacked lines read top to bottom, so where the adjective follows the noun the noun
// comes first.
TEST_F(PlayTest, TwoLineCaptionsReadInTheirLanguagesOrder) {
    // Label 5 is the upper line and label 6 the lower. Arabic, Hebrew, Persian and Vietnamese put
    // the noun on top, while English and Urdu begin with the adjective.
    const struct {
        const char* code;
        const char* top;
        const char* bottom;
    } cases[] = {{"en", "New", "Image"}, {"ar", "صورة", "جديدة"}, {"he", "תמונה", "חדשה"},
                 {"fa", "عکس", "جدید"},  {"vi", "Hình", "mới"},   {"ur", "نئی", "تصویر"}};
    for (const auto& c : cases) {
        Device::setLanguageCode(c.code);
        // A fresh scene for each language, because the labels take their text during set-up.
        RND* r = start();
        EXPECT_EQ(r->getLabel(5)->getString(), c.top) << c.code;
        EXPECT_EQ(r->getLabel(6)->getString(), c.bottom) << c.code;
        EXPECT_GT(r->getLabel(5)->getPositionY(), r->getLabel(6)->getPositionY());
    }
}
} // namespace
