// Parsing of input scripts.
#include "script.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace desktop {

namespace {
// Coordinates end up in floats: a number beyond a float's range would become infinite.
bool number(const std::string& s, double& out) {
    // `end` shows where strtod stopped: anything left over, as in '3.5s', makes the word no
    // number. The isfinite check turns away 'inf' and 'nan', which strtod accepts.
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}
} // namespace

// Takes the text line by line: cuts the comment, splits the rest into words, checks them against
// the verb's shape, and sorts by time at the end. The first bad line ends the parse and drops the
// lines read before it. An empty script gives an empty list, not an error.
std::optional<std::vector<ScriptLine>> parseScript(const std::string& text, std::string& error) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' cuts the line wherever it stands, even inside a file name. Error texts quote what
        // is left.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why + ": '" + raw + "'";
            return std::nullopt;
        };
        ScriptLine l;
        l.line = lineNo;
        // The size check comes first, so w[1] and w[2] exist when they are read.
        if (w.size() < 3 || w[0] != "at" || !number(w[1], l.at) || l.at < 0)
            return fail("expected 'at SECONDS VERB ...'");
        const std::string& verb = w[2];
        std::vector<double> n;
        // Wants exactly `count` words after the verb and fills n from them: 'at 3.5 tap 75 675'
        // has 5 words, which is 3 + 2.
        auto numbers = [&](size_t count) {
            if (w.size() != 3 + count) return false;
            n.resize(count);
            for (size_t i = 0; i < count; ++i)
                if (!number(w[3 + i], n[i])) return false;
            return true;
        };
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            if (!numbers(2)) return fail("expected '" + verb + " X Y'");
            l.kind = verb == "tap"    ? ScriptLine::Kind::Tap
                     : verb == "down" ? ScriptLine::Kind::Down
                     : verb == "move" ? ScriptLine::Kind::Move
                                      : ScriptLine::Kind::Up;
            l.from = l.to = {float(n[0]), float(n[1])};
        } else if (verb == "drag") {
            if (!numbers(5) || n[4] < 0) return fail("expected 'drag X1 Y1 X2 Y2 SECONDS'");
            l.kind = ScriptLine::Kind::Drag;
            l.from = {float(n[0]), float(n[1])};
            l.to = {float(n[2]), float(n[3])};
            l.duration = n[4];
        } else if (verb == "wheel") {
            if (!numbers(3)) return fail("expected 'wheel X Y NOTCHES'");
            l.kind = ScriptLine::Kind::Wheel;
            l.from = l.to = {float(n[0]), float(n[1])};
            l.notches = n[2];
        } else if (verb == "back" || verb == "quit") {
            if (w.size() != 3) return fail("'" + verb + "' takes no arguments");
            l.kind = verb == "back" ? ScriptLine::Kind::Back : ScriptLine::Kind::Quit;
        } else if (verb == "screenshot" || verb == "dump") {
            // Words split at whitespace, so a file name with one space in it makes 5 words and is
            // refused.
            if (w.size() != 4) return fail("expected '" + verb + " FILE'");
            l.kind = verb == "dump" ? ScriptLine::Kind::Dump : ScriptLine::Kind::Screenshot;
            l.file = w[3];
        } else {
            return fail("unknown verb '" + verb + "'");
        }
        out.push_back(std::move(l));
    }
    // Stable, so lines with the same time keep their order in the file.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.at < b.at; });
    return out;
}

} // namespace desktop
