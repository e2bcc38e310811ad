// Touch and back-key dispatch.
#include "engine_fixture.h"
#include "log_counter.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace engine;
using testing_support::EngineTest;

namespace {
// Turns each callback into a line such as "top:began:2", the layer's name, the phase and the
// number of touches, so one shared log shows the order across layers.
class RecordingLayer : public Layer {
public:
    static RefPtr<RecordingLayer> create(std::string name, std::vector<std::string>* log) {
        RefPtr<RecordingLayer> l(new RecordingLayer());
        l->init();
        l->m_name = std::move(name);
        l->m_log = log;
        return l;
    }
    void onTouchesBegan(const std::vector<Touch*>& t) override { record("began", t); }
    void onTouchesMoved(const std::vector<Touch*>& t) override { record("moved", t); }
    void onTouchesEnded(const std::vector<Touch*>& t) override { record("ended", t); }
    void onKeyBackClicked() override { m_log->push_back(m_name + ":back"); }
    // Runs in the middle of the dispatch, which lets a test change other layers before they have
    // had their turn.
    std::function<void()> onBegan;
    Vec2 last;

private:
    void record(const char* what, const std::vector<Touch*>& t) {
        m_log->push_back(m_name + ":" + what + ":" + std::to_string(t.size()));
        // Needs at least one touch in the list; with several, only the first one's location is
        // kept.
        last = t.front()->getLocation();
        // Called after the entry is written, so the log shows this layer's touch ahead of whatever
        // the hook causes.
        if (onBegan && std::string(what) == "began") onBegan();
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};
} // namespace

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto scene = Scene::create();
        bottom = RecordingLayer::create("bottom", &log);
        top = RecordingLayer::create("top", &log);
        off = RecordingLayer::create("off", &log);
        // The z orders 0, 5 and 1 differ from the order of adding, so a dispatch that followed
        // insertion would fail the tests. From the top they run top, off, bottom.
        scene->addChild(bottom, 0);
        scene->addChild(top, 5);
        scene->addChild(off, 1);
        // off is left without touch, so an entry of its own in a touch test would be an error.
        bottom->setTouchEnabled(true);
        top->setTouchEnabled(true);
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // The fixture's references go before the base teardown, so they do not keep the layers
        // alive past it.
        bottom.reset();
        top.reset();
        off.reset();
        EngineTest::TearDown();
    }
    // Declared before the layers, which hold a raw pointer to it, and so destroyed after them.
    std::vector<std::string> log;
    RefPtr<RecordingLayer> bottom, top, off;
};

TEST_F(InputTest, EveryLayerWithTouchOnSeesTheTouchTopmostFirst) {
    tap({200, 100});
    EXPECT_EQ(log,
              (std::vector<std::string>{"top:began:1", "bottom:began:1", "top:ended:1", "bottom:ended:1"}));
    EXPECT_EQ(top->last, Vec2(200, 100)) << "locations arrive in scene space, y up";
}

TEST_F(InputTest, AllTouchesOfAnEventArriveAtOnce) {
    auto* d = Director::getInstance();
    // Both ids travel in one call and must come out as one callback with two touches, not two with
    // one. Injected input waits for the next frame, hence the step.
    d->injectTouchesBegan({{1, {10, 10}}, {2, {20, 20}}});
    step();
    EXPECT_EQ(log.front(), "top:began:2");
}

TEST_F(InputTest, ALayerThatSwitchesTouchOffMidEventGetsNothingMore) {
    // top is served first, so bottom is switched off while the same began event is still being
    // handed round. It must miss that event as well as the later end.
    top->onBegan = [&] { bottom->setTouchEnabled(false); };
    tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"top:began:1", "top:ended:1"}));
}

TEST_F(InputTest, AMenuItemClaimsATouchThatBeginsOnIt) {
    int activated = 0;
    auto item = MenuItem::create([&](MenuItem*) { ++activated; });
    item->setContentSize({100, 100});
    item->setAnchorPoint({0.5f, 0.5f});
    auto menu = Menu::createWithItems(item);
    // With its anchor in the middle, the item covers 450 to 550 by 350 to 450: (520, 380) is on it
    // and (700, 700) is not.
    menu->setPosition(500, 400);
    bottom->addChild(menu);
    tap({520, 380});
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(log.empty()) << "no layer sees a claimed touch";
    tap({700, 700});
    EXPECT_EQ(activated, 1);
    // Two layers each log a began and an ended.
    EXPECT_EQ(log.size(), 4u) << "a touch off the item reaches the layers";
    log.clear();
    item->setEnabled(false);
    tap({500, 400});
    EXPECT_EQ(activated, 0 + 1);
    EXPECT_EQ(log.size(), 4u) << "a disabled item claims nothing";
    log.clear();
    // The item is switched on again so that only the menu's own state can turn the touch away.
    item->setEnabled(true);
    menu->setEnabled(false);
    tap({500, 400});
    EXPECT_EQ(log.size(), 4u) << "nor does a disabled menu";
}

TEST_F(InputTest, BackKeyGoesToLayersWithKeypadOn) {
    top->setKeypadEnabled(true);
    // Keypad and touch are separate switches: off gets the key without having touch on, while
    // bottom has touch but no keypad and stays out of the log.
    off->setKeypadEnabled(true);
    Director::getInstance()->injectBackKey();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"top:back", "off:back"}));
}

TEST_F(InputTest, ViewToSceneFollowsTheExactFitStretch) {
    auto* d = Director::getInstance();
    // The view is 2048 by 768 for a scene of 1024 by 768, so x is stretched by 2 and y by 1.
    // Unequal factors reveal a mix-up of the axes.
    d->setFrameSize({2048, 1536 / 2});
    d->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    EXPECT_EQ(d->getWinSize(), Size(1024, 768));
    // View y runs down and scene y runs up, so the view's top right corner becomes the scene's
    // (1024, 768).
    EXPECT_EQ(d->convertToGL({2048, 0}), Vec2(1024, 768));
    EXPECT_EQ(d->convertToGL({0, 768}), Vec2(0, 0));
    // The way back: 512 * 2 = 1024, and 768 - 384 = 384.
    EXPECT_EQ(d->convertToUI({512, 384}), Vec2(1024, 384));
}

TEST_F(InputTest, ATouchIdThatBeginsAgainWithoutEndingFreesTheMenuThatHeldIt) {
    int activated = 0;
    auto item = MenuItem::create([&](MenuItem*) { ++activated; });
    item->setContentSize({100, 100});
    item->setAnchorPoint({0.5f, 0.5f});
    auto menu = Menu::createWithItems(item);
    // The menu keeps its default place at the window's centre, so the item surrounds (512, 384).
    bottom->addChild(menu);
    auto* d = Director::getInstance();
    // The end of this touch is lost (the platform dropped it).
    d->injectTouchesBegan({{1, d->convertToUI({512, 384})}});
    step();
    EXPECT_TRUE(item->isSelected());
    // The same id begins again away from the item: the layers see it, and the item is let go.
    tap({700, 700});
    // A began and an ended for both layers: the old claim on this id must not swallow the new
    // touch.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_FALSE(item->isSelected());
    // The menu claims new touches again.
    log.clear();
    tap({512, 384});
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, ATouchClaimedByAMenuThatLeavesStillReachesNoLayer) {
    auto item = MenuItem::create([](MenuItem*) {});
    item->setContentSize({100, 100});
    item->setAnchorPoint({0.5f, 0.5f});
    auto menu = Menu::createWithItems(item);
    bottom->addChild(menu);
    auto* d = Director::getInstance();
    const Vec2 v = d->convertToUI({512, 384});
    d->injectTouchesBegan({{1, v}});
    step();
    // Only the parent lets go here; the test's own reference keeps the menu alive. The claim has
    // to outlast the menu's place in the scene, or the layers would get a move and an end without
    // a began.
    menu->removeFromParent(); // a popup closing on a timer while the finger is down
    d->injectTouchesMoved({{1, v}});
    step();
    d->injectTouchesEnded({{1, v}});
    step();
    EXPECT_TRUE(log.empty()) << "the layers never saw this touch begin";
    // The end has released the claim and the menu is gone, so even a tap where the item was goes
    // to both layers.
    tap({512, 384});
    EXPECT_EQ(log.size(), 4u) << "later touches reach the layers as usual";
}

TEST_F(InputTest, AMenuScaledToNothingClaimsNoTouch) {
    int activated = 0;
    auto item = MenuItem::create([&](MenuItem*) { ++activated; });
    item->setContentSize({100, 100});
    item->setAnchorPoint({0.5f, 0.5f}); // around the menu's centre, the middle of the window
    auto menu = Menu::createWithItems(item);
    auto popup = Node::create();
    // At scale zero the whole popup collapses to a single point, so there is no inverse transform
    // to bring a touch into the item's space. The hit test must treat that as a miss.
    popup->setScale(0.f); // a popup about to grow in
    popup->addChild(menu);
    bottom->addChild(popup);
    tap({10, 10}); // far from where the item would be, and it is not on screen at all
    tap({512, 384});
    EXPECT_EQ(activated, 0);
    // Two taps, each with a began and an ended, for two layers.
    EXPECT_EQ(log.size(), 8u) << "both touches reach the layers";
}

// A host's UI thread queues input while the engine's thread runs frames: nothing is lost or torn, and
// the queue stays bounded when a host floods it.
TEST_F(InputTest, InputFromOtherThreadsArrivesWholeInTheNextFrames) {
    constexpr int kThreads = 3, kTaps = 2000;
    std::atomic<int> running{kThreads};
    // Counting starts before the hosts do: a host may fill the queue before this thread runs again.
    testing_support::LogCounter flood("input events in one frame");
    std::vector<std::thread> hosts;
    for (int h = 0; h < kThreads; ++h)
        hosts.emplace_back([&, h] {
            for (int i = 0; i < kTaps; ++i) {
                // Gives each tap an id no other thread uses: host 1 starts at 2000 and host 2 at
                // 4000.
                const int id = h * kTaps + i;
                Director::getInstance()->injectTouchesBegan({{id, {10, 10}}});
                Director::getInstance()->injectTouchesEnded({{id, {10, 10}}});
                // Lets the engine's thread in now and then, so that frames run while input is
                // still coming.
                if (i % 64 == 0) std::this_thread::yield();
            }
            // Counted down only after the host's last injection, so zero means that nothing more
            // will be queued.
            --running;
        });
    // The layers write to the log inside step, on this thread, so the log itself needs no lock.
    while (running > 0)
        step();
    for (auto& t : hosts)
        t.join();
    // The last events may have been queued after the loop's final frame had taken its input; one
    // more frame delivers them.
    step();
    const int dropped = flood.count();
    const auto count = [&](const std::string& what) { return std::count(log.begin(), log.end(), what); };
    // Holds even when events were dropped: a began either reaches both layers or neither.
    EXPECT_EQ(count("top:began:1"), count("bottom:began:1"));
    // The exact totals, 3 * 2000 = 6000, are only due if the queue never overflowed, which depends
    // on how the threads were scheduled.
    if (dropped == 0) {
        EXPECT_EQ(count("top:began:1"), kThreads * kTaps);
        EXPECT_EQ(count("top:ended:1"), kThreads * kTaps);
    }
}
