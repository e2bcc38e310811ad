// Scene changes, the node tree and its life cycle.
#include "engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

// Drives small scenes and node trees through the shared director and checks what callers can see:
// the running scene, child order, enter and exit calls, and the count of live objects. The
// fixture's step and runUntil advance the frames, and a scene change asked for with replaceScene
// is visible only after a further step. Tests read raw pointers from local RefPtrs, which keep
// nodes alive after the tree lets go of them.
class SceneTest : public EngineTest {};

TEST_F(SceneTest, AReplacedSceneRunsFromTheNextFrame) {
    auto first = Scene::create();
    Director* d = Director::getInstance();
    d->runWithScene(first);
    EXPECT_EQ(d->getRunningScene(), first);
    auto second = Scene::create();
    Scene* seenInFrame = nullptr;
    // The callback asks the director right after the request, so seenInFrame proves that the old
    // scene still counts as running within that same frame.
    first->scheduleOnce(
        [&](float) {
            d->replaceScene(second);
            seenInFrame = d->getRunningScene();
        },
        0.1f, "go");
    runUntil(0.1);
    EXPECT_EQ(seenInFrame, first.get());
    EXPECT_EQ(d->getRunningScene(), first.get());
    step();
    EXPECT_EQ(d->getRunningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
}

TEST_F(SceneTest, ChildrenDrawInZOrderThenArrival) {
    auto parent = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, 1);
    parent->addChild(c, 2);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b.get(), a.get(), c.get()}));
    // Before this the order is b(1), a(2), c(2). Setting a to the z it already has still moves it
    // behind c.
    parent->reorderChild(a.get(), 2); // same z, later arrival
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b.get(), c.get(), a.get()}));
    c->setTag(7);
    EXPECT_EQ(parent->getChildByTag(7), c.get());
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST_F(SceneTest, ReleasingARunningSceneFreesItsWholeTree) {
    const int64_t before = Ref::liveObjects();
    {
        auto scene = Scene::create();
        auto layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < 10; ++i) {
            auto n = Node::create();
            n->addChild(Node::create());
            n->runAction(RepeatForever::create(RotateBy::create(1.f, 10.f)));
            n->schedule([](float) {}, "tick");
            layer->addChild(n);
        }
        Director::getInstance()->runWithScene(scene);
        step(3);
        EXPECT_GT(Ref::liveObjects(), before);
        Director::getInstance()->replaceScene(Scene::create());
        step();
    }
    // The director still holds the replacement scene made above, so it must be reset before the
    // count can return to its starting value.
    Director::reset();
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(SceneTest, LifeCycleCallsFollowTheTree) {
    struct Probe : Node {
        std::vector<std::string>* log;
        void onEnter() override {
            Node::onEnter();
            log->push_back("enter");
        }
        void onExit() override {
            log->push_back("exit");
            Node::onExit();
        }
    };
    std::vector<std::string> log;
    RefPtr<Probe> p(new Probe());
    // Set before addChild, because entering the running layer calls onEnter, which writes through
    // this pointer.
    p->log = &log;
    Layer* layer = runLayerScene();
    layer->addChild(p);
    EXPECT_TRUE(p->isRunning());
    layer->removeChild(p.get());
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(SceneTest, ReplacingTheRunningSceneWithItselfChangesNothing) {
    auto scene = Scene::create();
    Director* d = Director::getInstance();
    d->runWithScene(scene);
    int entered = 0;
    // Counts timer ticks, not enter calls: three frames must give 3, where a timer registered
    // twice would give 6.
    scene->schedule([&](float) { ++entered; }, "tick");
    d->replaceScene(scene);
    step(3);
    EXPECT_EQ(d->getRunningScene(), scene.get());
    EXPECT_EQ(entered, 3) << "the timer runs once a frame, not twice";
}
