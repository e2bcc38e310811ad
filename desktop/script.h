// Input scripts: timed lines on the game clock, coordinates in design units.
//   at 3.5 tap 75 675
//   at 4 drag 400 300 600 300 0.5
//   at 9 back
//   at 10 wheel 512 384 -2          (mouse wheel: notches, positive away from the user)
//   at 12 screenshot out.png
//   at 12 dump scene.json
//   at 20 quit
// '#' starts a comment.
#pragma once

#include "engine/types.h"

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct ScriptLine {
    enum class Kind { Tap, Drag, Down, Move, Up, Back, Screenshot, Dump, Quit, Wheel };
    double at = 0;
    Kind kind = Kind::Quit;
    engine::Vec2 from, to;
    double duration = 0;
    double notches = 0; // wheel
    std::string file;
    int line = 0; // line number in the file
};

/// Parses a whole script; a malformed line gives nothing and an error that names the line.
std::optional<std::vector<ScriptLine>> parseScript(const std::string& text, std::string& error);

} // namespace desktop
