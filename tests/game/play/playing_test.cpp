// Playing through injected touches: picking, the drag band, joins, the hint, the preview, completion,
// the solved button and the cheers.
#include "play_fixture.h"

#include "panels/SettingPanel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace engine;
using namespace play_test;

namespace {

constexpr double kFrame = 1.0 / 60;
// The limits for the finger, not for the piece: a group may reach beyond them as long as the touch
// that drags it stays inside.
constexpr float kBandMinX = 150, kBandMaxX = 900, kBandMinY = 150, kBandMaxY = 648;

// Points on the border count as inside, as they do in the drag band test's own rule.
bool inBand(Vec2 p) {
    return p.x >= kBandMinX && p.x <= kBandMaxX && p.y >= kBandMinY && p.y <= kBandMaxY;
}

bool isCheer(const std::string& file) {
    // Compares against the twelve file names of the current LanguageID, so a test that changes the
    // language must do so before the cheers it wants counted.
    for (int k = 0; k < 12; ++k)
        if (file == RND::CheerFileName(k, LanguageID)) return true;
    return false;
}

// Gives the tests below a settled starting layout and drags made of injected touches, so a join
// goes through picking, moving and dropping as it would for a player.
class Playing : public PlayTest {
protected:
    /// Starts a puzzle and, once play begins, lays the groups out by hand: layer k at a staging offset
    /// from its place, far enough apart that no two markers touch.
    static constexpr Vec2 kStaging[9] = {{0, 0},      {160, 0},  {-160, 0},   {0, 160},    {160, 160},
                                         {-160, 160}, {0, -160}, {160, -160}, {-160, -160}};
    // The offsets parameter takes exactly nine entries whatever the grid; a 2 by 2 puzzle uses the
    // first four. An offset is measured from the assembled picture, so {0, 0} leaves a piece at
    // its place.
    RND* startStaged(int rows, int columns, int view = 1, const Vec2 (&offsets)[9] = kStaging) {
        RND* r = start(view, rows, columns);
        // Touch comes on 3 s after the start, and two more frames make sure that it has. The time
        // is relative because some tests start several scenes in a row.
        runUntil(Director::getInstance()->getTotalTime() + 3.0 + 2 * kFrame);
        for (int k = 0; k < r->getPieceCount(); ++k) {
            // A leftover movement would carry the layer away from the position set on the next
            // line.
            r->getPieceLayer(k)->stopAllActions();
            r->getPieceLayer(k)->setPosition(offsets[k]);
        }
        // Forgets the sounds of the opening, so that a test counts only those it causes itself.
        clearTrace();
        return r;
    }

    /// A point that picks layer k and from which a finger can move by delta without leaving the band.
    static std::optional<Vec2> grabPoint(RND* r, int k, Vec2 delta) {
        // Tries the layer's pieces in turn and returns the first point that passes, or nothing
        // when the layer is covered, empty or too close to the band's edge for this move.
        Layer* l = r->getPieceLayer(k);
        for (Node* piece : l->getChildren()) {
            const Rect box = piece->getBoundingBox();
            const Vec2 centre = l->convertToWorldSpace({box.getMidX(), box.getMidY()});
            // Spiral outwards from the centre so the grab is well inside the piece when possible.
            for (int radius = 0; radius <= 200; radius += 10)
                for (int dx = -radius; dx <= radius; dx += 10)
                    for (int dy = -radius; dy <= radius; dy += 10) {
                        // Visits only the rim of the current square, since the smaller squares
                        // have covered its inside. At radius 20, (20, -10) is tried and (10, 10)
                        // is skipped.
                        if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                        const Vec2 p = centre + Vec2(float(dx), float(dy));
                        // Both ends must be in the band; as the band is a rectangle, the straight
                        // path between them then is too, and no step of the drag is dropped. The
                        // pick check rules out points where another group would take the touch.
                        if (inBand(p) && inBand(p + delta) && pickedAt(r, p) == k) return p;
                    }
        }
        return std::nullopt;
    }

    /// Drags layer k by delta with a real touch (down, moves, up).
    void dragLayer(RND* r, int k, Vec2 delta, int steps = 8) {
        auto p = grabPoint(r, k, delta);
        // A failed assertion returns from this helper alone, not from the test that called it, so
        // callers that go on to further drags check HasFatalFailure().
        ASSERT_TRUE(p.has_value()) << "no point to grab layer " << k;
        drag(*p, *p + delta, steps);
    }

    /// Drags the group holding cell `held` so that it lands `error` off its place beside the group holding
    /// cell `onto`.
    void joinByDrag(RND* r, std::pair<int, int> held, std::pair<int, int> onto, Vec2 error = {4, -3}) {
        // Layers are looked up by cell at each call, because a join moves pieces into another
        // layer and an index noted earlier may be out of date.
        const int k = layerOf(r, held.first, held.second);
        const int j = layerOf(r, onto.first, onto.second);
        // Two groups fit together when their layers have equal offsets. With the held layer at (0,
        // 0), the other at (160, 0) and an error of (6, -5), the drag is (166, -5).
        const Vec2 delta = r->getPieceLayer(j)->getPosition() - r->getPieceLayer(k)->getPosition() + error;
        dragLayer(r, k, delta);
    }

    /// Assembles the whole picture by drags: the lowest group onto the next cell, cell by cell; the last
    /// drop happens in the frame this returns after.
    void assemble(RND* r, int rows, int columns, bool lastDrop = true) {
        // Cells count from 0 in row-major order and cell 0 is the held one, so the loop starts at
        // 1. With three columns, cell 3 becomes row 2, column 1.
        for (int cell = 1; cell < rows * columns; ++cell) {
            // Without the last drop, n - 1 pieces are joined and one is loose, so a test can watch
            // the completing join by itself.
            if (!lastDrop && cell == rows * columns - 1) return;
            joinByDrag(r, {1, 1}, {cell / columns + 1, cell % columns + 1});
            if (HasFatalFailure()) return;
        }
    }

    // Checks the places on screen and also the positions inside the layer, so a picture that looks
    // right through two offsetting errors would still fail.
    static void expectWholeAt(RND* r, int rows, int columns, Vec2 layerPos) {
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= columns; ++col) {
                const Vec2 c = pieceCentre(r, row, col);
                const Vec2 want = layerPos + RND::TargetPosition(rows, columns, row, col);
                EXPECT_NEAR(c.x, want.x, 1e-3f) << row << "," << col;
                EXPECT_NEAR(c.y, want.y, 1e-3f) << row << "," << col;
                EXPECT_EQ(r->getPiece(row, col)->getPosition(), RND::TargetPosition(rows, columns, row, col));
            }
    }

    /// Moves aside every group that covers a side button, so that a touch there reaches the button.
    static void uncoverButtons(RND* r) {
        // Call this after staging and before tapping a side button: a piece over a button takes
        // the touch. Groups are pushed to the right only, away from the buttons at the left edge.
        for (int k = 0; k < r->getPieceCount(); ++k) {
            Layer* l = r->getPieceLayer(k);
            // The largest push that any piece of the group needs against any button; zero leaves
            // the group where it is. A box starting at 50 over a button ending at 130 needs 130 +
            // 2 - 50 = 82.
            float need = 0;
            for (Node* piece : l->getChildren()) {
                // A piece's box is given in its layer's coordinates, so it is carried through the
                // layer's transform before it is compared with the buttons.
                const Rect box = l->getNodeToParentTransform().applyToRect(piece->getBoundingBox());
                for (int b = 1; b <= 5; ++b)
                    if (box.intersectsRect(r->getButton(b)->getBoundingBox()))
                        need =
                            std::max(need, r->getButton(b)->getBoundingBox().getMaxX() + 2 - box.getMinX());
            }
            l->setPositionX(l->getPositionX() + need);
        }
    }

    int cheers() const {
        int n = 0;
        for (const auto& e : effects("play"))
            n += isCheer(e.file);
        return n;
    }
};

// Joins ----------------------------------------------------------------------------------------------

TEST_F(Playing, ADropBesideTheRightHandNeighbourJoinsExactly) {
    RND* r = startStaged(2, 2);
    // Dropped 6 right of and 5 below the exact place, so the spacing checked further down can be
    // exact only if the join corrects it.
    joinByDrag(r, {1, 1}, {1, 2}, {6, -5});
    // The held piece moves into the layer of the group it was dropped beside, so layer 1 survives
    // and layer 0 is left empty.
    Layer* group = r->getPieceLayer(1);
    EXPECT_EQ(r->getPiece(1, 1)->getParent(), group);
    EXPECT_EQ(group->getChildrenCount(), 2u);
    EXPECT_EQ(group->getChildren().back(), r->getPiece(1, 1)) << "moved pieces are appended";
    EXPECT_EQ(r->getPiece(1, 1)->getLocalZOrder(), 3);
    EXPECT_EQ(r->getPiece(1, 1)->getTag(), 1);
    const Vec2 d = pieceCentre(r, 1, 2) - pieceCentre(r, 1, 1);
    const Vec2 want = RND::TargetPosition(2, 2, 1, 2) - RND::TargetPosition(2, 2, 1, 1);
    EXPECT_NEAR(d.x, want.x, 1e-3f);
    EXPECT_NEAR(d.y, want.y, 1e-3f);
    EXPECT_EQ(r->getPieceLayer(0)->getChildrenCount(), 0u);
    // The emptied layer is parked far outside the window; its index stays in use and it still gets
    // a z-order, with a group size of zero.
    EXPECT_EQ(r->getPieceLayer(0)->getPosition(), Vec2(10000, 10000));
    EXPECT_EQ(played("put sound.mp3").size(), 1u);
    EXPECT_EQ(cheers(), 1);
    EXPECT_FALSE(r->isDone());
    // z-order: 4 pieces - group size + 19.
    EXPECT_EQ(group->getLocalZOrder(), 4 - 2 + 19);
    // The rule makes smaller groups lie higher: the empty layer gets 23, a single piece 22 and the
    // pair 21. A loose piece is therefore not hidden under a larger group.
    EXPECT_EQ(r->getPieceLayer(0)->getLocalZOrder(), 4 + 19);
    EXPECT_EQ(r->getPieceLayer(2)->getLocalZOrder(), 4 - 1 + 19);
    EXPECT_FALSE(r->isDragging());
    EXPECT_EQ(r->getSelectedLayer(), -1);
    EXPECT_TRUE(setting->areControlsShown());
}

TEST_F(Playing, AnEmptiedLayerIsNeverPickedAgain) {
    RND* r = startStaged(2, 2);
    joinByDrag(r, {1, 1}, {1, 2});
    for (int k : {2, 3}) // the loose pieces out of the way: drawn on top, they would take the touch
        r->getPieceLayer(k)->setPosition({0, -2000});
    const Vec2 where = pieceCentre(r, 1, 1);
    // The centre of the piece that has moved: layer 0 used to hold it, so a pick that still relied
    // on the old owner would show here.
    down(where);
    EXPECT_EQ(r->getSelectedLayer(), 1) << "the group that took the piece, not the empty layer";
    up(where);
}

TEST_F(Playing, ANonNeighbourNeverJoinsHoweverMuchItOverlaps) {
    RND* r = startStaged(2, 2);
    const Vec2 before = r->getPieceLayer(0)->getPosition();
    // (1, 1) onto the exact spot of the diagonal (2, 2), then onto its place beside it.
    const Vec2 onTop = pieceCentre(r, 2, 2) - pieceCentre(r, 1, 1);
    // Full overlap first: the drop lands centre on centre, yet the diagonal pair shares no edge,
    // so nothing may join.
    dragLayer(r, 0, onTop);
    EXPECT_EQ(r->getPiece(1, 1)->getParent(), r->getPieceLayer(0));
    const Vec2 dropped = r->getPieceLayer(0)->getPosition();
    EXPECT_NEAR(dropped.x, before.x + onTop.x, 1e-3f) << "left where it was dropped";
    // Now with no error at all, so that the two layers have equal offsets and the pieces lie
    // exactly as they do in the picture.
    joinByDrag(r, {1, 1}, {2, 2}, {0, 0});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r->getPieceLayer(k)->getChildrenCount(), 1u);
    EXPECT_TRUE(played("put sound.mp3").empty());
    EXPECT_EQ(cheers(), 0);
}

TEST_F(Playing, ADropMatchingTwoGroupsJoinsOnlyTheFirstInSearchOrder) {
    // (2, 2)'s left edge meets (2, 1) in layer 2 and its top edge meets (1, 2) in layer 1; markers are
    // searched before layers, so the left one wins although layer 1 comes first.
    RND* r = startStaged(2, 2);
    r->getPieceLayer(0)->setPosition(-400, 0); // out of the way
    const Vec2 x(40, 20);
    // Layers 1 and 2 get the same offset, so their pieces lie correctly to each other, and one
    // drop of (2, 2) at that offset matches both at once.
    r->getPieceLayer(1)->setPosition(x);
    r->getPieceLayer(2)->setPosition(x);
    const Vec2 delta = x - r->getPieceLayer(3)->getPosition();
    dragLayer(r, 3, delta);
    EXPECT_EQ(r->getPiece(2, 2)->getParent(), r->getPieceLayer(2));
    // The second match is left alone: one drop makes one join, and (1, 2) stays in its own layer
    // until a later drag.
    EXPECT_EQ(r->getPiece(1, 2)->getParent(), r->getPieceLayer(1));
    EXPECT_EQ(r->getPieceLayer(1)->getChildrenCount(), 1u);
    EXPECT_EQ(played("put sound.mp3").size(), 1u);

    // And with the held piece's right marker before its bottom one: (1, 1) joins (1, 2), not (2, 1).
    RND* s = startStaged(2, 2);
    // The mirror case: this time (2, 2) is moved away and (1, 1) is dropped between its two
    // neighbours.
    s->getPieceLayer(3)->setPosition(-400, 0);
    s->getPieceLayer(1)->setPosition(x);
    s->getPieceLayer(2)->setPosition(x);
    dragLayer(s, 0, x - s->getPieceLayer(0)->getPosition());
    EXPECT_EQ(s->getPiece(1, 1)->getParent(), s->getPieceLayer(1));
    EXPECT_EQ(s->getPieceLayer(2)->getChildrenCount(), 1u);
}

// Dragging -------------------------------------------------------------------------------------------

TEST_F(Playing, TheDragBandStopsTheGroupAndItResumesWithTheOffset) {
    RND* r = startStaged(2, 2);
    Layer* layer = r->getPieceLayer(0);
    const Vec2 start = *grabPoint(r, 0, {0, 0});
    // The finger goes right past 900 and back, then down past 150 and back up, so both axes are
    // left and entered again during one hold.
    std::vector<Vec2> path;
    for (float x = start.x; x <= 1000; x += 50)
        path.push_back({x, start.y});
    for (float x = 1000; x >= 600; x -= 50)
        path.push_back({x, start.y});
    for (float y = start.y; y >= 60; y -= 40)
        path.push_back({600, y});
    for (float y = 60; y <= 400; y += 40)
        path.push_back({600, y});
    // The rule: a step counts on an axis only when the finger's new place is inside the band there.
    Vec2 expected = layer->getPosition();
    down(start);
    Vec2 prev = start;
    for (Vec2 p : path) {
        move(p);
        // The difference is taken from the finger's previous place even if that was outside.
        // Coming back from 950 to 900 counts as -50, because 900 is inside; going from 1000 to 950
        // counts as nothing.
        if (p.x >= kBandMinX && p.x <= kBandMaxX) expected.x += p.x - prev.x;
        // The axes are judged separately, so a finger below the band can still move the group
        // sideways.
        if (p.y >= kBandMinY && p.y <= kBandMaxY) expected.y += p.y - prev.y;
        prev = p;
        EXPECT_NEAR(layer->getPositionX(), expected.x, 1e-3f) << "finger at " << p.x << "," << p.y;
        EXPECT_NEAR(layer->getPositionY(), expected.y, 1e-3f) << "finger at " << p.x << "," << p.y;
    }
    EXPECT_EQ(layer->getLocalZOrder(), 4 + 19) << "lifted while held";
    up(prev);
    EXPECT_EQ(layer->getLocalZOrder(), 4 - int(layer->getChildrenCount()) + 19);
}

namespace {
// A scene point of the search grid around piece `a` for which `want` holds, if there is one.
std::optional<Vec2> pointWhere(JigsawSprite* a, const std::function<bool(Vec2)>& want) {
    // The box is taken in world coordinates, so the points tested can be handed straight to the
    // touch helpers. The search moves in steps of 2, starting 1 unit inside the box.
    const Rect box = a->getParent()->getNodeToWorldTransform().applyToRect(a->getBoundingBox());
    for (float y = box.getMinY() + 1; y < box.getMaxY(); y += 2)
        for (float x = box.getMinX() + 1; x < box.getMaxX(); x += 2)
            if (want({x, y})) return Vec2{x, y};
    return std::nullopt;
}
bool opaque(JigsawSprite* p, Vec2 at) {
    // Opacity is asked in the piece's own coordinates, whereas the box test below needs those of
    // its parent, in which a bounding box is expressed.
    return p->isOpaqueAt(p->convertToNodeSpace(at));
}
bool inBox(JigsawSprite* p, Vec2 at) {
    return p->getBoundingBox().containsPoint(p->getParent()->convertToNodeSpace(at));
}
} // namespace

// The touch takes the group drawn on top where the finger is on a piece's opaque pixels; where it is on
// none, the topmost box holding the point; the rest of the pick is as before.
TEST_F(Playing, TheTouchTakesThePieceDrawnUnderTheFinger) {
    struct Case {
        const char* what;
        int expected; // the layer picked, -1 for none
    };
    const Case cases[] = {{"a loose piece on top of a lower group", 2},
                          {"a transparent corner of the top piece over the opaque inside of another", 1},
                          {"two boxes, no opaque pixel: the one drawn on top", 1},
                          {"no box at all", -1}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(cases[c].what);
        // A new scene for each case, since joins, moved layers and changed z-orders would
        // otherwise carry over.
        RND* r = startStaged(2, 2);
        JigsawSprite* a = r->getPiece(1, 1);
        JigsawSprite* b = r->getPiece(1, 2);
        std::optional<Vec2> at;
        if (c == 0) {
            // Holding (1, 2) and dropping it on (1, 1) makes layer 0 the surviving one. Its group
            // of two rests at 21, below the loose pieces at 22.
            joinByDrag(r, {1, 2}, {1, 1}); // layer 0 holds a group of two, drawn under the loose pieces
            ASSERT_EQ(r->getPieceLayer(0)->getChildrenCount(), 2u);
            Layer* loose = r->getPieceLayer(2);
            // Moves the loose piece by the distance between the two centres, so it lies centred on
            // piece (1, 1).
            loose->setPosition(loose->getPosition() + pieceCentre(r, 1, 1) - pieceCentre(r, 2, 1));
            at = pieceCentre(r, 1, 1);
            // Both pieces must be opaque at the point; only then does the drawing order alone
            // decide the pick.
            ASSERT_TRUE(opaque(a, *at) && opaque(r->getPiece(2, 1), *at));
        } else {
            // (1, 2) laid half over (1, 1), the other two out of the way; which of the two is drawn on
            // top is set by hand.
            for (int k : {2, 3})
                r->getPieceLayer(k)->setPosition({0, -2000});
            Layer* over = r->getPieceLayer(1);
            // The difference of the targets would put (1, 2) exactly over (1, 1); the extra (120,
            // 40) shifts it so that the two only partly overlap.
            over->setPosition(RND::TargetPosition(2, 2, 1, 1) - RND::TargetPosition(2, 2, 1, 2) +
                              Vec2(120, 40));
            // 40 is above the highest order the scene gives a layer here, 23. In the second case
            // layer 0 goes on top, so the expected pick is the lower layer; otherwise layer 1 goes
            // on top.
            r->reorderChild(r->getPieceLayer(c == 1 ? 0 : 1), 40);
            if (c == 1)
                at = pointWhere(a, [&](Vec2 p) { return inBox(a, p) && !opaque(a, p) && opaque(b, p); });
            else if (c == 2)
                at = pointWhere(
                    a, [&](Vec2 p) { return inBox(a, p) && inBox(b, p) && !opaque(a, p) && !opaque(b, p); });
            else
                at = Vec2{520, 160};
        }
        // Guards the case itself: if the mask shapes offered no such point, the test would
        // otherwise read an empty optional.
        ASSERT_TRUE(at.has_value()) << "the layout gives such a point";
        down(*at);
        EXPECT_EQ(r->getSelectedLayer(), cases[c].expected);
        // The two states must agree: a drag is on exactly when a layer is selected.
        EXPECT_EQ(r->isDragging(), cases[c].expected >= 0);
        up(*at);
        EXPECT_FALSE(r->isDragging());
    }
}

TEST_F(Playing, HoldingAPieceHidesThePanelControlsUntilTheDrop) {
    RND* r = startStaged(2, 2);
    // With no movement asked for, this just needs some point in the band at which layer 2 is the
    // one picked.
    const Vec2 p = *grabPoint(r, 2, {0, 0});
    down(p);
    EXPECT_FALSE(setting->areControlsShown());
    EXPECT_EQ(played("tap button.mp3").size(), 1u);
    up(p);
    EXPECT_TRUE(setting->areControlsShown());
}

TEST_F(Playing, EveryTouchEndWritesTheDebugLine) {
    RND* r = startStaged(2, 2);
    (void)r;
    // Drops what was logged during set-up, so the count below covers the two taps alone.
    m_log.clear();
    tap({512, 700});
    // Fractions on both sides of one half show that the coordinates are rounded and not cut: 300.4
    // is written as 300 and 200.6 as 201.
    tap({300.4f, 200.6f});
    std::vector<std::string> lines;
    for (const auto& l : m_log)
        if (l.rfind("RND: ccp(", 0) == 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "RND: ccp(POSX*512,POSY*700)");
    EXPECT_EQ(lines[1], "RND: ccp(POSX*300,POSY*201)");
}

TEST_F(Playing, ACancelledHoldDropsTheGroupAndTheSceneStaysPlayable) {
    RND* r = startStaged(2, 2);
    const Vec2 p = *grabPoint(r, 2, {0, 0});
    down(p);
    ASSERT_TRUE(r->isDragging());
    // Ends the hold by cancelling it instead of lifting the finger; the group must be put down
    // just as in a normal drop.
    engine::Director::getInstance()->injectTouchesCancelled({{1, view(p)}});
    step();
    EXPECT_FALSE(r->isDragging());
    EXPECT_EQ(r->getSelectedLayer(), -1);
    EXPECT_EQ(r->getPieceLayer(2)->getLocalZOrder(), 4 - 1 + 19) << "back at its resting z";
    EXPECT_TRUE(setting->areControlsShown());
    const Vec2 q = *grabPoint(r, 1, {0, 0}); // a new touch picks again
    // Uses a different touch id, so the new pick cannot depend on the cancelled one being
    // continued.
    down(q, 2);
    EXPECT_EQ(r->getSelectedLayer(), 1);
    up(q, 2);
}

// Completion -----------------------------------------------------------------------------------------

struct GridCase {
    int rows, columns;
};
class Completion : public Playing, public ::testing::WithParamInterface<GridCase> {};

// Follows the reward from the last drop, t0: home by 0.5 s, particles and stage at 1.5 s, plate
// falling from 2.5 s, voice at 3.5 s. Most steps are checked just before and just after their
// moment.
TEST_P(Completion, AssembledByDragsTheRewardFollowsItsTimeline) {
    const auto [rows, columns] = GetParam();
    RND* r = startStaged(rows, columns, 7);
    assemble(r, rows, columns, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(r->isDone()) << "n - 1 pieces and one more are not done";
    const int n = rows * columns;
    // Finds which layer ended up with the n - 1 joined pieces; the number depends on the joins,
    // and -1 means that none has them.
    int big = -1;
    for (int k = 0; k < n; ++k)
        if (int(r->getPieceLayer(k)->getChildrenCount()) == n - 1) big = k;
    ASSERT_GE(big, 0);
    // Clears the sounds of the earlier joins, so that the single put sound found below belongs to
    // the last drop.
    clearTrace();

    // The last drop; its frame is t0.
    joinByDrag(r, {1, 1}, {rows, columns});
    const double t0 = Director::getInstance()->getTotalTime();
    ASSERT_TRUE(r->isDone());
    const int whole = layerOf(r, 1, 1);
    Layer* group = r->getPieceLayer(whole);
    EXPECT_EQ(int(group->getChildrenCount()), n);
    EXPECT_EQ(played("put sound.mp3").size(), 1u);
    EXPECT_NEAR(played("put sound.mp3").front().t, t0, kFrame);
    // The solved and hint buttons fade with their captions because they have no more use, while
    // button 3 stays at full opacity.
    for (int b : {1, 2})
        EXPECT_EQ(r->getButton(b)->getOpacity(), 100);
    for (int l : {1, 2})
        EXPECT_EQ(r->getLabel(l)->getOpacity(), 100);
    EXPECT_EQ(r->getButton(3)->getOpacity(), 255);

    // The picture glides home in 0.5 s.
    runUntil(t0 + 0.25);
    // Halfway through the glide the group must still be on its way, which rules out a jump
    // straight home.
    EXPECT_NE(group->getPosition(), Vec2(0, 0));
    runUntil(t0 + 0.5 + kFrame);
    expectWholeAt(r, rows, columns, {0, 0});
    EXPECT_NE(r->getMenuButton()->getScale(), 1.f) << "the menu button pulses";

    // Particles, the stage and the pieces away at 1.5 s.
    runUntil(t0 + 1.5 - 2 * kFrame);
    EXPECT_TRUE(played("particle 2.mp3").empty());
    EXPECT_EQ(group->getPosition(), Vec2(0, 0));
    runUntil(t0 + 1.5 + 2 * kFrame);
    ASSERT_EQ(played("particle 2.mp3").size(), 1u);
    // The sound may start on the frame after its due time; the tiny extra term covers rounding in
    // the summed frame times.
    EXPECT_NEAR(played("particle 2.mp3").front().t, t0 + 1.5, kFrame + 1e-6);
    EXPECT_TRUE(r->getCompletionParticle()->isActive());
    // The loop covers the emptied layers as well as the finished group, so no piece remains in
    // front of the stage.
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(r->getPieceLayer(k)->getPosition(), Vec2(10000, 10000));

    // The name plate falls from 2.5 s and the name is spoken at 3.5 s.
    Layer* plate = r->getNamePlateLayer();
    runUntil(t0 + 2.5 - kFrame);
    // The plate rests 500 units above its final place until its fall starts, and is at the origin
    // when it ends.
    EXPECT_EQ(plate->getPosition(), Vec2(0, 500));
    runUntil(t0 + 2.5 + 0.2);
    EXPECT_NE(plate->getPosition(), Vec2(0, 500));
    // The number in the voice file is that of the picture, which was chosen as 7 when the puzzle
    // was started.
    const std::string voice = "Animal_Complete_vocal_7.mp3";
    EXPECT_TRUE(played(voice).empty());
    runUntil(t0 + 3.5 + 2 * kFrame);
    EXPECT_EQ(plate->getPosition(), Vec2(0, 0));
    ASSERT_EQ(played(voice).size(), 1u);
    EXPECT_NEAR(played(voice).front().t, t0 + 3.5, kFrame + 1e-6);
    EXPECT_TRUE(r->isTouchEnabled()) << "touch stays on after a completion by the player";
}

INSTANTIATE_TEST_SUITE_P(Grids, Completion, ::testing::Values(GridCase{2, 2}, GridCase{3, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns);
                         });

TEST_F(Playing, TheNamePlateShowsTheAnimalFittedToItsWidth) {
    // German, by the same number that the caption tests expect for the code de.
    LanguageID = 10;
    RND* r = start(14); // the hippopotamus has a long name
    Label* name = r->getNameLabel();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), OrbMultiLanguageString("hippopotamus"));
    // The name is held to a width of 170 with a tenth of slack, and its font may shrink from 70
    // but not grow beyond it.
    EXPECT_LE(name->getContentSize().width, 170 * 1.1f);
    EXPECT_LE(name->getFontSize(), 70.f);
    EXPECT_EQ(r->getNamePlateLayer()->getPosition(), Vec2(0, 500));
}

TEST_F(Playing, TheSolvedButtonSendsTheGroupsHomeOneAfterAnother) {
    RND* r = startStaged(3, 3);
    // The staged pieces may lie over the button column and would take the tap meant for the solved
    // button.
    uncoverButtons(r);
    tap({75, 675});
    const double t0 = Director::getInstance()->getTotalTime() - kFrame; // the frame of the touch-down
    EXPECT_TRUE(r->isDone());
    EXPECT_FALSE(r->isTouchEnabled());
    for (int k = 0; k < 9; ++k) {
        Layer* l = r->getPieceLayer(k);
        const Vec2 staged = l->getPosition();
        if (k > 0) {
            runUntil(t0 + k * 0.5 - kFrame);
            EXPECT_EQ(l->getPosition(), staged) << "layer " << k << " still waits";
        }
        // Layer k is due home at k * 0.5 + 0.5 s, so layer 0 arrives at 0.5 s and layer 8 at 4.5
        // s, half a second before the particles. The two extra frames allow for the final step.
        runUntil(t0 + k * 0.5 + 0.5 + 2 * kFrame);
        EXPECT_EQ(l->getPosition(), Vec2(0, 0)) << "layer " << k << " is home";
    }
    runUntil(t0 + 5.0 - 2 * kFrame);
    EXPECT_TRUE(played("particle 2.mp3").empty());
    runUntil(t0 + 5.0 + 2 * kFrame);
    EXPECT_EQ(played("particle 2.mp3").size(), 1u);
    // Touch remains locked while the stage appears and comes back half a second later, at 5.5 s;
    // after a completion by the player it is never taken away.
    EXPECT_FALSE(r->isTouchEnabled());
    runUntil(t0 + 5.5 + 2 * kFrame);
    EXPECT_TRUE(r->isTouchEnabled());
    // Solving by button is not rewarded as playing is: there are no join sounds and no cheers,
    // although the picture is complete.
    EXPECT_TRUE(played("put sound.mp3").empty());
    EXPECT_EQ(cheers(), 0);
    EXPECT_EQ(r->getMenuButton()->getNumberOfRunningActions(), 0u) << "no pulse on this path";
}

TEST_F(Playing, TheSolvedButtonOnTwoByTwoShowsTheStageAt3_3) {
    RND* r = startStaged(2, 2);
    uncoverButtons(r);
    tap({75, 675});
    const double t0 = Director::getInstance()->getTotalTime() - kFrame;
    // The smallest grid follows its own timing: 3.3 s here against 5.0 s on 3 by 3. The sound is
    // looked for two frames before and two frames after.
    runUntil(t0 + 3.3 - 2 * kFrame);
    EXPECT_TRUE(played("particle 2.mp3").empty());
    runUntil(t0 + 3.3 + 2 * kFrame);
    EXPECT_EQ(played("particle 2.mp3").size(), 1u);
    (void)r;
}

TEST_F(Playing, AfterCompletionHintSolvedAndPiecesDoNothingWhileTheOtherButtonsWork) {
    RND* r = startStaged(2, 2);
    uncoverButtons(r);
    tap({75, 675});
    // Six seconds outlast the whole sequence, so the touches below meet a finished puzzle with
    // input on again.
    runUntil(Director::getInstance()->getTotalTime() + 6.0);
    ASSERT_TRUE(r->isTouchEnabled());
    clearTrace();
    tap({75, 550});  // hint
    tap({75, 675});  // solved
    tap({512, 384}); // where the picture is
    // The tap sound marks an accepted touch, so its absence shows that all three taps were
    // ignored. Touch staying on and the layers having no actions confirm that neither the hint nor
    // the solving started.
    EXPECT_TRUE(played("tap button.mp3").empty());
    EXPECT_TRUE(r->isTouchEnabled());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r->getPieceLayer(k)->getNumberOfRunningActions(), 0u);

    down({75, 420}); // preview
    EXPECT_TRUE(r->isPreviewOpen());
    up({600, 300});
    EXPECT_FALSE(r->isPreviewOpen());
    // Closing the preview locks touch for 0.5 s, and the replay tap must come after that.
    runUntil(Director::getInstance()->getTotalTime() + 0.6);

    tap({75, 290}); // replay
    runUntil(Director::getInstance()->getTotalTime() + 0.2);
    RND* again = play();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, r);
    // The new scene must not inherit the finished state: the plate is back up and the hint button
    // is at full opacity.
    EXPECT_FALSE(again->isDone());
    EXPECT_EQ(again->getNamePlateLayer()->getPosition(), Vec2(0, 500));
    EXPECT_EQ(again->getButton(2)->getOpacity(), 255);
}

TEST_F(Playing, AfterCompletionNewImageAndMenuStillLeave) {
    for (Vec2 button : {Vec2{75, 160}, Vec2{970, 700}}) {
        RND* r = startStaged(2, 2);
        uncoverButtons(r);
        tap({75, 675});
        runUntil(Director::getInstance()->getTotalTime() + 6.0);
        tap(button);
        EXPECT_FALSE(r->isTouchEnabled());
        // Covers the button's 0.4 s wait and the 1 s fade, 1.4 s together, with some time to
        // spare.
        runUntil(Director::getInstance()->getTotalTime() + 1.6);
        EXPECT_EQ(runningName(), "Level_Screen");
    }
}

// Hint -----------------------------------------------------------------------------------------------

class Hint : public Playing {
protected:
    /// Layers pulsing now (scaled away from 1).
    static std::vector<int> pulsing(RND* r) {
        // Lists the layers in ascending order, so an expected list must be sorted too. It tells
        // nothing at the instant between two pulses, when the scale is back at 1.
        std::vector<int> out;
        for (int k = 0; k < r->getPieceCount(); ++k)
            if (std::abs(r->getPieceLayer(k)->getScale() - 1.f) > 1e-3f) out.push_back(k);
        return out;
    }
    void pressHint(RND* r) {
        uncoverButtons(r);
        tap({75, 550});
        EXPECT_FALSE(r->isTouchEnabled());
        // Stops partway up the first pulse, when the chosen layers are clearly larger than the
        // rest.
        runUntil(Director::getInstance()->getTotalTime() + 0.15);
    }
};

TEST_F(Hint, AtTheStartOfTwoByTwoItPulsesTheTopLeftPieceAndItsRightNeighbour) {
    RND* r = startStaged(2, 2);
    pressHint(r);
    EXPECT_EQ(pulsing(r), (std::vector<int>{0, 1}));
    // Both layers are raised to the order of a held group, 23, so that neighbouring pieces do not
    // cover the pulse.
    EXPECT_EQ(r->getPieceLayer(0)->getLocalZOrder(), 4 + 19);
    EXPECT_EQ(r->getPieceLayer(1)->getLocalZOrder(), 4 + 19);
    EXPECT_EQ(played("tap button.mp3").size(), 1u);
    // Now 0.2 s into the hint. Two pulses in 0.8 s take 0.4 s each, so this is the peak of the
    // first.
    runUntil(Director::getInstance()->getTotalTime() + 0.05);
    EXPECT_NEAR(r->getPieceLayer(0)->getScale(), 1.1f, 0.02f);
    runUntil(Director::getInstance()->getTotalTime() + 0.7);
    EXPECT_FLOAT_EQ(r->getPieceLayer(0)->getScale(), 1.f) << "two pulses in 0.8 s";
    // Brings the total to about 1.1 s, just past the end of the lock.
    runUntil(Director::getInstance()->getTotalTime() + 0.2);
    EXPECT_TRUE(r->isTouchEnabled()) << "touch back after 1 s";
}

TEST_F(Hint, WithGroupsOfOneAndThreeItPulsesBoth) {
    RND* r = startStaged(2, 2);
    // The group holding (1, 1) is carried along in the second join, so three pieces end up
    // together and only (2, 2) is loose.
    joinByDrag(r, {1, 1}, {1, 2});
    joinByDrag(r, {1, 1}, {2, 1});
    const int three = layerOf(r, 1, 1);
    const int one = layerOf(r, 2, 2);
    ASSERT_EQ(r->getPieceLayer(three)->getChildrenCount(), 3u);
    runUntil(Director::getInstance()->getTotalTime() + 0.1);
    pressHint(r);
    // Which index each group ended up with depends on the joins, so the pair is sorted to match
    // the ascending list.
    std::vector<int> want{std::min(one, three), std::max(one, three)};
    EXPECT_EQ(pulsing(r), want);
}

TEST_F(Hint, OnThreeByThreeWithGroupsOfThreeAndSixItFindsThePair) {
    // The top row waits high up, out of the way of the lower rows' drags.
    const Vec2 offsets[9] = {{0, 140},  {100, 140}, {-100, 140}, {0, 0},      {100, 0},
                             {-100, 0}, {0, -100},  {100, -100}, {-100, -100}};
    RND* r = startStaged(3, 3, 1, offsets);
    // Two joins complete the top row; the five that follow gather the other six cells around (2,
    // 1). The two groups are never brought together, so exactly one pair remains to be found.
    joinByDrag(r, {1, 1}, {1, 2});
    joinByDrag(r, {1, 1}, {1, 3});
    joinByDrag(r, {2, 1}, {2, 2});
    joinByDrag(r, {2, 1}, {2, 3});
    joinByDrag(r, {2, 1}, {3, 1});
    joinByDrag(r, {2, 1}, {3, 2});
    joinByDrag(r, {2, 1}, {3, 3});
    const int top = layerOf(r, 1, 1), rest = layerOf(r, 2, 1);
    ASSERT_EQ(r->getPieceLayer(top)->getChildrenCount(), 3u);
    ASSERT_EQ(r->getPieceLayer(rest)->getChildrenCount(), 6u);
    runUntil(Director::getInstance()->getTotalTime() + 0.1);
    pressHint(r);
    std::vector<int> want{std::min(top, rest), std::max(top, rest)};
    EXPECT_EQ(pulsing(r), want);
}

// Preview --------------------------------------------------------------------------------------------

TEST_F(Playing, ThePreviewStaysOpenWhileTheFingerRestsAndIgnoresTouchesAfter) {
    RND* r = startStaged(2, 2);
    uncoverButtons(r);
    down({75, 420});
    EXPECT_TRUE(r->isPreviewOpen());
    // The panel controls are hidden while the preview is open, as they are while a piece is held.
    EXPECT_FALSE(setting->areControlsShown());
    runUntil(Director::getInstance()->getTotalTime() + 2.0); // a long press
    EXPECT_TRUE(r->isPreviewOpen());
    EXPECT_FLOAT_EQ(r->getPreviewPopup()->getScaleX(), 1.f);
    up({800, 600}); // lifted far from the button
    EXPECT_FALSE(r->isPreviewOpen());
    EXPECT_TRUE(setting->areControlsShown());
    EXPECT_FALSE(r->isTouchEnabled());
    // The popup folds to zero width in 0.3 s, and the added frame lets the last step happen.
    runUntil(Director::getInstance()->getTotalTime() + 0.3 + kFrame);
    EXPECT_FLOAT_EQ(r->getPreviewPopup()->getScaleX(), 0.f);
    clearTrace();
    // The tap falls on a piece that would normally be picked with a sound, so silence means that
    // the lock was still in force.
    tap(*grabPoint(r, 0, {0, 0}));
    EXPECT_TRUE(played("tap button.mp3").empty()) << "ignored within 0.5 s";
    runUntil(Director::getInstance()->getTotalTime() + 0.3);
    EXPECT_TRUE(r->isTouchEnabled());
}

// Cheers ---------------------------------------------------------------------------------------------

TEST_F(Playing, TwoJoinsWithinThreeSecondsPlayOneCheer) {
    RND* r = startStaged(3, 3);
    joinByDrag(r, {1, 1}, {1, 2});
    joinByDrag(r, {1, 1}, {1, 3});
    // The limit applies to cheers alone: each join still makes its own put sound.
    EXPECT_EQ(played("put sound.mp3").size(), 2u);
    EXPECT_EQ(cheers(), 1);
    const int first = r->getLastCheer();
    // Waits until cheers are allowed again; the next join must then bring one from a different
    // family.
    runUntil(Director::getInstance()->getTotalTime() + 3.0);
    joinByDrag(r, {2, 1}, {2, 2});
    EXPECT_EQ(cheers(), 2);
    EXPECT_NE(r->getLastCheer(), first);
}

TEST_F(Playing, NeverTheSameFamilyTwiceInARow) {
    RND* r = startStaged(2, 2);
    // Zero is outside the range 1 to 12, so the first comparison cannot fail by chance.
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        // Called directly so that cheers are allowed again at once; otherwise the 3 s pause would
        // hold back nearly all of the 200 rounds.
        r->ResetTimer(0);
        r->Appreciation();
        EXPECT_NE(r->getLastCheer(), last);
        EXPECT_GE(r->getLastCheer(), 1);
        EXPECT_LE(r->getLastCheer(), 12);
        last = r->getLastCheer();
    }
}

TEST_F(Playing, FamilyElevenInGermanIsWow10) {
    // The first argument is the family, counted from 0, and the second the language, which ends
    // the file name.
    EXPECT_EQ(RND::CheerFileName(11, 10), "wow_10.mp3");
    EXPECT_EQ(RND::CheerFileName(7, 13), "tarrific_13.mp3");
    RND* r = startStaged(2, 2);
    LanguageID = 10;
    uint32_t seed = 0;
    // Looks for a seed whose first draw modulo 12 is 11. A new generator is made for each try, so
    // it is always the first draw that is tested.
    while (Random(seed).next() % 12 != 11)
        ++seed;
    // Nothing may draw from the shared generator between this line and the cheer, or the draw that
    // was searched for would be used up elsewhere.
    Random::shared().seed(seed);
    r->Appreciation();
    EXPECT_EQ(played("wow_10.mp3").size(), 1u);
    // The last cheer is stored counting from 1, so family 11 reads as 12.
    EXPECT_EQ(r->getLastCheer(), 12);
    EXPECT_FALSE(r->isCheerAllowed());
    runUntil(Director::getInstance()->getTotalTime() + 3.0 + kFrame);
    EXPECT_TRUE(r->isCheerAllowed());
}

} // namespace
