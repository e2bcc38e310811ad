// A soak: the whole game from launch under a long run of random input (taps on what shows and anywhere,
// drags of pieces and of nothing, back keys, two fingers at once, banner reports), on the virtual clock,
// with stretches where a guide (the runner's demo, its lines played as the runner plays them) takes the
// game through every screen, and a last guided stretch drawn every frame on a GL context.
// Everything follows from the seed: the same seed is the same run, and a failure says how to replay it.
// After every event: every piece is in exactly one piece layer, the number of non-empty piece layers of
// a puzzle only falls, no scene outlives its replacement, and the heap stays flat (its peak after all
// events within a few percent of its peak after the first thousand).
//
// The sanitizer build (address, undefined, leak) runs 10000 events, the other build 3000;
// JIGSAW_SOAK_EVENTS sets another number, JIGSAW_SOAK_SEED the seed.
#include "AppDelegate.h"
#include "GameState.h"
#include "HostNatives.h"
#include "play/RND.h"

#include "demo.h"
#include "engine_fixture.h"
#include "game_world.h"
#include "scene_dump.h"
#include "scene_view.h"
#include "script_player.h"

#include "engine/gl_context.h"
#include "engine/renderer.h"
#include "engine/transition_scene.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#ifdef SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

using namespace engine;
using testing_support::kFrame;

namespace {

// Bytes of heap in use now (the sanitizer's count where it owns the heap: freed blocks it holds in
// quarantine are not in use).
size_t heapInUse() {
#ifdef SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

constexpr int kGuidedPerThousand = 250;
// After the measured events, this many more follow the guide with every frame drawn on a GL context (the
// menus, puzzles, the solved stage): headless runs otherwise draw only the frames someone looks at. They
// come last because the GL driver keeps hundreds of MiB once it has drawn, which would hide any growth
// of the game's own heap.
constexpr int kDrawnEvents = 120;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A node added to each scene the soak sees; it dies with its scene, which tells when the scene went.
class Sentinel : public Node {
public:
    explicit Sentinel(std::set<const Scene*>* alive, const Scene* scene) : m_alive(alive), m_scene(scene) {
        m_alive->insert(scene);
    }
    ~Sentinel() override { m_alive->erase(m_scene); }

private:
    std::set<const Scene*>* m_alive;
    const Scene* m_scene;
};

class Soak : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_seed = unsigned(envInt("JIGSAW_SOAK_SEED", 2026));
        m_world.open("soak", m_seed);
        m_rng.seed(m_seed);
    }
    void TearDown() override {
        m_app.reset();
        Director::reset();
        m_world.release();
        m_renderer.reset();
        m_context.reset();
        EngineTest::TearDown();
        m_world.close();
    }

    static Vec2 view(Vec2 design) { return Director::getInstance()->convertToUI(design); }
    // Draws every frame from now on, or stops drawing.
    void drawFrames(bool on) {
        auto* d = Director::getInstance();
        if (!on) {
            d->setDrawHook(nullptr);
            d->setRenderer(nullptr);
            return;
        }
        // Made only now: with a renderer about, pictures upload as their decodes finish, and the GL
        // memory that takes would make the heap figures depend on the machine's speed.
        // A small frame: the drawing code runs whole, and llvmpipe fills few pixels.
        m_context = HeadlessGLContext::create(kDrawWidth, kDrawHeight);
        ASSERT_TRUE(m_context) << "no headless GL context";
        m_renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(m_renderer->isValid());
        d->setRenderer(m_renderer.get());
        d->setDrawHook([this, d](Scene* scene) {
            m_renderer->beginFrame(m_context->framebuffer(), {float(kDrawWidth), float(kDrawHeight)},
                                   d->getWinSize());
            m_renderer->clear({0, 0, 0, 1});
            m_renderer->drawNode(*scene, AffineTransform::identity());
            m_renderer->flush();
            ++m_drawn;
        });
    }
    void frames(double seconds) {
        for (int i = 0, n = std::max(1, int(seconds / kFrame + 0.5)); i < n; ++i) {
            Director::getInstance()->mainLoop(kFrame);
            watchScenes();
        }
    }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    int below(int n) { return int(m_rng() % unsigned(n)); }

    // Every scene that becomes the running one gets a sentinel.
    void watchScenes() {
        Scene* s = Director::getInstance()->getRunningScene();
        // A scene at the address of one that is gone is a new scene.
        if (!s || (m_serial.count(s) && m_alive.count(s))) return;
        m_serial[s] = ++m_scenes;
        s->addChild(makeRef<Sentinel>(&m_alive, s));
        if (Layer* l = s->getMainLayer()) m_screens[std::string(l->getClassName())]++;
    }
    // Scenes still alive must still be needed: the running one, or the two a running transition shows,
    // or one that left in the frame just run (the director frees it as the next frame starts).
    void checkScenes() {
        auto* d = Director::getInstance();
        std::set<const Scene*> needed = {d->getRunningScene(), d->getNextScene()};
        if (auto* t = dynamic_cast<TransitionScene*>(d->getRunningScene())) {
            needed.insert(t->getInScene());
            needed.insert(t->getOutScene());
        }
        for (const Scene* s : m_alive)
            ASSERT_TRUE(needed.count(s) || d->isReleasing(s))
                << "a scene outlived its replacement (event " << m_event << ")";
    }
    void checkPieces() {
        Scene* s = Director::getInstance()->getRunningScene();
        RND* rnd = s ? dynamic_cast<RND*>(s->getMainLayer()) : nullptr;
        if (!rnd || rnd->getPieceCount() == 0) return;
        std::map<const Node*, int> seen;
        int nonEmpty = 0;
        for (int k = 0; k < rnd->getPieceCount(); ++k) {
            Layer* layer = rnd->getPieceLayer(k);
            ASSERT_NE(layer, nullptr);
            nonEmpty += layer->getChildrenCount() > 0;
            for (const Node* child : layer->getChildren())
                seen[child]++;
        }
        int pieces = 0;
        for (int r = 1; r <= No_Of_Rows; ++r)
            for (int c = 1; c <= No_Of_Columns; ++c) {
                const JigsawSprite* p = rnd->getPiece(r, c);
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(seen[p], 1) << "piece " << r << "," << c << " in " << seen[p]
                                      << " piece layers (event " << m_event << ")";
                ++pieces;
            }
        ASSERT_EQ(int(seen.size()), pieces) << "something besides the pieces in a piece layer";
        const int play = m_serial[s];
        if (play == m_lastPlay) {
            ASSERT_LE(nonEmpty, m_lastNonEmpty) << "a group came apart (event " << m_event << ")";
        }
        m_lastPlay = play;
        m_lastNonEmpty = nonEmpty;
        m_joins = std::max(m_joins, rnd->getPieceCount() - nonEmpty);
        if (rnd->isDone()) m_solved.insert(play);
    }

    // One step of a child who knows the way (the runner's demo): whatever it does at its next look,
    // played frame by frame as the runner plays script lines. Random input alone seldom gets through the
    // piece-count chooser to a puzzle; these stretches take the game through every screen, and the
    // random events then fall on each of them.
    void guidedEvent() {
        auto* d = Director::getInstance();
        while (!m_guide.wantsLook(d->getTotalTime() + kFrame))
            frames(kFrame);
        Scene* scene = d->getRunningScene();
        const double now = d->getTotalTime() + kFrame;
        const auto lines =
            m_guide.look(now, scene, scene ? desktop::dumpNode(*scene) : nlohmann::json(nullptr));
        size_t i = 0;
        while (i < lines.size() || m_player.busy()) {
            const double next = d->getTotalTime() + kFrame;
            m_player.liftTaps();
            while (i < lines.size() && lines[i].at <= next + 1e-6)
                m_player.play(lines[i++]);
            m_player.advance(next);
            frames(kFrame);
        }
    }

    // One random event, then a random pause for the game to answer.
    void event() {
        auto* d = Director::getInstance();
        Scene* scene = d->getRunningScene();
        const desktop::SceneView v(scene ? desktop::dumpNode(*scene) : nlohmann::json(nullptr));
        auto shown = v.find([](const desktop::SeenNode& n) {
            const Vec2 c = n.centre();
            return n.type != "Scene" && n.type != "Layer" && n.box.size.width > 4 && c.x > 0 && c.x < 1024 &&
                   c.y > 0 && c.y < 768;
        });
        auto pieces = v.find([](const desktop::SeenNode& n) { return n.type == "JigsawSprite"; });
        const int kind = below(100);
        const int id = 100 + (m_event % 1000);
        if (kind < 45 && !shown.empty()) { // a tap on something that shows: buttons, pictures, animals
            const Vec2 p = v.nodes()[size_t(shown[size_t(below(int(shown.size())))])].centre();
            d->injectTouchesBegan({{id, view(p)}});
            frames(kFrame);
            d->injectTouchesEnded({{id, view(p)}});
        } else if (kind < 58) { // a tap anywhere
            const Vec2 p{uniform(0, 1024), uniform(0, 768)};
            d->injectTouchesBegan({{id, view(p)}});
            frames(kFrame);
            d->injectTouchesEnded({{id, view(p)}});
        } else if (kind < 82) { // a drag, of a piece when there are some
            Vec2 from{uniform(0, 1024), uniform(0, 768)};
            if (!pieces.empty()) from = v.nodes()[size_t(pieces[size_t(below(int(pieces.size())))])].centre();
            const Vec2 to{uniform(100, 950), uniform(100, 700)};
            const int steps = 3 + below(40);
            d->injectTouchesBegan({{id, view(from)}});
            for (int i = 1; i <= steps; ++i) {
                frames(kFrame);
                d->injectTouchesMoved({{id, view(from + (to - from) * (float(i) / float(steps)))}});
            }
            frames(kFrame);
            if (below(10) == 0)
                d->injectTouchesCancelled({{id, view(to)}});
            else
                d->injectTouchesEnded({{id, view(to)}});
        } else if (kind < 90) {
            d->injectBackKey();
        } else if (kind < 95) { // the host's banner report, its text as odd as a host may send
            static const char* texts[] = {"90", "-91",        "99",   "abc",        "",
                                          "50", "2147483647", " +7x", "-2147483648"};
            HostNatives::ScaleMyView(texts[below(int(std::size(texts)))]);
        } else { // two fingers at once
            const Vec2 a{uniform(0, 1024), uniform(0, 768)}, b{uniform(0, 1024), uniform(0, 768)};
            d->injectTouchesBegan({{id, view(a)}, {id + 1000, view(b)}});
            frames(kFrame);
            d->injectTouchesMoved({{id, view(a + Vec2(20, 0))}, {id + 1000, view(b - Vec2(20, 0))}});
            frames(kFrame);
            d->injectTouchesEnded({{id, view(a + Vec2(20, 0))}, {id + 1000, view(b - Vec2(20, 0))}});
        }
        frames(kFrame + std::pow(uniform(0, 1), 3.0) * 1.2); // mostly quick, now and then a wait
    }

    testing_support::GameWorld m_world;
    std::unique_ptr<AppDelegate> m_app;
    unsigned m_seed = 0;
    std::mt19937 m_rng;
    int m_event = 0;
    std::set<const Scene*> m_alive;
    std::map<const Scene*, int> m_serial; // scenes by the order they came up in
    std::map<std::string, int> m_screens;
    int m_scenes = 0;
    int m_lastPlay = 0;
    int m_lastNonEmpty = 0, m_joins = 0;
    std::set<int> m_solved;
    desktop::DemoPlayer m_guide{7};
    desktop::ScriptPlayer m_player;
    static constexpr int kDrawWidth = 256, kDrawHeight = 192;
    std::unique_ptr<HeadlessGLContext> m_context;
    std::unique_ptr<Renderer> m_renderer;
    int m_drawn = 0;
};

TEST_F(Soak, RandomInputOverEveryScreenKeepsTheGameWhole) {
    const int events = envInt("JIGSAW_SOAK_EVENTS", JIGSAW_SOAK_EVENTS_DEFAULT);
    // The first thousand events visit every screen, so their peak is the game's working set.
    const int early = std::max(1, std::min(1000, events / 3));
    m_app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(m_app->applicationDidFinishLaunching());
    frames(1.0);

    size_t peakEarly = 0, peak = 0;
    for (m_event = 1; m_event <= events; ++m_event) {
        // Everything the soak does follows from the seed: a failure names both, to be played again.
        SCOPED_TRACE("seed " + std::to_string(m_seed) + ", event " + std::to_string(m_event) +
                     ": replay with JIGSAW_SOAK_SEED=" + std::to_string(m_seed) +
                     " JIGSAW_SOAK_EVENTS=" + std::to_string(m_event));
        const int inThousand = (m_event - 1) % 1000;
        // In every thousand events the first 250 follow the guide, the rest are random.
        if (inThousand < kGuidedPerThousand)
            guidedEvent();
        else
            event();
        ASSERT_NO_FATAL_FAILURE(checkPieces());
        ASSERT_NO_FATAL_FAILURE(checkScenes());
        // Pictures that no scene shows any more leave the cache as the next screen empties it.
        peak = std::max(peak, heapInUse());
        if (m_event == early) peakEarly = peak;
    }
    std::string screens;
    for (auto& [name, n] : m_screens)
        screens += " " + name + " " + std::to_string(n);
    const double growth = double(peak) / double(peakEarly);
    std::printf("soak: %d events, seed %u, %.0f s of game time, %d scenes:%s; %zu puzzles solved\n", events,
                m_seed, Director::getInstance()->getTotalTime(), m_scenes, screens.c_str(), m_solved.size());
    ASSERT_NO_FATAL_FAILURE(drawFrames(true));
    for (int i = 0; i < kDrawnEvents; ++i, ++m_event) {
        SCOPED_TRACE("seed " + std::to_string(m_seed) + ", drawn event " + std::to_string(i));
        guidedEvent();
        ASSERT_NO_FATAL_FAILURE(checkPieces());
        ASSERT_NO_FATAL_FAILURE(checkScenes());
    }
    drawFrames(false);
    std::printf("soak: then %d guided events, %d frames drawn\n", kDrawnEvents, m_drawn);
    std::printf("soak: heap peak %.1f MiB after %d events, %.1f MiB after %d (x %.3f)\n",
                double(peakEarly) / (1 << 20), early, double(peak) / (1 << 20), events, growth);
    for (const char* screen : {"Main_Screen", "Level_Screen", "selectionConfirm", "RND"})
        EXPECT_GT(m_screens[screen], 0) << screen << " never came up";
    EXPECT_GT(m_joins, 0) << "no two pieces were ever joined";
    EXPECT_LE(growth, 1.05) << "the heap grows with the number of events";
    EXPECT_GT(m_drawn, 0) << "no frame was drawn";
}

} // namespace
