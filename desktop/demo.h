// A demo that plays itself, as a child would, round and round: the home screen's play button, the animal
// picker (a page turned now and then, a thumbnail), the piece-count chooser (continue, a grid, start), the
// puzzle solved by dragging pieces together, the side buttons, the solved picture's animals tapped, and
// back to the picker or the home screen. It looks at the running scene's dump to find what to touch (by
// class, file and tag), so it follows the screens as they are; its touches go in through the runner's
// script input, the path that real touches take.
#pragma once

#include "scene_view.h"
#include "script.h"

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace desktop {

class DemoPlayer {
public:
    explicit DemoPlayer(unsigned seed);

    /// True when the demo wants to look at the scene before the frame that reaches `now`.
    bool wantsLook(double now) const { return now + 1e-9 >= m_nextLook; }
    /// Looks at the running scene (`sceneId` tells one scene from the next, `dump` is its node tree) and
    /// returns the input to give it, timed from `now` on.
    std::vector<ScriptLine> look(double now, const void* sceneId, const nlohmann::json& dump);

    /// Times round the whole game so far.
    int loops() const { return m_loop; }
    /// Puzzles that came to one group by drags, and those the demo had to finish with the solved button.
    int solvedByDrags() const { return m_solvedByDrags; }
    int solvedByButton() const { return m_solvedByButton; }

private:
    using Lines = std::vector<ScriptLine>;
    Lines home(const SceneView& v, double now);
    Lines picker(const SceneView& v, double now);
    Lines chooser(const SceneView& v, double now);
    Lines play(const SceneView& v, double now);
    Lines solveStep(const SceneView& v, int rnd, double now);
    Lines stage(const SceneView& v, int rnd, double now);

    Lines tap(engine::Vec2 p, double now, double pause);
    Lines drag(engine::Vec2 from, engine::Vec2 to, double seconds, double now, double pause);
    Lines hold(engine::Vec2 p, double seconds, double now, double pause);
    Lines back(double now, double pause);
    Lines wait(double now, double seconds);
    int pick(int n) { return int(m_rng() % unsigned(n)); }

    std::mt19937 m_rng;
    const void* m_sceneId = nullptr;
    std::string m_screen;
    double m_enteredAt = 0, m_nextLook = 0, m_lastAction = 0;
    int m_step = 0;
    int m_loop = 0;
    // In the play scene.
    int m_drags = 0, m_failedGrabs = 0;
    bool m_usedSolved = false;
    bool m_holding = false; // a finger is down on a group, waiting to see which one came up
    engine::Vec2 m_holdPoint;
    int m_holdZ = 0; // the highest group z before the finger went down
    double m_doneAt = -1;
    int m_stageTaps = 0;
    bool m_extrasDone = false, m_sawPieces = false, m_replayed = false, m_wentHome = false;
    int m_solvedByDrags = 0, m_solvedByButton = 0;
    int m_rows = 2, m_columns = 2;
};

} // namespace desktop
