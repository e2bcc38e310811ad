// Rectangles, transforms and space conversions.
#include "engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

TEST(Rect, ContainsEdgesAndIntersectsWhenTouching) {
    // Covers 10 to 30 on both axes, with both ends counted as inside.
    const Rect r(10, 10, 20, 20);
    struct Case {
        Vec2 p;
        bool inside;
    };
    for (auto [p, inside] : {Case{{10, 10}, true}, Case{{30, 30}, true}, Case{{20, 30}, true},
                             Case{{9.99f, 20}, false}, Case{{20, 30.01f}, false}})
        EXPECT_EQ(r.containsPoint(p), inside) << p.x << "," << p.y;
    struct Pair {
        Rect o;
        bool hit;
    };
    // The first pair shares only the edge x = 30 and the second only the corner (30, 30); both
    // count as hits. The last ends at x = 9.9, just short of 10.
    for (auto [o, hit] : {Pair{{30, 10, 5, 5}, true}, Pair{{30, 30, 5, 5}, true}, Pair{{15, 15, 2, 2}, true},
                          Pair{{30.01f, 10, 5, 5}, false}, Pair{{0, 0, 9.9f, 50}, false}})
        EXPECT_EQ(r.intersectsRect(o), hit) << o.origin.x << "," << o.origin.y;
}

class GeometryTest : public EngineTest {};

TEST_F(GeometryTest, BoundingBoxInTheParentsSpace) {
    auto n = Node::create();
    n->setContentSize({100, 50});
    // The position places the anchor, here the centre: 200 - 50 = 150 and 100 - 25 = 75.
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));
    // The box grows to 200 by 25 around the same centre, so its corner is at 200 - 100 and 100 -
    // 12.5.
    n->setScale(2.f, 0.5f);
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 87.5f, 200, 25));
    n->setScale(1.f);
    n->setRotation(90.f); // clockwise
    const Rect r = n->getBoundingBox();
    // The quarter turn swaps width and height, giving 200 - 25 = 175 and 100 - 50 = 50. The
    // tolerance is for rounding in the rotation.
    EXPECT_NEAR(r.origin.x, 175, 1e-3);
    EXPECT_NEAR(r.origin.y, 50, 1e-3);
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 100, 1e-3);
    // Clockwise: the node's +x axis points down after a quarter turn.
    const Vec2 p = n->getNodeToParentTransform().apply({100, 25});
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
}

TEST_F(GeometryTest, ConversionsBetweenNodeAndWorldSpace) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.f);
    auto child = Node::create();
    child->setPosition(10, 20);
    parent->addChild(child);
    // The parent's scale also applies to the child's offset: 100 + 2 * 10 = 120 and 100 + 2 * 20 =
    // 140.
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(120, 140));
    EXPECT_EQ(child->convertToNodeSpace({120, 140}), Vec2(0, 0));
    EXPECT_EQ(parent->convertToNodeSpace({120, 140}), Vec2(10, 20));
}

TEST_F(GeometryTest, LayersScaleAboutTheirAnchorButArePlacedByTheirCorner) {
    Layer* layer = runLayerScene();
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 1024, 768));
    // Halving the height about the top edge leaves 384 to 768. Were the anchor used for placement
    // too, the box would also shift by half its width and its full height.
    layer->setAnchorPoint({0.5f, 1.f});
    layer->setScaleY(0.5f);
    // The top edge stays where it was.
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 384, 1024, 384));
}
