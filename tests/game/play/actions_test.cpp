// The sound action inside sequences, and the button shake.
#include "actions/CCEffects.h"
#include "actions/CCSoundAction.h"

#include "engine_fixture.h"

#include "engine/audio.h"

#include <nlohmann/json.hpp>

using namespace engine;
using testing_support::EngineTest;

namespace {

// The tests read what the sound action did from the trace: effect events with an op, a file, an id
// and a time, kept in memory and read back after the engine has stepped.
class SoundActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioEngine::setPreferredBackend("silent");
        Trace::openMemory();
        Trace::clearEvents();
    }
    void TearDown() override {
        Trace::close();
        EngineTest::TearDown();
    }
    // (op, file, t) of every effect event so far.
    static std::vector<std::tuple<std::string, std::string, double>> effects() {
        std::vector<std::tuple<std::string, std::string, double>> out;
        for (const auto& e : Trace::events())
            if (e.value("kind", "") == "effect")
                out.emplace_back(e.value("op", ""), e.value("file", ""), e.value("t", 0.0));
        return out;
    }
    // An event without an id reads as id 0, so a count for 0 would take those in as well; callers
    // check first that the action has a real id.
    static int stopsOf(unsigned id) {
        int n = 0;
        for (const auto& e : Trace::events())
            if (e.value("kind", "") == "effect" && e.value("op", "") == "stop" && e.value("id", 0u) == id)
                ++n;
        return n;
    }
};

TEST_F(SoundActionTest, CreateKeepsFileAndDurationAndStartsWithoutId) {
    auto a = CCSoundAction::create("roar.mp3", 2.f);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getFileName(), "roar.mp3");
    EXPECT_FLOAT_EQ(a->getDuration(), 2.f);
    EXPECT_EQ(a->getID(), 0u);
}

// The sound fills 0 to 2 s and the delay 2 to 5 s. One stop by 2.05 s shows that the sound's own
// duration ends it, not the sequence; still one at 6 s shows that the sequence's end adds no
// second stop.
TEST_F(SoundActionTest, SoundStopsWhenItsTimeIsUpInsideALongerSequence) {
    Layer* layer = runLayerScene();
    auto sound = CCSoundAction::create("five seconds.mp3", 2.f);
    layer->runAction(Sequence::create(sound, DelayTime::create(3.f)));
    // The id is 0 until the action has started, so a frame must run before it is read.
    step();
    const unsigned id = sound->getID();
    EXPECT_NE(id, 0u);
    runUntil(1.9);
    EXPECT_EQ(stopsOf(id), 0);
    runUntil(2.05);
    EXPECT_EQ(stopsOf(id), 1);
    runUntil(6.0);
    EXPECT_EQ(stopsOf(id), 1) << "stopped once only";
}

TEST_F(SoundActionTest, LastMemberSoundsUntilTheSequenceEnds) {
    Layer* layer = runLayerScene();
    auto sound = CCSoundAction::create("name.mp3", 5.f);
    // The sound's slot runs from 1 s to 1 + 5 = 6 s, which sets the checks just before and after
    // both ends.
    layer->runAction(Sequence::create(DelayTime::create(1.f), sound));
    runUntil(0.95);
    EXPECT_EQ(sound->getID(), 0u) << "not started before its slot";
    runUntil(1.05);
    const unsigned id = sound->getID();
    ASSERT_NE(id, 0u);
    runUntil(5.9);
    EXPECT_EQ(stopsOf(id), 0);
    runUntil(6.05);
    EXPECT_EQ(stopsOf(id), 1);
    auto fx = effects();
    ASSERT_FALSE(fx.empty());
    EXPECT_EQ(std::get<0>(fx.front()), "play");
    EXPECT_EQ(std::get<1>(fx.front()), "name.mp3");
    EXPECT_NEAR(std::get<2>(fx.front()), 1.0, 1.5 / 60);
}

TEST_F(SoundActionTest, ReverseAndClonePlayTheSameSoundForTheSameTime) {
    auto a = CCSoundAction::create("x.mp3", 1.5f);
    for (RefPtr<Action> b : {a->reverse(), a->clone()}) {
        auto* s = dynamic_cast<CCSoundAction*>(b.get());
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, a.get());
        EXPECT_EQ(s->getFileName(), "x.mp3");
        EXPECT_FLOAT_EQ(s->getDuration(), 1.5f);
    }
}

// The shake's five absolute steps, on three window shapes.
struct ShakeCase {
    Size win;
    // Scale the item should rest at on each axis in this window; 800 x 800 gives 800 / 1024 =
    // 0.78125.
    float posX, posY;
};

class ShakeTest : public EngineTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeTest, FiveStepsEndingAtTheMeanScale) {
    const ShakeCase c = GetParam();
    Director::getInstance()->setFrameSize(c.win);
    Layer* layer = runLayerScene();
    auto item = MenuItem::create();
    item->setScale(0.3f, 2.f); // whatever it was before
    auto menu = Menu::createWithItems(item);
    layer->addChild(menu);
    CCEffects::ShakingJelly_Circle_Inner(item.get(), 0.3f, 0.1f);
    const float s = (c.posX + c.posY) * 0.5f;
    const auto up = [](float v) { return float(v * 1.2); };
    // For 800 x 800, s is 0.78125 and up(s) 0.9375: the item swells on both axes, stretches y, x
    // and y in turn, then settles at s. The starting scale of 0.3 by 2 would show in these ends if
    // a step multiplied the current scale.
    const std::pair<float, float> ends[5] = {
        {up(s), up(s)}, {c.posX, up(c.posY)}, {up(c.posX), c.posY}, {c.posX, up(c.posY)}, {s, s}};
    for (int i = 0; i < 5; ++i) {
        // Reads fall at 0.3001, 0.6001 and so on to 1.5001 s, just past each step's end; the 0.02
        // leaves room for a next step already begun.
        runUntil(0.3 * (i + 1) + 1e-4);
        EXPECT_NEAR(item->getScaleX(), ends[i].first, 0.02f) << "step " << i + 1;
        EXPECT_NEAR(item->getScaleY(), ends[i].second, 0.02f) << "step " << i + 1;
    }
    runUntil(2.0);
    EXPECT_FLOAT_EQ(item->getScaleX(), s);
    EXPECT_FLOAT_EQ(item->getScaleY(), s);
}

INSTANTIATE_TEST_SUITE_P(Windows, ShakeTest,
                         ::testing::Values(ShakeCase{{1024, 768}, 1.f, 1.f}, ShakeCase{{768, 1024}, 1.f, 1.f},
                                           ShakeCase{{800, 800}, 800.f / 1024, 800.f / 1024}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the float sizes become ints first, giving 1024x768 without a
                             // dot.
                             return std::to_string(int(info.param.win.width)) + "x" +
                                    std::to_string(int(info.param.win.height));
                         });

} // namespace
