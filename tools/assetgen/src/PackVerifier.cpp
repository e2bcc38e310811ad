// PackVerifier: reads the pack as the game would (PNG sizes, JSON, atlas text, property lists) and
// applies the game's own rules, e.g. the marker rectangle test: a marker's rectangle is its image's
// size times the grid's marker scale, centred on the marker, and two rectangles meet when they
// overlap or touch.
#include "PackVerifier.h"

#include "AnimalTable.h"
#include "AssetCatalog.h"
#include "AssetNameScanner.h"
#include "CaptionFaces.h"
#include "Captions.h"
#include "JobPool.h"
#include "Languages.h"
#include "PackWriter.h"
#include "ParticleGenerator.h"
#include "PieceGeometry.h"
#include "PlistTokenizer.h"
#include "PoseChecker.h"
#include "RigMotion.h"
#include "SceneryPainter.h"
#include "SkeletonGenerator.h"
#include "SkeletonPreview.h"
#include "SoundGenerator.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <thread>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Cairo reports a failed load through an error surface and not through a null pointer, so the
// status has to be asked for. The error surface is released here and turned into nullptr. A
// surface that is returned belongs to the caller, who must destroy it.
cairo_surface_t* loadPng(const fs::path& p) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

// Walks the flat list of tags once and keeps what belongs to the outermost dictionary: arrays of
// strings in out.arrays, single values as text in out.values. It returns false when there is no
// dictionary or its end is never reached, and out may then be partly filled.
bool PackVerifier::parsePlist(const std::string& xml, Plist& out) {
    const auto tags = tokenizePlist(xml);
    size_t i = 0;
    while (i < tags.size() && tags[i].name != "dict")
        ++i;
    if (i == tags.size()) return false;
    ++i;
    // Counts the dictionaries open inside the outermost one, whose own opening tag has already
    // been passed. Depth 0 therefore means directly inside the outermost dictionary.
    int depth = 0;
    std::string key;
    for (; i < tags.size(); ++i) {
        const auto& t = tags[i];
        // The closing tag of the outermost dictionary is the one way to succeed, so a list that
        // was cut off is refused.
        if (t.name == "/dict" && depth == 0) return true;
        if (t.name == "key" && depth == 0) {
            key = t.text;
            continue;
        }
        if (t.name == "array") {
            auto& arr = out.arrays[key];
            // Starts behind the opening tag and stops on "/array", which the outer loop then steps
            // over. An empty "string/" is stored as "" and not dropped, because a text's position
            // in the array is its language number.
            for (++i; i < tags.size() && tags[i].name != "/array"; ++i) {
                if (tags[i].name == "string")
                    arr.push_back(tags[i].text);
                else if (tags[i].name == "string/")
                    arr.push_back("");
            }
            continue;
        }
        if (t.name == "dict") {
            ++depth;
            continue;
        }
        if (t.name == "/dict") {
            --depth;
            continue;
        }
        // Numbers stay in their written form, and the two boolean tags become the words "true" and
        // "false", so one map of strings can hold all these kinds of value.
        if (depth == 0 && (t.name == "string" || t.name == "real" || t.name == "integer"))
            out.values[key] = t.text;
        else if (depth == 0 && (t.name == "true/" || t.name == "false/"))
            out.values[key] = t.name == "true/" ? "true" : "false";
        else if (depth == 0 && t.name == "string/")
            out.values[key] = "";
    }
    return false;
}

// Prints the failure at once and counts it. The verify methods work out their results from the
// growth of this counter, so a failure has to go through here to be seen by them.
void PackVerifier::fail(const std::string& what) {
    ++m_failed;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
}

// Gathers name patterns from the written list and from a scan of the sources, expands them to file
// names and looks these up in the pack. A pattern that cannot be expanded is matched against the
// pack's directory listing instead.
void PackVerifier::checkNames() {
    AssetCatalog catalog;
    if (!catalog.load(m_data / "asset-names.txt")) {
        fail("the list of loaded names cannot be read");
        return;
    }
    std::vector<std::string> patterns = catalog.patterns();
    const auto scanned = AssetNameScanner::scan(m_sources);
    patterns.insert(patterns.end(), scanned.begin(), scanned.end());
    // Names the game writes itself are not part of the pack.
    std::set<std::string> skip;
    {
        std::string text;
        readFile(m_data / "not-loaded.txt", text);
        size_t at = 0;
        while (at < text.size()) {
            // When the last line has no newline, find gives npos, and the minimum turns that into
            // the end of the text. The line is still read, and the next start of size + 1 ends the
            // loop.
            const auto nl = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, nl - at);
            if (!line.empty() && line[0] != '#') skip.insert(line);
            at = nl + 1;
        }
    }
    std::vector<std::string> packFiles;
    for (const auto& e : fs::directory_iterator(m_pack))
        packFiles.push_back(e.path().filename().string());
    // The pack is flat: a name loaded with a folder in front is looked up by its file name.
    auto present = [&](const std::string& name) {
        return fs::exists(m_pack / name) || fs::exists(m_pack / fs::path(name).filename());
    };
    // The same name can come from both the list and the scan; remembering it here means it is
    // checked and counted once.
    std::set<std::string> seen;
    for (const auto& p : patterns) {
        // An entry of the skip list applies to the pattern as written and also to its file name
        // alone, so a folder in front of the name does not matter.
        if (!seen.insert(p).second || skip.count(p) || skip.count(fs::path(p).filename().string())) continue;
        bool unknown = false;
        const auto names = AssetNameScanner::expand(p, unknown);
        if (unknown) {
            // A pattern with no known range (or a %s in it) must match at least one file of the pack.
            const std::regex re(AssetNameScanner::patternRegex(fs::path(p).filename().string()));
            const bool any = std::any_of(packFiles.begin(), packFiles.end(),
                                         [&](const std::string& f) { return std::regex_match(f, re); });
            any ? pass() : fail("no file matches the loaded pattern \"" + p + "\"");
            continue;
        }
        for (const auto& n : names)
            present(n) ? pass() : fail("missing \"" + n + "\"");
    }
}

// Adds up the opacity of the grid's masks for each picture pixel; where the pieces tile the
// picture, the sum is 1. It returns false, with a message, when a mask is unreadable, off the
// pixel grid or opaque outside the picture. Poor tiling still returns true and is reported through
// worst and bad, so the caller has to look at both.
bool PackVerifier::maskCoverage(int rows, int columns, double& worst, long& bad, std::string& message) const {
    const PieceGeometry geometry(rows, columns);
    const int W = PieceGeometry::kPictureWidth, H = PieceGeometry::kPictureHeight;
    std::vector<double> sum(static_cast<size_t>(W * H), 0.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::string name = geometry.maskName(r, c);
            cairo_surface_t* s = loadPng(m_pack / name);
            if (!s) {
                message = "cannot read " + name;
                return false;
            }
            // Centred on the target position, as the play scene places it.
            const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // Targets have y up and image rows run down. So left is counted from the picture's
            // left edge, and top is the distance from the picture's upper edge down to the mask's
            // upper edge.
            const Vec2 t = geometry.target(r, c);
            const double left = t.x - w / 2.0 - PieceGeometry::kPictureLeft;
            const double top = (PieceGeometry::kPictureBottom + H) - (t.y + h / 2.0);
            // Mask pixels are added to picture pixels one to one, without resampling, which needs
            // whole offsets. With whole target and picture coordinates, a mask 201 pixels wide
            // would give a left edge ending in .5 and be refused here.
            if (left != std::floor(left) || top != std::floor(top)) {
                message = name + " is not on the picture's pixel grid";
                cairo_surface_destroy(s);
                return false;
            }
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y) {
                const int py = static_cast<int>(top) + y;
                const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
                for (int x = 0; x < w; ++x) {
                    const int px = static_cast<int>(left) + x;
                    // The top byte of a 32-bit cairo pixel is its alpha; the colour does not
                    // matter for the tiling.
                    const double a = (row[x] >> 24) / 255.0;
                    if (px < 0 || py < 0 || px >= W || py >= H) {
                        // A faint fringe beyond the picture's border is tolerated: alpha 5 of 255
                        // is 0.0196 and is ignored, while alpha 6 is 0.0235 and fails the mask.
                        if (a > 0.02) {
                            message = name + " is opaque outside the picture";
                            cairo_surface_destroy(s);
                            return false;
                        }
                        continue;
                    }
                    sum[static_cast<size_t>(py * W + px)] += a;
                }
            }
            cairo_surface_destroy(s);
        }
    }
    // On a seam, alphas of 128 and 127 add up to 255 / 255, which is exactly 1. A sum that is off
    // by 25 levels (0.098) is still accepted, and one that is off by 26 (0.102) is counted as bad.
    worst = 0;
    bad = 0;
    for (double v : sum) {
        worst = std::max(worst, std::abs(v - 1.0));
        // Anti-aliased seams may deviate a little; a gap or an overlap shows as a large deviation.
        if (std::abs(v - 1.0) > 0.1) ++bad;
    }
    return true;
}

// Gives one result per grid: either the masks could not be laid out, or they were and the count of
// bad pixels decides.
void PackVerifier::checkMasks() {
    for (const auto& g : PieceGeometry::grids()) {
        double worst = 0;
        long bad = 0;
        std::string message;
        const std::string grid = std::to_string(g[0]) + " x " + std::to_string(g[1]);
        if (!maskCoverage(g[0], g[1], worst, bad, message)) {
            fail("masks of " + grid + ": " + message);
            continue;
        }
        if (bad > 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "masks of %s do not tile the picture: %ld pixels off (worst %.3f)",
                          grid.c_str(), bad, worst);
            fail(buf);
        } else {
            pass();
        }
    }
}

// Puts the four edge markers of each piece where they are when the piece lies at its target, then
// compares markers that carry the same edge number. Those of neighbouring pieces must meet, or the
// pieces could not join; those of other pieces must stay apart, or wrong pieces could join.
void PackVerifier::checkMarkers() {
    cairo_surface_t* dot = loadPng(m_pack / "dot.png");
    if (!dot) {
        fail("cannot read dot.png");
        return;
    }
    const double dw = cairo_image_surface_get_width(dot), dh = cairo_image_surface_get_height(dot);
    cairo_surface_destroy(dot);
    for (const auto& g : PieceGeometry::grids()) {
        const PieceGeometry geometry(g[0], g[1]);
        const double s = geometry.markerScale();
        // One marker: the row-major index of its piece, the number of the edge it stands for, and
        // its centre in the y-up coordinates of the targets.
        struct Marker {
            int piece, tag;
            double x, y;
        };
        std::vector<Marker> markers;
        bool ok = true;
        for (int r = 0; r < g[0]; ++r) {
            for (int c = 0; c < g[1]; ++c) {
                cairo_surface_t* m = loadPng(m_pack / geometry.maskName(r, c));
                if (!m) {
                    // A missing mask leaves the piece's size unknown. The loop goes on, but the
                    // grid is failed as a whole below and its pairs are not compared.
                    ok = false;
                    continue;
                }
                // The piece has its mask's size; markers sit 50 units inside each edge.
                const double w = cairo_image_surface_get_width(m), h = cairo_image_surface_get_height(m);
                cairo_surface_destroy(m);
                const Vec2 t = geometry.target(r, c);
                const double ox = t.x - w / 2, oy = t.y - h / 2;
                const auto e = geometry.edgeNumbers(r, c);
                // In the 3 x 2 grid the piece in row 1, column 1 gets index 3. The neighbour test
                // below undoes this with 3 / 2 = 1 and 3 % 2 = 1.
                const int k = r * g[1] + c;
                // The y axis points up here, so the top marker lies at oy + h - 50 and the bottom
                // one at oy + 50.
                markers.push_back({k, e[Left], ox + 50, oy + h / 2});
                markers.push_back({k, e[Top], ox + w / 2, oy + h - 50});
                markers.push_back({k, e[Right], ox + w - 50, oy + h / 2});
                markers.push_back({k, e[Bottom], ox + w / 2, oy + 50});
            }
        }
        if (!ok) {
            fail("markers of grid " + std::to_string(g[0]) + "x" + std::to_string(g[1]) +
                 ": a mask is missing");
            continue;
        }
        // Two rectangles of equal size meet when their centres are no further apart than one full
        // width and one full height, since each adds a half. With an 80 pixel marker at scale 1.0,
        // centres 72 units apart meet, and so do centres exactly 80 apart, because touching
        // counts.
        auto meet = [&](const Marker& a, const Marker& b) {
            return std::abs(a.x - b.x) <= dw * s && std::abs(a.y - b.y) <= dh * s;
        };
        // Neighbours differ by one step in either row or column. Consecutive indices are not
        // enough: in the 3 x 2 grid, pieces 1 and 2 lie at (0, 1) and (1, 0), two steps apart.
        auto neighbours = [&](int a, int b) {
            const int ra = a / g[1], ca = a % g[1], rb = b / g[1], cb = b % g[1];
            return std::abs(ra - rb) + std::abs(ca - cb) == 1;
        };
        for (size_t i = 0; i < markers.size(); ++i) {
            for (size_t j = i + 1; j < markers.size(); ++j) {
                const auto& a = markers[i];
                const auto& b = markers[j];
                // Markers of one piece, or with different edge numbers, say nothing about joining
                // and give neither a pass nor a failure.
                if (a.piece == b.piece || a.tag != b.tag) continue;
                const std::string what = "grid " + std::to_string(g[0]) + "x" + std::to_string(g[1]) +
                                         ", edge " + std::to_string(a.tag) + ", pieces " +
                                         std::to_string(a.piece + 1) + " and " + std::to_string(b.piece + 1);
                if (neighbours(a.piece, b.piece))
                    meet(a, b) ? pass() : fail("facing markers do not meet at the target positions: " + what);
                else
                    meet(a, b) ? fail("markers of pieces that are not neighbours meet: " + what) : pass();
            }
        }
    }
}

namespace {

/// Lowest point of every leg (a bone named leg_*, its tip straight below its origin) in skeleton space.
std::vector<std::pair<double, double>> feet(const nlohmann::json& doc, const nlohmann::json& anim, double t) {
    // Starting from the identity matrix leaves the result in the skeleton's own units, which is
    // what checkMotion compares with the skeleton's height.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    auto world = SkeletonPreview::pose(doc, anim, t, identity);
    std::vector<std::pair<double, double>> out;
    for (const auto& b : doc["bones"]) {
        const std::string name = b.value("name", "");
        if (name.rfind("leg_", 0) != 0) continue;
        // The tip is given in the bone's own coordinates, one bone length below its origin, and
        // the bone's posed matrix carries it into skeleton space. Results follow the order of the
        // bones in the document, so index k means the same leg at every time asked for.
        double x = 0, y = -b.value("length", 0.0);
        cairo_matrix_transform_point(&world[name], &x, &y);
        out.push_back({x, y});
    }
    return out;
}

// tolower is undefined for negative values, which a plain char can have in UTF-8 text, so the
// characters are taken as unsigned.
std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

// Judges a motion first by its keys and then, if its name says walk or jump, by the path of the
// feet. The animation has to exist in doc: the document is const here, so looking up a missing
// name does not create an entry.
void PackVerifier::checkMotion(const std::string& base, const nlohmann::json& doc, const std::string& name) {
    const nlohmann::json& anim = doc["animations"][name];
    const nlohmann::json bones = anim.value("bones", nlohmann::json::object());
    // A real motion moves a limb (a leg, the tail, an ear, an arm, ...), not only the body and head.
    bool limb = false;
    for (const auto& [bone, timelines] : bones.items()) {
        if (!isLimbBone(bone)) continue;
        for (const auto& [kind, keys] : timelines.items()) {
            const char* field = kind == "rotate" ? "angle" : "x";
            // A timeline moves when its keys hold more than one distinct value. Angles of 0, 10
            // and 0 leave two values in the set and count as motion; a single key, or the same
            // value repeated, does not. A key without the field counts as 0.
            std::set<double> values, ys;
            for (const auto& k : keys) {
                values.insert(k.value(field, 0.0));
                ys.insert(k.value("y", 0.0));
            }
            limb = limb || values.size() > 1 || ys.size() > 1;
        }
    }
    limb ? pass() : fail(base + ".json: \"" + name + "\" moves no limb bone");
    // Names are compared in lower case, so "Walk" and "walk" are treated alike. Motions whose
    // names contain neither word are done after the limb test.
    const std::string n = lowered(name);
    const bool walks = n.find("walk") != std::string::npos, jumps = n.find("jump") != std::string::npos;
    if (!walks && !jumps) return;
    const double height = doc["skeleton"].value("height", 1.0);
    const double end = SkeletonPreview::duration(doc, name);
    // An empty animation at time 0 gives the rest pose, whose lowest foot serves as the ground
    // level.
    const auto rest = feet(doc, nlohmann::json::object(), 0);
    if (rest.empty()) {
        fail(base + ".json: \"" + name + "\" has no legs to " + (walks ? "walk" : "jump") + " with");
        return;
    }
    double stride = 0, lift = 0;
    std::vector<double> minX(rest.size(), 1e9), maxX(rest.size(), -1e9);
    double restLow = 1e9;
    for (const auto& f : rest)
        restLow = std::min(restLow, f.second);
    // Samples the motion at 17 evenly spaced times, with both the start and the end included.
    for (int i = 0; i <= 16; ++i) {
        const auto f = feet(doc, bones, end * i / 16);
        double low = 1e9;
        for (size_t k = 0; k < f.size() && k < rest.size(); ++k) {
            minX[k] = std::min(minX[k], f[k].first);
            maxX[k] = std::max(maxX[k], f[k].first);
            low = std::min(low, f[k].second);
        }
        // Takes the lowest foot of each sample, so raising one leg is not a jump: the lift grows
        // only when the lowest of the feet is above the ground level.
        lift = std::max(lift, low - restLow);
    }
    // The stride is the widest horizontal range covered by any one foot over the samples, so a
    // single stepping leg is enough.
    for (size_t k = 0; k < rest.size(); ++k)
        stride = std::max(stride, maxX[k] - minX[k]);
    // The limits grow with the character: at a height of 400 a walk needs a stride of 12 units and
    // a jump a lift of 32. A name containing both words is judged as a walk.
    if (walks)
        stride >= 0.03 * height ? pass() : fail(base + ".json: \"" + name + "\" does not move the feet");
    else
        lift >= 0.08 * height ? pass() : fail(base + ".json: \"" + name + "\" never leaves the ground");
}

// Returns how many failures this call added, not the running total. The names must be animations
// that doc contains, as checkMotion requires.
int PackVerifier::verifyMotion(const std::string& base, const nlohmann::json& doc,
                               const std::vector<std::string>& names) {
    const int before = m_failed;
    for (const auto& name : names)
        checkMotion(base, doc, name);
    return m_failed - before;
}

// Checks each character's JSON for its animations and skin, then its atlas for the page and the
// regions that the skins refer to. A file that cannot be read ends the checks of that character,
// and the loop goes on with the next one.
void PackVerifier::checkSkeletons() {
    // What is expected of one skeleton: the base of its file names, the animations it must contain
    // and the exact name of its skin.
    struct Want {
        std::string base;
        std::vector<std::string> animations;
        std::string skin;
    };
    std::vector<Want> wants;
    for (const auto& a : AnimalTable::all()) {
        const std::string n = std::to_string(a.number);
        wants.push_back({"Animal_" + n, a.animations, "Default"});
        wants.push_back({"Animal_" + n + "_Shadow", a.animations, "Default"});
    }
    // Skin names are compared with their case, and the children's is "default" where the animals'
    // is "Default".
    wants.push_back({"girl", SkeletonGenerator::childAnimations(true), "default"});
    wants.push_back({"boy", SkeletonGenerator::childAnimations(false), "default"});
    for (const auto& w : wants) {
        std::string text;
        if (!readFile(m_pack / (w.base + ".json"), text)) {
            fail("missing skeleton " + w.base + ".json");
            continue;
        }
        // With exceptions switched off, malformed text gives a discarded value instead of a throw,
        // so one broken file does not stop the run.
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            fail(w.base + ".json is not JSON");
            continue;
        }
        for (const auto& name : w.animations) {
            // If the document has no "animations" at all, this lookup yields null, which contains
            // nothing, and each wanted animation is reported as lacking.
            if (!doc["animations"].contains(name)) {
                fail(w.base + ".json lacks the animation \"" + name + "\"");
                continue;
            }
            pass();
            checkMotion(w.base, doc, name);
        }
        bool skin = false;
        std::set<std::string> attachments;
        if (doc["skins"].is_array()) {
            for (const auto& s : doc["skins"]) {
                skin = skin || s.value("name", "") == w.skin;
                // Attachments are nested by slot and then by attachment key. The region looked for
                // is the attachment's "name", failing that its "path", and failing that the key
                // itself. The set merges regions that several attachments share.
                if (s.contains("attachments"))
                    for (const auto& [slot, atts] : s["attachments"].items())
                        for (const auto& [att, value] : atts.items())
                            attachments.insert(value.value("name", value.value("path", att)));
            }
        }
        skin ? pass() : fail(w.base + ".json lacks the skin \"" + w.skin + "\"");
        // The atlas must name its page (which must exist) and every region an attachment uses.
        std::string atlas;
        if (!readFile(m_pack / (w.base + ".atlas"), atlas)) {
            fail("missing atlas " + w.base + ".atlas");
            continue;
        }
        std::set<std::string> regions;
        std::string page;
        size_t at = 0;
        // The atlas is read by the shape of its lines. The first plain line, at the start or after
        // a blank line, names a page; later plain lines name regions; lines with a colon are
        // properties and are skipped. A page name or region containing a colon would therefore be
        // missed.
        bool expectPage = true;
        while (at < atlas.size()) {
            auto nl = atlas.find('\n', at);
            if (nl == std::string::npos) nl = atlas.size();
            std::string line = atlas.substr(at, nl - at);
            at = nl + 1;
            if (line.empty()) {
                expectPage = true;
                continue;
            }
            if (line.find(':') != std::string::npos) continue;
            if (expectPage) {
                page = line;
                expectPage = false;
                fs::exists(m_pack / page) ? pass() : fail(w.base + ".atlas names a missing page " + page);
            } else {
                regions.insert(line);
            }
        }
        for (const auto& a : attachments)
            regions.count(a) ? pass() : fail(w.base + ".atlas lacks the region " + a);
    }
}

// Reads MultiLanguage.plist on the first call and remembers the outcome, a failure included, so
// the file is not parsed again. Returns nullptr on failure; otherwise the pointer leads into this
// object and must not outlive it.
const PackVerifier::Plist* PackVerifier::texts() {
    if (!m_textsRead) {
        m_textsRead = true;
        std::string text;
        // Parsing goes into a local list first, so a file that breaks off halfway never shows up
        // in m_texts.
        Plist p;
        if (readFile(m_pack / "MultiLanguage.plist", text) && parsePlist(text, p)) m_texts = std::move(p);
    }
    return m_texts ? &*m_texts : nullptr;
}

// Checks that the texts the captions need are there and that each array in the list has one
// non-empty entry per language. The later caption checks stay silent about arrays of the wrong
// length because they are reported here.
void PackVerifier::checkPlists() {
    std::string text;
    if (!texts()) {
        fail("MultiLanguage.plist is missing or not a property list");
    } else {
        const Plist& p = *texts();
        // A set, so that a key used by more than one caption is checked once.
        std::set<std::string> keys;
        for (const auto& c : Captions::all())
            keys.insert(c.key);
        for (const auto& k : keys)
            p.arrays.count(k) ? pass() : fail("MultiLanguage.plist lacks the key \"" + k + "\"");
        for (const auto& [key, values] : p.arrays) {
            bool ok = values.size() == 55;
            for (const auto& v : values)
                ok = ok && !v.empty();
            ok ? pass() : fail("MultiLanguage.plist key \"" + key + "\" does not hold 55 texts");
        }
    }
    Plist names;
    if (!readFile(m_pack / "LanguageName.plist", text) || !parsePlist(text, names)) {
        fail("LanguageName.plist is missing or not a property list");
        return;
    }
    // A missing key makes operator[] add an empty array, whose size of 0 fails the comparison; no
    // separate test is needed.
    for (const char* key : {"Name", "LanguageCode"})
        names.arrays[key].size() == 55
            ? pass()
            : fail(std::string("LanguageName.plist \"") + key + "\" does not hold 55 entries");
}

namespace {

// Case folding by GLib works on whole UTF-8 characters, so it also covers scripts beyond ASCII.
// GLib allocates the result, which is copied before it is freed.
std::string folded(const std::string& s) {
    gchar* f = g_utf8_casefold(s.c_str(), -1);
    std::string out = f ? f : s;
    g_free(f);
    return out;
}

// Looks for the words as parts of the text, with case folded on both sides. A word stem is enough:
// "neu" is found in "Neues".
bool holdsAny(const std::string& text, const std::vector<std::string>& words) {
    const std::string t = folded(text);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& w) { return t.find(folded(w)) != std::string::npos; });
}

// Upper limit, in points, for the smallest size that checkCaptions demands of a translated
// caption.
constexpr double kReadableSize = 18;

// The family of the pack's own font, so captions are measured in the face the game will draw them in;
// a font no installed family matches is added to fontconfig for the run.
std::string packFontFamily(const fs::path& file) {
    // Besides returning the family name, this may register the font file with fontconfig, so it
    // has to run before any caption is measured. A file that fontconfig cannot read, or that has
    // no family name, gives the display face's family instead.
    int count = 0;
    FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
    if (!p) return captionfaces::kDisplay.family;
    FcChar8* family = nullptr;
    // The string that fontconfig hands out belongs to the pattern, so it is copied into out before
    // the pattern is destroyed.
    std::string out = FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch
                          ? reinterpret_cast<const char*>(family)
                          : captionfaces::kDisplay.family;
    FcPatternDestroy(p);
    // Asks fontconfig for fonts of this family. If there is one already, the pack's file is not
    // added a second time.
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(out.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* installed = FcFontList(nullptr, want, os);
    const bool known = installed && installed->nfont > 0;
    if (installed) FcFontSetDestroy(installed);
    FcObjectSetDestroy(os);
    FcPatternDestroy(want);
    // Pango keeps its own view of the available fonts, so after adding the file its font map must
    // be told, or it would go on without the new font.
    if (!known && FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
    return out;
}

// Accepts the display family in use, the plate and Urdu faces and the listed fallbacks. Any other
// family means that the system chose a substitute.
bool namedFace(const std::string& family, const std::string& display) {
    if (family == display || family == captionfaces::kPlate.family || family == captionfaces::kUrdu.family)
        return true;
    return std::any_of(std::begin(captionfaces::kFallbacks), std::end(captionfaces::kFallbacks),
                       [&](const captionfaces::Face& f) { return family == f.family; });
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : " and ") + s;
    return out;
}

// How a caption's colon is set: a no-break space before it in French, a full-width colon in Chinese and
// Japanese, nothing before it elsewhere.
bool colonRight(const std::string& text, const std::string& code) {
    // The text has to be longer than the tail, so a colon standing alone does not count as a
    // caption with a colon. The comparison is by bytes, which suits the multi-byte UTF-8 tails.
    const auto ends = [&](const std::string& tail) {
        return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // For French, "lignes" with a plain space before the colon fails, since the no-break space is
    // required. In English "rows:" passes and "rows :" fails, whichever kind of space it has.
    if (code == "fr") return ends("\u00a0:");
    if (code == "zh" || code == "ja") return ends("\uff1a") && !ends(" \uff1a");
    return ends(":") && !ends(" :") && !ends("\u00a0:");
}

} // namespace

// Measures the captions in the fonts the game will use. For each caption it checks how the colon
// is set, which faces the words are drawn in and how far the text must shrink to fit; at the end
// it checks the word order of the new image caption.
void PackVerifier::checkCaptions() {
    if (!texts()) return; // told by checkPlists
    const auto& arrays = texts()->arrays;
    // The lookup below returns a reference, so a missing key needs an empty array that outlives
    // the call.
    static const std::vector<std::string> kNone;
    const auto array = [&](const std::string& key) -> const std::vector<std::string>& {
        const auto it = arrays.find(key);
        return it != arrays.end() ? it->second : kNone;
    };
    const auto& languages = Languages::all();
    // This comes before the measuring below because it also makes the pack's font known to Pango
    // when it is not installed.
    const std::string display = packFontFamily(m_pack / "Big_Bottom_Typeface_Normal.ttf");
    display == captionfaces::kDisplay.family
        ? pass()
        : fail("the pack's caption font is " + display + ", not " + captionfaces::kDisplay.family);
    // Works on a copy, since the family and weight are replaced by those of the font actually
    // found in the pack.
    for (Caption c : Captions::all()) {
        if (c.family == captionfaces::kDisplay.family) {
            c.family = display;
            c.bold = display == captionfaces::kDisplay.family; // the pack ships the bold cut
        }
        const auto& texts = array(c.key);
        // The equal sizes are what make the indexing by language number below stay in range.
        if (texts.size() != languages.size()) continue; // told by checkPlists
        if (c.key == "rows :" || c.key == "columns :")
            for (const auto& l : languages)
                colonRight(texts[size_t(l.number)], l.code)
                    ? pass()
                    : fail(c.where + " \"" + c.key + "\" in " + l.code + " (\"" + texts[size_t(l.number)] +
                           "\"): its colon is set wrongly for the language");
        for (const auto& l : languages) {
            const std::string& t = texts[size_t(l.number)];
            int bad = 0;
            // wordFaces gives the font families used within each word. More than one means that
            // some letters came from a substitute font and the word looks patched together.
            for (const auto& faces : Captions::wordFaces(c, t, l.code)) {
                if (faces.size() > 1) {
                    ++bad;
                    fail(c.where + " \"" + c.key + "\" in " + l.code + " (\"" + t + "\"): a word in " +
                         joined(faces));
                }
                // Urdu is held to a stricter rule: the plain Arabic face is refused for it even if
                // namedFace would accept that face.
                for (const auto& f : faces)
                    if (!namedFace(f, display) || (l.code == "ur" && f == captionfaces::kArabic.family)) {
                        ++bad;
                        fail(c.where + " \"" + c.key + "\" in " + l.code + " (\"" + t + "\"): drawn in " + f +
                             (l.code == "ur" ? ", not in Nastaliq" : ", a face the pack does not name"));
                    }
            }
            // One pass stands for the whole text in this language, however many words it has,
            // while each bad word or face is a failure of its own.
            if (bad == 0) pass();
        }
        const double english =
            Captions::fittedSize(c, Captions::renderedWidth(c, texts[Languages::kEnglish]));
        // Two thirds of the English size, except that no caption need be larger than 18 pt to read well
        // on the smallest screen: a long title word at 60 pt is not fine print.
        const double readable = std::min(english * 2.0 / 3.0, kReadableSize);
        for (const auto& l : languages) {
            const std::string& t = texts[size_t(l.number)];
            // The text is shrunk to the caption's space as in English and then held against the
            // limit. With English at 60 pt, two thirds would be 40, so the limit is 18; with
            // English at 21 pt, it is 14.
            const double fitted = Captions::fittedSize(c, Captions::renderedWidth(c, t, l.code));
            if (fitted >= readable) {
                pass();
                continue;
            }
            char line[160];
            std::snprintf(line, sizeof line, " is fitted to %.0f pt, below %.1f (English: %.0f pt)", fitted,
                          readable, english);
            fail(c.where + " \"" + c.key + "\" in " + l.code + " (\"" + t + "\")" + line);
        }
    }
    // The new image caption is made of two texts, "new" above and "image" below. In languages
    // where the noun comes first, the text stored under "new" has to hold the noun and the one
    // under "image" the word for new.
    const auto& top = array("new");
    const auto& bottom = array("image");
    if (top.size() != languages.size() || bottom.size() != languages.size()) return;
    for (const auto& nf : Captions::nounFirst()) {
        const auto it = std::find_if(languages.begin(), languages.end(),
                                     [&](const LanguageInfo& l) { return l.code == nf.code; });
        if (it == languages.end()) {
            fail("the noun-first table names the unknown language " + nf.code);
            continue;
        }
        const std::string& first = top[size_t(it->number)];
        const std::string& second = bottom[size_t(it->number)];
        // Both halves matter: the word for new must be absent from the first line and present in
        // the second.
        !holdsAny(first, nf.newWords) && holdsAny(second, nf.newWords)
            ? pass()
            : fail("the new image caption in " + nf.code + " reads \"" + first + " / " + second +
                   "\": the noun comes first there, the word for new second");
    }
}

// Checks a single character on the calling thread and returns its number of failures; a skeleton
// that cannot be loaded counts as one.
int PackVerifier::verifyPoses(const std::string& base, const std::string& label,
                              const std::vector<std::string>& names) {
    const auto skeleton = SkeletonPreview::load(m_pack, base);
    if (!skeleton) {
        fail("cannot read skeleton " + base);
        return 1;
    }
    const auto r = PoseChecker::check(*skeleton, label, names);
    for (const auto& line : r.failures)
        fail(line);
    return static_cast<int>(r.failures.size());
}

// Runs the pose checks of the animals and the two children in parallel. The jobs write to their
// own slots alone; counting and printing wait until runAll has joined the threads, so the counters
// need no lock and the messages come in a fixed order.
void PackVerifier::checkPoses() {
    // One job's input: the base of the file names to load, the label used in messages and the
    // animations to check.
    struct Character {
        std::string base, label;
        std::vector<std::string> animations;
    };
    std::vector<Character> characters;
    for (const auto& a : AnimalTable::all())
        characters.push_back({"Animal_" + std::to_string(a.number),
                              "Animal_" + std::to_string(a.number) + " (" + a.english + ")", a.animations});
    for (bool girl : {true, false})
        characters.push_back(
            {girl ? "girl" : "boy", girl ? "girl" : "boy", SkeletonGenerator::childAnimations(girl)});
    // Sized before any job runs, so that the slots do not move while worker threads write to them.
    std::vector<PoseChecker::Result> results(characters.size());
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
    // worker and stops at eight.
    JobPool pool(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // The index is copied into the job because the jobs run after this loop has ended. The
    // captured references stay valid, since runAll finishes within this method.
    for (size_t i = 0; i < characters.size(); ++i)
        pool.add([&, i] {
            const auto skeleton = SkeletonPreview::load(m_pack, characters[i].base);
            if (!skeleton) return "cannot read skeleton " + characters[i].base;
            results[i] = PoseChecker::check(*skeleton, characters[i].label, characters[i].animations);
            return std::string();
        });
    for (const auto& f : pool.runAll())
        fail(f);
    // The checks are numbered from 1 to 5, as in the summary line below, so slot 0 stays unused.
    std::array<int, 6> perCheck{};
    for (const auto& r : results) {
        for (const auto& line : r.failures)
            fail(line);
        for (size_t c = 1; c <= 5; ++c)
            perCheck[c] += r.perCheck[c];
        if (r.failures.empty()) pass();
    }
    std::printf("assets: poses failing per check (1 one piece, 2 holes and area, 3 overlap, 4 idle moves, 5 "
                "attached): %d, %d, %d, %d, %d\n",
                perCheck[1], perCheck[2], perCheck[3], perCheck[4], perCheck[5]);
}

// Checks that each particle file parses and has the listed keys. Only their presence is tested
// here, not their values.
void PackVerifier::checkParticles() {
    for (const auto& file : ParticleGenerator::particleFiles()) {
        std::string text;
        Plist p;
        if (!readFile(m_pack / file, text) || !parsePlist(text, p)) {
            fail(file + " is missing or not a property list");
            continue;
        }
        for (const char* key : {"emitterType", "maxParticles", "duration", "particleLifespan",
                                "startColorRed", "startParticleSize", "speed", "angle", "textureFileName"})
            p.values.count(key) ? pass() : fail(file + " lacks the key " + key);
        // The texture may be a file of the pack or image data embedded in the property list
        // itself; either one is enough.
        const std::string tex = p.values["textureFileName"];
        (fs::exists(m_pack / tex) || !p.values["textureImageData"].empty()) ? pass()
                                                                            : fail(file + " has no texture");
    }
}

// Goes through the pack with its subfolders, because the voices of single languages lie in folders
// below the English files.
void PackVerifier::checkSounds() {
    for (const auto& entry : fs::recursive_directory_iterator(m_pack)) {
        if (entry.path().extension() != ".mp3") continue;
        // A language's own voice stands in for an English file of the same name, which must exist.
        if (entry.path().parent_path() != m_pack)
            fs::exists(m_pack / entry.path().filename())
                ? pass()
                : fail(fs::relative(entry.path(), m_pack).string() + " has no English file " +
                       entry.path().filename().string());
        std::string bytes;
        readFile(entry.path(), bytes);
        // An MP3 begins with an ID3 tag or directly with a frame, whose first eleven bits are set:
        // 0xff, then a byte such as 0xfb, where 0xfb & 0xe0 is 0xe0. The size test below also
        // turns away files that hold little more than a header.
        const bool id3 = bytes.rfind("ID3", 0) == 0;
        const bool frame = bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
                           (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0;
        (bytes.size() > 200 && (id3 || frame)) ? pass()
                                               : fail(entry.path().filename().string() + " is not an MP3");
    }
}

// Looks at the file's first bytes only. The minimum of 12 bytes is the size of the header that a
// TrueType or OpenType font starts with.
void PackVerifier::checkFont() {
    std::string bytes;
    if (!readFile(m_pack / "Big_Bottom_Typeface_Normal.ttf", bytes) || bytes.size() < 12) {
        fail("Big_Bottom_Typeface_Normal.ttf is missing");
        return;
    }
    // The first signature contains null bytes, so its length of 4 is given explicitly; without it
    // the string would end at the first null.
    const bool ttf = bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 ||
                     bytes.compare(0, 4, "true") == 0 || bytes.compare(0, 4, "OTTO") == 0;
    ttf ? pass() : fail("Big_Bottom_Typeface_Normal.ttf is not a font");
}

// Returns the number of uncovered pixels of the stage area, 0 when it is fully covered, or -1 when
// a picture cannot be loaded. The message is set in both failing cases, so callers should test for
// 0 and not for a positive count.
long PackVerifier::sceneryGaps(int family, std::string& message) const {
    // Only opacity counts: a pixel of the stage area is hidden when one of the family's pictures, at its
    // place on the stage, is fully opaque there.
    const int left = int(SceneryPainter::kStageLeft), right = int(SceneryPainter::kStageRight);
    const int bottom = int(SceneryPainter::kStageBottom), top = int(SceneryPainter::kStageTop);
    // One flag per unit square of the stage's bounding box, stored row by row from the bottom
    // left. Flags are set and never cleared, so the order of the layers does not matter.
    std::vector<bool> hidden(size_t(right - left) * size_t(top - bottom), false);
    for (const auto& layer : SceneryPainter::layers(family)) {
        cairo_surface_t* s = loadPng(m_pack / layer.file);
        if (!s) {
            message = layer.file + " is missing";
            return -1;
        }
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* px = cairo_image_surface_get_data(s);
        // The picture's top left corner on the screen, y up: centred on its place.
        const double x0 = SceneryPainter::layerCentreX(family) - w / 2.0;
        // The y coordinate of the picture's upper edge, because the first image row is the topmost
        // one.
        const double y0 = SceneryPainter::kLayerCentreY + h / 2.0;
        for (int y = bottom; y < top; ++y)
            for (int x = left; x < right; ++x) {
                // Samples at the middle of each unit square. For a picture 100 wide centred on 0,
                // x0 is -50: x = -50 gives column 0 and x = 49 gives column 99. With the same
                // height, y0 is 50 and y = 49 falls in row 0.
                const int col = int(std::floor(x + 0.5 - x0)), row = int(std::floor(y0 - (y + 0.5)));
                if (col < 0 || row < 0 || col >= w || row >= h) continue;
                const uint32_t argb =
                    *reinterpret_cast<const uint32_t*>(px + size_t(row) * size_t(stride) + size_t(col) * 4);
                // Alpha 254 is not enough, and two half-transparent layers over each other do not
                // add up to a hidden pixel.
                if ((argb >> 24) == 255)
                    hidden[size_t(y - bottom) * size_t(right - left) + size_t(x - left)] = true;
            }
        cairo_surface_destroy(s);
    }
    long gaps = 0;
    int firstX = 0, firstY = 0;
    // The box is larger than or equal to the stage area, so inStageArea decides which squares
    // count. The increment comes last in the condition, so it runs just for real gaps, and the
    // first one found, lowest and then leftmost, is kept for the message.
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x)
            if (SceneryPainter::inStageArea(x + 0.5, y + 0.5) &&
                !hidden[size_t(y - bottom) * size_t(right - left) + size_t(x - left)] && gaps++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (gaps > 0)
        message = "the scenery of family " + std::to_string(family) + " leaves " + std::to_string(gaps) +
                  " pixels of the stage area showing, the first at (" + std::to_string(firstX) + ", " +
                  std::to_string(firstY) + ")";
    return gaps;
}

// Tests the seven scenery families one by one; any result other than 0 fails, which takes in the
// -1 for a missing picture.
void PackVerifier::checkScenery() {
    for (int family = 1; family <= 7; ++family) {
        std::string message;
        sceneryGaps(family, message) == 0 ? pass() : fail(message);
    }
}

// Runs the scenery check alone and returns the failures it added, so earlier checks on the same
// object do not distort the result.
int PackVerifier::verifyScenery() {
    const int before = m_failed;
    checkScenery();
    return m_failed - before;
}

int PackVerifier::verifyCaptions() {
    const int before = m_failed;
    checkCaptions();
    return m_failed - before;
}

int PackVerifier::verifyNames() {
    const int before = m_failed;
    checkNames();
    return m_failed - before;
}

// Runs the checks one after another and does not stop at a failure, so one run lists the problems
// of the whole pack. The result is the total number of failures, with 0 meaning that the pack
// passed.
int PackVerifier::run() {
    // Without the folder there is nothing to check, and the directory iterators used below would
    // throw.
    if (!fs::is_directory(m_pack)) {
        fail("no pack at " + m_pack.string());
        return m_failed;
    }
    checkNames();
    checkMasks();
    checkMarkers();
    checkSkeletons();
    checkPoses();
    checkPlists();
    checkCaptions();
    checkParticles();
    checkSounds();
    checkFont();
    checkScenery();
    std::printf("assets: %d passed, %d failed\n", m_passed, m_failed);
    return m_failed;
}

} // namespace assetgen
