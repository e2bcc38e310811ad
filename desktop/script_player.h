// Playing a script's input lines into the director the way the runner does: taps lift in the next frame,
// drags move every frame along their line, host lines call the registered entry. The runner and the soak
// both play lines through it, so what the soak plays is what a script would.
#pragma once

#include "script.h"

#include "engine/types.h"

#include <functional>
#include <string>
#include <vector>

namespace desktop {

class ScriptPlayer {
public:
    /// Before a frame, first: the touches of taps played for the frame before lift.
    void liftTaps();
    /// Plays one input line (tap, drag, down, move, up, back, wheel, host) into the coming frame; other
    /// kinds are the caller's.
    void play(const ScriptLine& line);
    /// Before a frame, after its lines are played: drags under way move to where game time `now` puts
    /// them (or end).
    void advance(double now);
    /// True while a tap waits to lift or a drag is under way.
    bool busy() const { return !m_pendingUps.empty() || !m_gestures.empty(); }

private:
    struct Gesture {
        int id;
        engine::Vec2 from, to;
        double start, duration;
        bool began = false;
    };
    static engine::Vec2 toView(engine::Vec2 design);

    std::vector<Gesture> m_gestures;
    std::vector<std::pair<int, engine::Vec2>> m_pendingUps; // taps lift in the frame after they land
    int m_nextTouchId = 1;
};

/// What a `host` script line calls: one of the game's native entry points, on the engine's thread as the
/// host would (main() registers them; a line naming an unregistered entry logs and does nothing).
void setHostEntry(const std::string& name, std::function<void(const std::string& text)> entry);

} // namespace desktop
