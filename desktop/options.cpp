// Command-line parsing for the runner.
#include "options.h"

#include <charconv>
#include <cstdlib>

namespace desktop {

namespace {
// A window side beyond this is no screen's; the frame buffers it would ask for run to gigabytes.
constexpr long long kMaxSide = 8192;

// Succeeds only when strtod consumes the whole string: "1.5s" stops at the s and fails. Empty
// input needs its own test, because there the end pointer already rests on the terminator and
// would pass. "nan" and "inf" parse as numbers, so callers must check the range themselves.
bool toDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}
// Unlike strtod, from_chars skips no leading blanks and takes no plus sign. A value too big for
// long long comes back as an error, and "12x" fails because parsing stops short of the end.
bool toInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

// The limits and defaults in this text are typed by hand, so a change to a check in parseOptions
// or to a default in Options has to be repeated here.
const char* usage() {
    return "usage: jigsaw [options]\n"
           "  --headless            no window; a virtual clock that runs as fast as it can\n"
           "  --seed N              seed of the random source\n"
           "  --script FILE         timed input lines (see README)\n"
           "  --trace FILE          write the event trace (JSON lines)\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --assets DIR          folder of the asset pack\n"
           "  --data-dir DIR        the writable folder (settings, saved pictures)\n"
           "  --lang CODE           the device language code (two letters)\n"
           "  --size WxH            the window's size in pixels (default 1024x768)\n"
           "  --screenshot-at S FILE  write the frame at game time S as PNG (without --seconds or a "
           "script,\n"
           "                        the run ends after the last one)\n"
           "  --scene NAME          open one screen directly (play)\n"
           "  --picture N           with --scene play: the picture, 1 to 24\n"
           "  --grid RxC            with --scene play: rows and columns, 2 or 3 each\n"
           "  --demo                the game plays itself, round and round (headless: 60 s unless "
           "--seconds)\n"
           "  --record FILE.mp4     write a video of the run (ffmpeg)\n"
           "  --stop-at-scene NAME  stop once the first frame of scene NAME (its layer's class) is shown,\n"
           "                        with a line of the steady clock at each step of the launch\n"
           "  --verbose             debug lines on the terminal too (touches, host calls without a host)\n"
           "  --help                this text\n"
           "\n"
           "Without a display and without --seconds, --script, --screenshot-at, --demo or --record, the game "
           "makes a\n"
           "short headless run from the splash to the home screen and stops.\n";
}

// Goes through the arguments from left to right and stops at the first bad one. A repeated option
// overwrites its earlier value, except --screenshot-at, which adds an entry each time. --help does
// not end the parsing, so a bad option after it still fails.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop does not
        // read it as an option. It is taken whatever it looks like: "--script --demo" makes
        // "--demo" the script's name. The reference a still names the option, which the messages
        // rely on.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        long long n = 0;
        double d = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--record") {
            auto v = value("a video file");
            if (!v) return std::nullopt;
            o.recordFile = *v;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            // The range is checked while the number is still a long long; cast first, 4294967296
            // would wrap to 0 and be accepted.
            if (!toInt(*v, n) || n < 0 || n > 0xffffffffLL) {
                error = "--seed needs a number from 0 to 4294967295, not '" + *v + "'";
                return std::nullopt;
            }
            o.seed = unsigned(n);
        } else if (a == "--script" || a == "--trace" || a == "--assets" || a == "--data-dir" ||
                   a == "--lang" || a == "--scene" || a == "--stop-at-scene") {
            auto v = value("a value");
            if (!v) return std::nullopt;
            // The branch is shared by seven options, so exactly one of these tests matches. The
            // text is stored as given, with no check here that a file or scene exists.
            if (a == "--script") o.scriptFile = *v;
            if (a == "--trace") o.traceFile = *v;
            if (a == "--assets") o.assetsDir = *v;
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--lang") o.lang = *v;
            if (a == "--scene") o.scene = *v;
            if (a == "--stop-at-scene") o.stopAtScene = *v;
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            // Written as !(d >= 0) so that NaN is refused along with negative numbers; d < 0 would
            // be false for NaN and let it in.
            if (!toDouble(*v, d) || !(d >= 0)) {
                error = "--seconds needs a number of seconds, not '" + *v + "'";
                return std::nullopt;
            }
            // Zero is a valid value and differs from leaving the option out, which keeps the
            // optional empty.
            o.seconds = d;
        } else if (a == "--picture") {
            auto v = value("a picture number");
            if (!v) return std::nullopt;
            // Since 0 is refused, a picture of 0 in Options can only be the default, meaning that
            // none was given.
            if (!toInt(*v, n) || n < 1 || n > 24) {
                error = "--picture needs a number from 1 to 24, not '" + *v + "'";
                return std::nullopt;
            }
            o.picture = int(n);
        } else if (a == "--grid" || a == "--size") {
            auto v = value(a == "--grid" ? "RxC" : "WxH");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            long long p = 0, q = 0;
            // Splits at the first x, so "1024x768" gives p = 1024 and q = 768, while "3x2x1" fails
            // on "2x1". The npos test must come first: without an x, x + 1 wraps to 0 and both
            // halves would be the whole string, so "3" would pass as 3x3.
            if (x == std::string::npos || !toInt(v->substr(0, x), p) || !toInt(v->substr(x + 1), q)) {
                error = a + " needs " + (a == "--grid" ? "RxC" : "WxH") + ", not '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--grid") {
                if (p < 2 || p > 3 || q < 2 || q > 3) {
                    error = "--grid needs rows and columns of 2 or 3, not '" + *v + "'";
                    return std::nullopt;
                }
                // Rows come first here, while --size puts the width first: "2x3" is two rows of
                // three columns.
                o.rows = int(p);
                o.columns = int(q);
            } else {
                // Both limits are inclusive, and they are applied before the casts to int below,
                // so nothing is cut off by the narrowing.
                if (p < 1 || q < 1 || p > kMaxSide || q > kMaxSide) {
                    error = "--size needs a size from 1x1 to " + std::to_string(kMaxSide) + "x" +
                            std::to_string(kMaxSide) + ", not '" + *v + "'";
                    return std::nullopt;
                }
                o.width = int(p);
                o.height = int(q);
            }
        } else if (a == "--screenshot-at") {
            // This option takes two values, so it checks for both at once instead of calling
            // value(). With i = 0 it needs at least three arguments.
            if (i + 2 >= args.size()) {
                error = "--screenshot-at needs a time and a file";
                return std::nullopt;
            }
            if (!toDouble(args[i + 1], d) || !(d >= 0)) {
                error = "--screenshot-at needs a time in seconds, not '" + args[i + 1] + "'";
                return std::nullopt;
            }
            // Shots are kept in command-line order, which need not be time order; the Runner sorts
            // them by time.
            o.screenshots.push_back({d, args[i + 2]});
            // Steps over the time and the file; the loop's own ++i then moves on to the next
            // option.
            i += 2;
        } else {
            // A stray word that no option took as its value ends up here too.
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace desktop
