// The runner's frame loop: script timing, gestures and the dump.
#include "runner.h"
#include "scene_dump.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/skeleton_animation.h"

#include "engine_fixture.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
// Stands in for a window. Nothing in it ends a run, so the tests that start the loop end it by a
// quit line or through the options.
class NoPixels : public engine::Platform {
public:
    const char* name() const override { return "test"; }
    // Game time then advances by a fixed 1/60 s a frame, however long the frame really took, which
    // is what lets the tests expect exact times.
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    void present() override {}
    Size size() const override { return {1024, 768}; }
    bool screenshot(const std::string&) override { return true; }
};

// Notes each input callback with the game time at which it came, so that a test can check both the
// order and the frame.
class Recorder : public Layer {
public:
    std::vector<std::pair<std::string, double>> events;
    // Where the first touch of each move was; the other events keep no place.
    std::vector<Vec2> moves;
    void onTouchesBegan(const std::vector<Touch*>& t) override { add("began", t); }
    void onTouchesMoved(const std::vector<Touch*>& t) override {
        add("moved", t);
        moves.push_back(t.front()->getLocation());
    }
    void onTouchesEnded(const std::vector<Touch*>& t) override { add("ended", t); }
    void onKeyBackClicked() override { events.emplace_back("back", Director::getInstance()->getTotalTime()); }

private:
    void add(const char* what, const std::vector<Touch*>&) {
        events.emplace_back(what, Director::getInstance()->getTotalTime());
    }
};
} // namespace

class RunnerTest : public testing_support::EngineTest {};

// The tap due at 0.5 s must begin in the frame that reaches 0.5, and the drag due at 1 s in the
// frame that reaches 1.0. The quit at 2.5 s is what stops the clock there.
TEST_F(RunnerTest, ScriptLinesArriveInTheFrameThatReachesTheirTime) {
    std::string error;
    auto script =
        desktop::parseScript("at 0.5 tap 100 200\nat 1 drag 0 0 100 0 0.5\nat 2 back\nat 2.5 quit\n", error);
    ASSERT_TRUE(script) << error;
    desktop::Options o;
    o.headless = true;
    desktop::Runner runner(o, *script, std::make_unique<NoPixels>());
    // Held outside the run, so the events can still be read once the loop has ended.
    RefPtr<Recorder> rec(new Recorder());
    rec->init();
    rec->setTouchEnabled(true);
    rec->setKeypadEnabled(true);
    EXPECT_EQ(runner.run([&] {
        auto scene = Scene::create();
        scene->addChild(rec);
        Director::getInstance()->runWithScene(scene);
    }),
              0);
    // Five is the count without the drag's moves: two for the tap, the drag's began and ended, and
    // the back key.
    ASSERT_GE(rec->events.size(), 5u);
    EXPECT_EQ(rec->events[0].first, "began");
    EXPECT_NEAR(rec->events[0].second, 0.5, 1e-6);
    EXPECT_EQ(rec->events[1].first, "ended");
    // A tap is released one frame after it is pressed, at about 0.517 s.
    EXPECT_NEAR(rec->events[1].second, 0.5 + 1.0 / 60, 1e-6);
    EXPECT_EQ(rec->events[2].first, "began");
    EXPECT_NEAR(rec->events[2].second, 1.0, 1e-6);
    EXPECT_EQ(rec->events.back().first, "back");
    EXPECT_NEAR(rec->events.back().second, 2.0, 1e-6);
    // The drag moves every frame along the line and ends on its end point.
    ASSERT_FALSE(rec->moves.empty());
    // Half a second at 60 frames a second gives 30 moves; one more or less is allowed for the
    // frames at either end.
    EXPECT_NEAR(rec->moves.size(), 30.0, 1.0);
    EXPECT_EQ(rec->moves.back(), Vec2(100, 0));
    EXPECT_NEAR(runner.clock(), 2.5, 1e-6);
}

TEST_F(RunnerTest, StopAtSceneEndsAfterTheFrameThatFirstDrewIt) {
    // The launch benchmark reads the steady clock of each step from this line.
    Log::Capture capture;
    desktop::Options o;
    o.headless = true;
    // A backstop: if the named scene were missed, the run would still end, and the clock check
    // below would fail with about 5 s.
    o.seconds = 5.0;
    o.stopAtScene = "Home";
    desktop::Runner runner(o, {}, std::make_unique<NoPixels>());
    auto first = Scene::create();
    EXPECT_EQ(runner.run([&] {
        Director::getInstance()->runWithScene(first);
        // Leaving after half a second lets the first scene be drawn before the other is built, so
        // the first-frame and shown times belong to different scenes.
        first->scheduleOnce(
            [](float) {
                auto home = Scene::create();
                auto layer = Layer::create();
                // The name is set on the layer, not on the scene around it; stopAtScene has to
                // find it there.
                layer->setClassName("Home");
                home->addChild(layer);
                Director::getInstance()->replaceScene(home);
            },
            0.5f, "leave");
    }),
              0);
    // Replaced in the frame at 0.5 s, running and drawn from the next one.
    EXPECT_NEAR(runner.clock(), 0.5 + 1.0 / 60, 1e-6);
    // Stays empty if nothing was logged, and the scan below then fails instead of reading nothing.
    std::string line;
    for (const auto& l : capture.take())
        if (l.text.find("Home shown") != std::string::npos) line = l.text;
    double main = 0, window = 0, launched = 0, first0 = 0, shown = 0, longest = 0;
    double built = 0, builtFrom = 0, own = 0, ownFrom = 0;
    // The time after "at" is matched by %*f, which stores nothing and is not counted, so ten
    // conversions are expected. A changed wording of the log line breaks the scan at that point.
    ASSERT_EQ(
        std::sscanf(line.c_str(),
                    "Home shown at %*f s; steady clock ms: main %lf window %lf launched %lf first-frame %lf "
                    "shown %lf; longest frame before it %lf ms; the frame that built it %lf ms from %lf, its "
                    "own %lf ms from %lf",
                    &main, &window, &launched, &first0, &shown, &longest, &built, &builtFrom, &own, &ownFrom),
        10)
        << line;
    EXPECT_LE(launched, first0);
    EXPECT_LE(first0, shown);
    // The building frame is one of those before the scene was shown, so the longest cannot be
    // shorter.
    EXPECT_GE(longest, built);
    // The building frame, then the scene's own, which ends as it is shown.
    EXPECT_LE(builtFrom + built, ownFrom + 2e-3); // printed to the microsecond
    // Three values rounded to 0.001 ms can be off by 0.0005 each, 0.0015 together, which stays
    // within the 0.002 allowed.
    EXPECT_NEAR(ownFrom + own, shown, 2e-3);
}

TEST_F(RunnerTest, AHostLineCallsTheRegisteredEntryBeforeItsFrame) {
    std::string error;
    auto script = desktop::parseScript("at 0.5 host ScaleMyView 90\nat 0.6 host saveShareCallback\n"
                                       "at 0.7 host ScaleMyView x\nat 1 quit\n",
                                       error);
    ASSERT_TRUE(script) << error;
    std::vector<std::pair<std::string, double>> calls;
    // The entry is registered apart from any runner, so it has to be set before the run starts.
    desktop::setHostEntry("ScaleMyView", [&](const std::string& text) {
        calls.emplace_back(text, Director::getInstance()->getTotalTime());
    });
    desktop::Options o;
    o.headless = true;
    desktop::Runner runner(o, *script, std::make_unique<NoPixels>());
    EXPECT_EQ(runner.run([] { Director::getInstance()->runWithScene(Scene::create()); }), 0);
    // The entry refers to the local calls, so it must not stay registered after this test returns.
    desktop::setHostEntry("ScaleMyView", nullptr);
    // saveShareCallback is not registered here: its line logs and does nothing.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "90");
    // The call comes between two frames, when the game time still is that of the last one: 0.5 -
    // 0.0167, about 0.483 s.
    EXPECT_NEAR(calls[0].second, 0.5 - 1.0 / 60, 1e-6) << "before the frame that reaches 0.5 s";
    // The text is handed over as written; whether it is a number is left to the entry.
    EXPECT_EQ(calls[1].first, "x");
}

TEST_F(RunnerTest, ADumpedSkeletonNamesItsFileAndWhatItsTracksPlay) {
    // The skeleton comes from the real asset pack, so its folder has to be searched before the
    // node is created.
    FileUtils::getInstance()->setSearchPaths({JIGSAW_ASSET_DIR});
    auto animal = SkeletonAnimation::createWithFile("Animal_9.json", "Animal_9.atlas");
    animal->setAnimation(1, "Anim", false);
    animal->addAnimation(1, "Idle", false);
    animal->addAnimation(1, "Idle", true);
    // Track 0 is set after track 1 on purpose to the check: the dump must list tracks by number,
    // not in the order they were started.
    animal->setAnimation(0, "Idle_Eb", true);
    const nlohmann::json j = desktop::dumpNode(*animal);
    EXPECT_EQ(j.value("file", ""), "Animal_9.json");
    ASSERT_EQ(j["tracks"].size(), 2u);
    EXPECT_EQ(j["tracks"][0],
              (nlohmann::json{{"track", 0}, {"animation", "Idle_Eb"}, {"loop", true}, {"queued", 0}}));
    // Describes the animation playing now, so loop is false although the last queued Idle loops;
    // queued counts the two waiting behind it. Whole objects are compared, so an added field would
    // fail here too.
    EXPECT_EQ(j["tracks"][1],
              (nlohmann::json{{"track", 1}, {"animation", "Anim"}, {"loop", false}, {"queued", 2}}));
    // A node of another kind carries no tracks.
    EXPECT_FALSE(desktop::dumpNode(*Node::create()).contains("tracks"));
}
