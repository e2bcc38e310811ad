// The demo's walk through the game. Each screen has a short routine of steps; between steps the demo
// waits as a child would, and it looks at the scene again before every step, so a screen that is slow
// to answer, or a step that did not take, is simply tried again.
#include "demo.h"

#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace desktop {

namespace {
constexpr const char* kTag = "demo";
constexpr double kLookAgain = 0.25; // while nothing is to be done: a transition, the splash
constexpr double kStuck = 30.0;     // a screen that has not changed for this long gets the back key
constexpr double kStuckInPlay = 150.0;

// Where the play scene lets a finger move a group (its drag band), a little inside.
constexpr float kBandMinX = 160.f, kBandMaxX = 890.f, kBandMinY = 160.f, kBandMaxY = 638.f;
constexpr int kMaxDrags = 40;
constexpr int kMaxFailedGrabs = 4;
constexpr int kStageTaps = 4;

// The picker's thumbnail places, for a dump that does not name files.
constexpr engine::Vec2 kThumbnailPlaces[12] = {{193, 588}, {405, 588}, {618, 588}, {828, 588},
                                               {192, 375}, {404, 375}, {616, 375}, {828, 375},
                                               {194, 163}, {404, 163}, {616, 163}, {830, 163}};

bool inBand(engine::Vec2 p) {
    return p.x >= kBandMinX && p.x <= kBandMaxX && p.y >= kBandMinY && p.y <= kBandMaxY;
}
bool onScreen(const SeenNode& n) {
    const engine::Vec2 c = n.centre();
    return c.x > 0 && c.x < 1024 && c.y > 0 && c.y < 768;
}
bool isPiece(const SeenNode& n) {
    return n.type == "JigsawSprite" || n.cls == "JigsawSprite";
}
} // namespace

DemoPlayer::DemoPlayer(unsigned seed) : m_rng(seed) {}

// Input ------------------------------------------------------------------------------------------------

DemoPlayer::Lines DemoPlayer::tap(engine::Vec2 p, double now, double pause) {
    ScriptLine l;
    l.at = now;
    l.kind = ScriptLine::Kind::Tap;
    l.from = l.to = p;
    m_nextLook = now + pause;
    m_lastAction = now;
    return {l};
}

DemoPlayer::Lines DemoPlayer::drag(engine::Vec2 from, engine::Vec2 to, double seconds, double now,
                                   double pause) {
    ScriptLine l;
    l.at = now;
    l.kind = ScriptLine::Kind::Drag;
    l.from = from;
    l.to = to;
    l.duration = seconds;
    m_nextLook = now + seconds + pause;
    m_lastAction = now;
    return {l};
}

DemoPlayer::Lines DemoPlayer::hold(engine::Vec2 p, double seconds, double now, double pause) {
    ScriptLine down, up;
    down.at = now;
    down.kind = ScriptLine::Kind::Down;
    down.from = down.to = p;
    up = down;
    up.at = now + seconds;
    up.kind = ScriptLine::Kind::Up;
    m_nextLook = now + seconds + pause;
    m_lastAction = now;
    return {down, up};
}

DemoPlayer::Lines DemoPlayer::back(double now, double pause) {
    ScriptLine l;
    l.at = now;
    l.kind = ScriptLine::Kind::Back;
    m_nextLook = now + pause;
    m_lastAction = now;
    return {l};
}

DemoPlayer::Lines DemoPlayer::wait(double now, double seconds) {
    m_nextLook = now + seconds;
    return {};
}

// Screens ----------------------------------------------------------------------------------------------

std::vector<ScriptLine> DemoPlayer::look(double now, const void* sceneId, const nlohmann::json& dump) {
    const SceneView v(dump);
    if (sceneId != m_sceneId || v.screen() != m_screen) {
        // A new screen: give it time to come in before the first touch.
        m_sceneId = sceneId;
        m_screen = v.screen();
        m_enteredAt = m_lastAction = now;
        m_step = 0;
        if (m_screen == "RND") {
            m_drags = m_failedGrabs = m_stageTaps = 0;
            m_holding = m_usedSolved = false;
            m_doneAt = -1;
            m_extrasDone = m_sawPieces = false;
        }
        ENGINE_LOGI(kTag, "loop %d: %s", m_loop + 1, m_screen.empty() ? "(no scene)" : m_screen.c_str());
        const double settle = m_screen == "Main_Screen"        ? 3.5
                              : m_screen == "Level_Screen"     ? 5.0
                              : m_screen == "selectionConfirm" ? 1.6
                              : m_screen == "RND"              ? 3.6
                                                               : kLookAgain;
        return wait(now, settle);
    }
    const double stuckAfter = m_screen == "RND" ? kStuckInPlay : kStuck;
    if (now - m_lastAction > stuckAfter && !m_screen.empty()) {
        ENGINE_LOGW(kTag, "%s has not moved on for %.0f s: the back key", m_screen.c_str(), stuckAfter);
        return back(now, 2.0);
    }
    if (m_screen == "Main_Screen") return home(v, now);
    if (m_screen == "Level_Screen") return picker(v, now);
    if (m_screen == "selectionConfirm") return chooser(v, now);
    if (m_screen == "RND") return play(v, now);
    m_lastAction = now; // the splash and transitions move on by themselves
    return wait(now, kLookAgain);
}

DemoPlayer::Lines DemoPlayer::home(const SceneView& v, double now) {
    auto play = v.byFile("MainScrren_Play1.png");
    if (!play) play = v.byTag(104, "MenuItemImage");
    if (!play) {
        // A home screen of one button: that one.
        auto items = v.find([](const SeenNode& n) { return n.type == "MenuItemImage" && onScreen(n); });
        if (items.size() == 1) play = items.front();
    }
    if (!play) return wait(now, 1.0);
    // Pressed again only if the first press did not take within a few seconds.
    return tap(v.nodes()[size_t(*play)].centre(), now, 5.0);
}

DemoPlayer::Lines DemoPlayer::picker(const SceneView& v, double now) {
    if (m_step == 0) {
        m_step = 1;
        // Every third round the child goes back home first, so the home screen comes round again.
        if (m_loop % 3 == 2 && !m_wentHome) {
            m_wentHome = true;
            return back(now, 3.0);
        }
        // Every other round the child turns the page (the active arrow is the one at full opacity).
        if (m_loop % 2 == 1) {
            auto arrows = v.find([](const SeenNode& n) {
                return (n.file == "Level_next.png" || n.file == "Level_pre.png" ||
                        (n.type == "MenuItemImage" && (n.tag == 12 || n.tag == 13))) &&
                       n.opacity == 255 && onScreen(n);
            });
            if (!arrows.empty()) return tap(v.nodes()[size_t(arrows.front())].centre(), now, 2.8);
        }
    }
    static const std::regex thumbnail(R"(Level_([0-9]+)\.png)");
    auto thumbs = v.find([](const SeenNode& n) {
        return std::regex_match(n.file, thumbnail) && onScreen(n) && n.box.size.width > 50;
    });
    engine::Vec2 p;
    if (!thumbs.empty())
        p = v.nodes()[size_t(thumbs[size_t(pick(int(thumbs.size())))])].centre();
    else
        p = kThumbnailPlaces[pick(12)];
    return tap(p, now, 6.0);
}

DemoPlayer::Lines DemoPlayer::chooser(const SceneView& v, double now) {
    auto buttons = v.find([](const SeenNode& n) { return n.file == "button.png"; });
    if (buttons.empty()) return wait(now, 1.0);
    if (buttons.size() >= 2) {
        // The confirmation view: continue is the left button.
        auto left = *std::min_element(buttons.begin(), buttons.end(), [&](int a, int b) {
            return v.nodes()[size_t(a)].centre().x < v.nodes()[size_t(b)].centre().x;
        });
        return tap(v.nodes()[size_t(left)].centre(), now, 3.0);
    }
    // The choice view: every grid in turn, round by round.
    static constexpr int kGrids[4][2] = {{2, 2}, {2, 3}, {3, 2}, {3, 3}};
    if (m_step == 0) {
        m_rows = kGrids[m_loop % 4][0];
        m_columns = kGrids[m_loop % 4][1];
        ENGINE_LOGI(kTag, "choosing %d x %d", m_rows, m_columns);
    }
    // The two drop-down groups: white boxes left and right of the middle; the box is drawn over its
    // options, and the "3" option opens lowest.
    auto group = [&](bool left) {
        return v.find(
            [&](const SeenNode& n) { return n.file == "white.png" && (n.centre().x < 605) == left; });
    };
    auto step = [&](bool left, int want, int firstStep) -> std::optional<Lines> {
        if (want != 3) return std::nullopt;
        auto g = group(left);
        if (g.empty()) return std::nullopt;
        if (m_step == firstStep) {
            m_step++;
            return tap(v.nodes()[size_t(g.back())].centre(), now, 0.9); // open
        }
        if (m_step == firstStep + 1) {
            m_step++;
            auto lowest = *std::min_element(g.begin(), g.end(), [&](int a, int b) {
                return v.nodes()[size_t(a)].centre().y < v.nodes()[size_t(b)].centre().y;
            });
            return tap(v.nodes()[size_t(lowest)].centre(), now, 1.0); // the "3" option
        }
        return std::nullopt;
    };
    if (m_step < 2) {
        if (auto lines = step(true, m_rows, 0)) return *lines;
        m_step = 2;
    }
    if (m_step < 4) {
        if (auto lines = step(false, m_columns, 2)) return *lines;
        m_step = 4;
    }
    return tap(v.nodes()[size_t(buttons.front())].centre(), now, 4.0); // start
}

DemoPlayer::Lines DemoPlayer::play(const SceneView& v, double now) {
    auto rnds = v.find([](const SeenNode& n) { return n.cls == "RND"; });
    if (rnds.empty()) return wait(now, 1.0);
    const int rnd = rnds.front();
    if (m_doneAt >= 0) return stage(v, rnd, now);

    int groups = 0;
    for (int layer : v.children(rnd)) {
        auto kids = v.children(layer);
        groups += std::any_of(kids.begin(), kids.end(), [&](int k) { return isPiece(v.nodes()[size_t(k)]); });
    }
    if (groups >= 2) m_sawPieces = true;
    if (groups <= 1 && !m_sawPieces) return wait(now, 0.5); // not cut yet
    if (groups <= 1) {
        m_doneAt = now;
        if (m_drags > 0 && !m_usedSolved) ++m_solvedByDrags;
        ENGINE_LOGI(kTag, "the picture is whole after %d drags", m_drags);
        return wait(now, 6.0); // the burst, the stage coming alive, the name plate
    }
    if (!m_extrasDone) {
        m_extrasDone = true;
        // Now and then the child asks for a hint or looks at the preview first.
        if (m_loop % 4 == 1)
            if (auto hint = v.byFile("Sticer_2.png")) return tap(v.nodes()[size_t(*hint)].centre(), now, 2.5);
        if (m_loop % 4 == 2)
            if (auto preview = v.byFile("Sticer_3.png"))
                return hold(v.nodes()[size_t(*preview)].centre(), 1.5, now, 1.0);
    }
    if (!m_holding && (m_drags >= kMaxDrags || m_failedGrabs >= kMaxFailedGrabs)) {
        auto solved = v.byFile("Sticer_1.png");
        const bool free =
            solved && v.find([&](const SeenNode& n) {
                           return isPiece(n) && n.box.containsPoint(v.nodes()[size_t(*solved)].centre());
                       }).empty();
        if (solved && free) {
            ENGINE_LOGW(kTag, "no way to join the pieces found: the solved button");
            ++m_solvedByButton;
            m_usedSolved = true;
            return tap(v.nodes()[size_t(*solved)].centre(), now, 2.0);
        }
    }
    return solveStep(v, rnd, now);
}

// One drag: the group holding the first piece goes onto the group holding the first piece it lacks.
// Every piece stands at its place in the picture relative to its layer, so when the two layers stand at
// the same place those pieces meet along an edge and join. Pieces overlap, so the finger goes down
// first and the demo looks which group came up (the play scene lifts the group it picked to the top);
// if it is neither of the two, that group is moved out of the way instead.
namespace {
struct Group {
    int layer;
    engine::Vec2 position;
    std::vector<int> pieces;
    int firstTag;
    int z;
};
std::vector<Group> pieceGroups(const SceneView& v, int rnd) {
    std::vector<Group> groups;
    for (int layer : v.children(rnd)) {
        Group g{layer, v.nodes()[size_t(layer)].position, {}, 1 << 30, v.nodes()[size_t(layer)].z};
        for (int k : v.children(layer))
            if (isPiece(v.nodes()[size_t(k)])) {
                g.pieces.push_back(k);
                g.firstTag = std::min(g.firstTag, v.nodes()[size_t(k)].tag);
            }
        if (!g.pieces.empty()) groups.push_back(std::move(g));
    }
    std::sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.firstTag < b.firstTag; });
    return groups;
}
} // namespace

DemoPlayer::Lines DemoPlayer::solveStep(const SceneView& v, int rnd, double now) {
    const std::vector<Group> groups = pieceGroups(v, rnd);
    // groups[0] holds the first piece; groups[1] the first piece that groups[0] lacks, which meets one
    // of its pieces along an edge.
    const Group& a = groups[0];
    const Group& b = groups[1];
    auto covered = [&](engine::Vec2 p, const Group& g) {
        for (const Group& o : groups)
            if (o.layer != g.layer)
                for (int k : o.pieces)
                    if (v.nodes()[size_t(k)].box.containsPoint(p)) return true;
        return false;
    };

    // How far along `delta` a finger from p can go inside the band: the largest of a few fractions.
    auto reach = [](engine::Vec2 p, engine::Vec2 delta) {
        for (float part : {1.f, 0.75f, 0.5f, 0.35f, 0.2f})
            if (inBand(p + delta * part)) return part;
        return 0.f;
    };
    const engine::Vec2 toB = b.position - a.position + engine::Vec2(3, -2);

    if (!m_holding) {
        // A point well inside a piece of the first group from which the finger can make most of the way,
        // uncovered by other groups if there is one.
        std::optional<engine::Vec2> best;
        float bestScore = -1;
        for (int k : a.pieces) {
            const engine::Rect& box = v.nodes()[size_t(k)].box;
            for (float fx : {0.f, -0.15f, 0.15f, -0.3f, 0.3f, -0.4f, 0.4f})
                for (float fy : {0.f, -0.15f, 0.15f, -0.3f, 0.3f, -0.4f, 0.4f}) {
                    const engine::Vec2 p{box.getMidX() + fx * box.size.width,
                                         box.getMidY() + fy * box.size.height};
                    if (!inBand(p)) continue;
                    // An uncovered point first (another group could be picked at a covered one), then
                    // the reach, and a little chance so that a grab that did not help is not repeated.
                    const float score = reach(p, toB) + (covered(p, a) ? 0.f : 1.f) + 0.05f * float(pick(4));
                    if (score > bestScore) {
                        bestScore = score;
                        best = p;
                    }
                }
        }
        if (!best) {
            ++m_failedGrabs;
            return wait(now, 0.5);
        }
        m_holding = true;
        m_holdPoint = *best;
        m_holdZ = 0;
        for (const Group& g : groups)
            m_holdZ = std::max(m_holdZ, g.z);
        ScriptLine down;
        down.at = now;
        down.kind = ScriptLine::Kind::Down;
        down.from = down.to = *best;
        m_nextLook = now + 3.0 / 60.0; // the down alone; the move and the up follow once it is seen
        m_lastAction = now;
        return {down};
    }

    // Which group came up: the one now above every other.
    m_holding = false;
    const Group* picked = nullptr;
    for (const Group& g : groups)
        if (g.z > m_holdZ && (!picked || g.z > picked->z)) picked = &g;
    engine::Vec2 delta;
    if (picked && picked->layer == a.layer) {
        delta = toB;
        ++m_drags;
    } else if (picked && picked->layer == b.layer) {
        delta = a.position - b.position + engine::Vec2(-3, 2);
        ++m_drags;
    } else {
        // Another group is in the way (or none came up): it goes towards the far side of the band.
        ++m_drags;
        if (!picked) ++m_failedGrabs;
        const engine::Vec2 far{m_holdPoint.x < 525 ? kBandMaxX - 20 : kBandMinX + 20,
                               m_holdPoint.y < 400 ? kBandMaxY - 20 : kBandMinY + 20};
        delta = (far - m_holdPoint) * 0.8f;
    }
    // As far along the way as the band lets the finger go; when the way leads out of the band at once,
    // the group goes half-way to the middle of the board instead, which changes what the next look sees.
    float part = reach(m_holdPoint, delta);
    if (part == 0.f) {
        delta = (engine::Vec2(525, 400) - m_holdPoint) * 0.5f;
        part = reach(m_holdPoint, delta);
    }
    const engine::Vec2 d = delta * part;
    ENGINE_LOGD(kTag, "drag %d: (%.0f, %.0f) by (%.0f, %.0f)%s", m_drags, m_holdPoint.x, m_holdPoint.y, d.x,
                d.y, picked == nullptr ? ", nothing picked" : "");
    const double seconds = 0.6 + 0.1 * pick(4); // a child's drag, not a robot's
    Lines out;
    const int steps = std::max(1, int(seconds * 60));
    for (int i = 1; i <= steps; ++i) {
        ScriptLine move;
        move.at = now + (i - 1) / 60.0;
        move.kind = i < steps ? ScriptLine::Kind::Move : ScriptLine::Kind::Up;
        move.from = move.to = m_holdPoint + d * (float(i) / float(steps));
        if (i == steps) {
            ScriptLine last = move;
            last.kind = ScriptLine::Kind::Move;
            out.push_back(last);
        }
        out.push_back(move);
    }
    m_nextLook = now + seconds + 0.9;
    m_lastAction = now;
    return out;
}

DemoPlayer::Lines DemoPlayer::stage(const SceneView& v, int rnd, double now) {
    if (m_step == 1) return back(now, 4.0); // the way out chosen did not take
    if (m_stageTaps < kStageTaps) {
        auto animals = v.find([](const SeenNode& n) { return n.type == "SkeletonAnimation"; });
        std::vector<int> onStage;
        for (int i : animals)
            if (v.isInside(i, rnd) && onScreen(v.nodes()[size_t(i)])) onStage.push_back(i);
        ++m_stageTaps;
        if (!onStage.empty()) {
            const SeenNode& animal = v.nodes()[size_t(onStage[size_t(m_stageTaps) % onStage.size()])];
            return tap(animal.centre(), now, 3.0);
        }
        return wait(now, 1.0);
    }
    // Off to the next picture: a replay now and then, else the menu button, the new-image button or the
    // back key in turn.
    if (m_loop % 5 == 3 && !m_replayed) {
        if (auto replay = v.byFile("Sticer_4.png")) {
            m_replayed = true;
            return tap(v.nodes()[size_t(*replay)].centre(), now, 2.0);
        }
    }
    ++m_loop;
    m_step = 1;
    m_replayed = m_wentHome = false;
    switch (m_loop % 3) {
    case 0:
        if (auto menu = v.byFile("Setting_menu1.png"))
            return tap(v.nodes()[size_t(*menu)].centre(), now, 4.0);
        break;
    case 1:
        if (auto next = v.byFile("Sticer_5.png")) return tap(v.nodes()[size_t(*next)].centre(), now, 4.0);
        break;
    default:
        break;
    }
    return back(now, 4.0);
}

} // namespace desktop
