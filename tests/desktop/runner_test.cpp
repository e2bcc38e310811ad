// The runner's frame loop: script timing, gestures and the dump.
#include "runner.h"
#include "scene_dump.h"

#include "engine/file_utils.h"
#include "engine/skeleton_animation.h"

#include "engine_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
class NoPixels : public engine::Platform {
public:
    const char* name() const override { return "test"; }
    bool realTime() const override { return false; }
    bool pollEvents() override { return true; }
    void present() override {}
    Size size() const override { return {1024, 768}; }
    bool screenshot(const std::string&) override { return true; }
};

class Recorder : public Layer {
public:
    std::vector<std::pair<std::string, double>> events;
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

TEST_F(RunnerTest, ScriptLinesArriveInTheFrameThatReachesTheirTime) {
    std::string error;
    auto script =
        desktop::parseScript("at 0.5 tap 100 200\nat 1 drag 0 0 100 0 0.5\nat 2 back\nat 2.5 quit\n", error);
    ASSERT_TRUE(script) << error;
    desktop::Options o;
    o.headless = true;
    desktop::Runner runner(o, *script, std::make_unique<NoPixels>());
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
    ASSERT_GE(rec->events.size(), 5u);
    EXPECT_EQ(rec->events[0].first, "began");
    EXPECT_NEAR(rec->events[0].second, 0.5, 1e-6);
    EXPECT_EQ(rec->events[1].first, "ended");
    EXPECT_NEAR(rec->events[1].second, 0.5 + 1.0 / 60, 1e-6);
    EXPECT_EQ(rec->events[2].first, "began");
    EXPECT_NEAR(rec->events[2].second, 1.0, 1e-6);
    EXPECT_EQ(rec->events.back().first, "back");
    EXPECT_NEAR(rec->events.back().second, 2.0, 1e-6);
    // The drag moves every frame along the line and ends on its end point.
    ASSERT_FALSE(rec->moves.empty());
    EXPECT_NEAR(rec->moves.size(), 30.0, 1.0);
    EXPECT_EQ(rec->moves.back(), Vec2(100, 0));
    EXPECT_NEAR(runner.clock(), 2.5, 1e-6);
}

TEST_F(RunnerTest, ADumpedSkeletonNamesItsFileAndWhatItsTracksPlay) {
    FileUtils::getInstance()->setSearchPaths({JIGSAW_ASSET_DIR});
    auto animal = SkeletonAnimation::createWithFile("Animal_9.json", "Animal_9.atlas");
    animal->setAnimation(1, "Anim", false);
    animal->addAnimation(1, "Idle", false);
    animal->addAnimation(1, "Idle", true);
    animal->setAnimation(0, "Idle_Eb", true);
    const nlohmann::json j = desktop::dumpNode(*animal);
    EXPECT_EQ(j.value("file", ""), "Animal_9.json");
    ASSERT_EQ(j["tracks"].size(), 2u);
    EXPECT_EQ(j["tracks"][0],
              (nlohmann::json{{"track", 0}, {"animation", "Idle_Eb"}, {"loop", true}, {"queued", 0}}));
    EXPECT_EQ(j["tracks"][1],
              (nlohmann::json{{"track", 1}, {"animation", "Anim"}, {"loop", false}, {"queued", 2}}));
    // A node of another kind carries no tracks.
    EXPECT_FALSE(desktop::dumpNode(*Node::create()).contains("tracks"));
}
