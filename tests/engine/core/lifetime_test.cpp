// Faults found in review: nodes and items freed while still in use, timers firing twice, eased frame
// animation jumping to its end.
#include "engine_fixture.h"

#include "engine/transition_scene.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::kFrame;

namespace {
class CountingNode : public Node {
public:
    static RefPtr<CountingNode> create() { return RefPtr<CountingNode>(new CountingNode()); }
    int count = 0;
};

// A node whose exit runs some code of the game's (which may look at its siblings).
class ExitHookNode : public Node {
public:
    static RefPtr<ExitHookNode> create() { return RefPtr<ExitHookNode>(new ExitHookNode()); }
    void onExit() override {
        if (hook) hook();
        Node::onExit();
    }
    std::function<void()> hook;
};

// Says when it is freed (and with it the scene it belongs to).
class FreedFlag : public Node {
public:
    explicit FreedFlag(bool* freed) : m_freed(freed) {}
    ~FreedFlag() override { *m_freed = true; }

private:
    bool* m_freed;
};

class FrameRecorder : public Node, public FrameDisplay {
public:
    static RefPtr<FrameRecorder> create() { return RefPtr<FrameRecorder>(new FrameRecorder()); }
    void showAnimationFrame(const AnimationFrame& f) override { shown.push_back(f.imageName); }
    std::vector<std::string> shown;
};
} // namespace

using LifetimeTest = EngineTest;

TEST_F(LifetimeTest, AMenuItemRemovedWhileItsTouchIsDownIsNotActivated) {
    Layer* layer = runLayerScene();
    int activated = 0;
    auto item = MenuItem::create([&](MenuItem*) { ++activated; });
    item->setContentSize({100, 100});
    item->setAnchorPoint({0.5f, 0.5f});
    auto menu = Menu::createWithItems(item);
    layer->addChild(menu);
    MenuItem* raw = item.get();
    item.reset(); // the menu owns it now

    down({512, 384});
    ASSERT_TRUE(raw->isSelected());
    menu->removeChild(raw, true); // freed here: the menu held the last reference
    move({512, 384});
    up({512, 384});
    EXPECT_EQ(activated, 0);
}

TEST_F(LifetimeTest, ANodeThatRemovesItselfInItsOwnTimerLivesToTheEndOfTheCallback) {
    Layer* layer = runLayerScene();
    auto node = CountingNode::create();
    CountingNode* raw = layer->addChild(node);
    node.reset();
    int fired = 0;
    raw->scheduleOnce(
        [raw, &fired](float) {
            raw->removeFromParent();
            ++raw->count; // still this node's own memory
            fired = raw->count;
        },
        0.1f, "bye");
    runUntil(0.2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(layer->getChildren().size(), 0u);
}

TEST_F(LifetimeTest, AnEveryFrameTimerWithADelayFiresOncePerFrame) {
    Layer* layer = runLayerScene();
    std::vector<uint64_t> frames;
    layer->schedule([&](float) { frames.push_back(Director::getInstance()->getTotalFrames()); }, 0.f,
                    Scheduler::kRepeatForever, 0.05f, "delayed");
    step(6);
    // 0.05 s is reached in the third frame; from then on one call a frame.
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5, 6}));
}

TEST_F(LifetimeTest, AnEasedAnimationThatDipsBelowZeroStaysOnItsFirstFrame) {
    Layer* layer = runLayerScene();
    auto rec = FrameRecorder::create();
    layer->addChild(rec);
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("f" + std::to_string(i));
    auto anim = Animation::createWithImages(names, 0.1f);
    rec->runAction(EaseBackIn::create(Animate::create(anim)));
    runUntil(1.0); // back-in stays below zero until about 0.37 of its time
    ASSERT_FALSE(rec->shown.empty());
    for (const auto& s : rec->shown)
        EXPECT_EQ(s, "f0");
}

TEST_F(LifetimeTest, AChildWhoseExitReordersItsSiblingsIsTheOneRemoved) {
    Layer* layer = runLayerScene();
    auto a = ExitHookNode::create();
    auto b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    layer->reorderChild(a.get(), 1); // drawing order is now b, a (sorted when next asked)
    a->hook = [layer] { (void)layer->getChildren(); };
    layer->removeChild(a.get(), true);
    ASSERT_EQ(layer->getChildren().size(), 1u);
    EXPECT_EQ(layer->getChildren()[0], b.get());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), layer);
}

namespace {
// A transition that only ends when told to.
class HeldTransition : public TransitionScene {
public:
    static RefPtr<HeldTransition> create(RefPtr<Scene> in) {
        RefPtr<HeldTransition> t(new HeldTransition());
        return t->initWithDuration(1.f, in) ? t : nullptr;
    }
};
} // namespace

TEST_F(LifetimeTest, ASceneReplacedWhileItIsStillComingInIsExited) {
    Director* d = Director::getInstance();
    auto first = Scene::create();
    d->runWithScene(first);
    auto coming = Scene::create();
    auto menu = Menu::create();
    coming->addChild(menu);
    d->replaceScene(HeldTransition::create(coming));
    step();
    ASSERT_TRUE(coming->isRunning());
    // Something in the outgoing scene changes the scene again before the transition ends.
    auto third = Scene::create();
    d->replaceScene(third);
    step();
    EXPECT_EQ(d->getRunningScene(), third.get());
    EXPECT_FALSE(coming->isRunning()) << "the scene that never finished coming in has left";
    EXPECT_FALSE(menu->isRunning());
    EXPECT_FALSE(first->isRunning());
}

TEST_F(LifetimeTest, AFinishedTransitionLeavesItsIncomingSceneRunning) {
    Director* d = Director::getInstance();
    d->runWithScene(Scene::create());
    auto coming = Scene::create();
    auto trans = HeldTransition::create(coming);
    d->replaceScene(trans);
    step();
    trans->finish();
    step();
    EXPECT_EQ(d->getRunningScene(), coming.get());
    EXPECT_TRUE(coming->isRunning());
}

TEST_F(LifetimeTest, ASceneThatLeftIsFreedAsTheNextFrameStarts) {
    // Plain replace, and a transition that finishes: the old scene exits in the frame of the change, and
    // its nodes go only once that frame is over, so freeing them never adds to the new scene's frame.
    for (const bool viaTransition : {false, true}) {
        SCOPED_TRACE(viaTransition ? "transition" : "replace");
        Director* d = Director::getInstance();
        auto old = Scene::create();
        bool freed = false;
        old->addChild(makeRef<FreedFlag>(&freed));
        d->runWithScene(old);
        step();
        Scene* leaving = old.get();
        old.reset();
        auto coming = Scene::create();
        RefPtr<HeldTransition> trans;
        if (viaTransition) {
            trans = HeldTransition::create(coming);
            d->replaceScene(trans);
            step();
            trans->finish(); // inside a frame's work, as an action ends it
        } else {
            d->replaceScene(coming);
            step();
        }
        trans.reset();
        EXPECT_FALSE(leaving->isRunning());
        EXPECT_FALSE(freed) << "freed in the frame of the change";
        EXPECT_TRUE(d->isReleasing(leaving));
        step();
        EXPECT_TRUE(freed);
        EXPECT_EQ(d->getRunningScene(), coming.get());
        Director::reset();
    }
}
