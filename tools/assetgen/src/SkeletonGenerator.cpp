// SkeletonGenerator: writes the export format of the common 2D skeletal-animation editors (3.8 style):
// bones with their setup pose, slots, skins in array form with region attachments only, and bone
// timelines rotate / translate / scale with keys {time, angle} and {time, x, y}; an eased key carries
// "curve": c1 with "c2", "c3", "c4" (a cubic bezier), a key without "curve" is linear.
// Motions are chosen from the animation's name, so "Walk" bobs along and "Tap" jumps for joy.
#include "SkeletonGenerator.h"

#include "AnimalArtist.h"
#include "AnimalTable.h"
#include "Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace assetgen {

using nlohmann::ordered_json;

namespace {

struct Bone {
    std::string name, parent;
    double x = 0, y = 0, length = 0, rotation = 0;
};

struct Part {
    std::string name, bone;
    cairo_surface_t* image = nullptr; // owned, cropped to its content
    double x = 0, y = 0;              // centre of the attachment in its bone's space
};

struct Key {
    double t, a, b;
    bool eased = true;
};

struct BoneTrack {
    std::vector<Key> rotate, translate, scale;
};

using Animation = std::map<std::string, BoneTrack>;

struct Rig {
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<std::string> skins;
    double size = 0; // overall size of the artwork, skeleton units
    ~Rig() {
        for (auto& p : parts)
            if (p.image) cairo_surface_destroy(p.image);
    }
};

double r3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

/// Crops a square artwork surface of side `side` (skeleton units = pixels) to a part at `origin`.
Part cropPart(const std::string& name, const std::string& bone, cairo_surface_t* art, double boneX,
              double boneY, double artLeft, double artBottom) {
    Part p;
    p.name = name;
    p.bone = bone;
    const PixelBox box = opaqueBox(art);
    const int w = std::max(box.w, 1) + 2, h = std::max(box.h, 1) + 2;
    p.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(p.image);
    cairo_set_source_surface(cr, art, -box.x + 1, -box.y + 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    const int side = cairo_image_surface_get_height(art);
    // Centre of the crop in skeleton space (y up), relative to the bone.
    const double cx = artLeft + box.x - 1 + w / 2.0;
    const double cy = artBottom + side - (box.y - 1 + h / 2.0);
    p.x = cx - boneX;
    p.y = cy - boneY;
    return p;
}

/// Shelf-packs the parts into one page; returns the page and fills each region's place.
struct Region {
    int x, y, w, h;
};

cairo_surface_t* packPage(const std::vector<Part>& parts, std::vector<Region>& regions, int& pageW,
                          int& pageH) {
    const int pad = 2;
    int maxW = 0;
    for (const auto& p : parts)
        maxW = std::max(maxW, cairo_image_surface_get_width(p.image));
    pageW = 64;
    while (pageW < maxW + 2 * pad)
        pageW *= 2;
    for (;;) {
        regions.clear();
        int x = pad, y = pad, shelf = 0;
        for (const auto& p : parts) {
            const int w = cairo_image_surface_get_width(p.image), h = cairo_image_surface_get_height(p.image);
            if (x + w + pad > pageW) {
                x = pad;
                y += shelf + pad;
                shelf = 0;
            }
            regions.push_back({x, y, w, h});
            x += w + pad;
            shelf = std::max(shelf, h);
        }
        const int needH = y + shelf + pad;
        pageH = 64;
        while (pageH < needH)
            pageH *= 2;
        if (pageH <= 2 * pageW) break;
        pageW *= 2;
    }
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageW, pageH);
    cairo_t* cr = cairo_create(page);
    for (size_t i = 0; i < parts.size(); ++i) {
        cairo_set_source_surface(cr, parts[i].image, regions[i].x, regions[i].y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(page);
    return page;
}

// --- motions -----------------------------------------------------------------------------------

void rot(Animation& an, const std::string& bone, std::vector<std::pair<double, double>> keys) {
    for (auto [t, a] : keys)
        an[bone].rotate.push_back({t, a, 0});
}

void mov(Animation& an, const std::string& bone, std::vector<std::array<double, 3>> keys) {
    for (auto k : keys)
        an[bone].translate.push_back({k[0], k[1], k[2]});
}

void scl(Animation& an, const std::string& bone, std::vector<std::array<double, 3>> keys) {
    for (auto k : keys)
        an[bone].scale.push_back({k[0], k[1], k[2]});
}

bool has(const std::string& name, const char* word) {
    std::string a = name, b = word;
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    return a.find(b) != std::string::npos;
}

/// A small stable number from the name, so Tap and Tap2 move differently.
int variant(const std::string& name) {
    int v = 0;
    for (char c : name)
        v = (v * 31 + static_cast<unsigned char>(c)) % 997;
    return v;
}

/// Builds the animation for a name; S is the artwork size, so motions scale with the animal.
Animation motionFor(const std::string& name, double S, bool child) {
    Animation an;
    const int v = variant(name) % 3;
    const double sign = v == 1 ? -1 : 1;
    const bool blink = has(name, "_eb");
    if (has(name, "sit_ideal")) {
        // Sitting: the body stays low; the head looks around (more on the _EB variant).
        const double tilt = blink ? 14 : 5;
        scl(an, "body", {{0, 1.05, 0.72}, {0.8, 1.06, 0.7}, {1.6, 1.05, 0.72}});
        rot(an, "head", {{0, 0}, {0.5, tilt}, {1.1, -tilt}, {1.6, 0}});
        rot(an, "body", {{0, 0}, {1.6, 0}});
        mov(an, "body", {{0, 0, 0}, {1.6, 0, 0}});
    } else if (has(name, "sit")) {
        scl(an, "body", {{0, 1, 1}, {0.6, 1.08, 0.66}, {1.0, 1.05, 0.72}});
        rot(an, "head", {{0, 0}, {0.6, 8}, {1.0, 0}});
        rot(an, "body", {{0, 0}, {1.0, 0}});
        mov(an, "body", {{0, 0, 0}, {1.0, 0, 0}});
    } else if (has(name, "stand_up")) {
        scl(an, "body", {{0, 1.05, 0.72}, {0.5, 0.97, 1.06}, {1.0, 1, 1}});
        rot(an, "head", {{0, 0}, {0.5, -6}, {1.0, 0}});
        rot(an, "body", {{0, 0}, {1.0, 0}});
        mov(an, "body", {{0, 0, 0}, {0.5, 0, 0.05 * S}, {1.0, 0, 0}});
    } else if (has(name, "walk")) {
        const double step = has(name, "2") ? 0.4 : 0.5;
        for (int i = 0; i <= 4; ++i) {
            const double t = i * step / 2;
            mov(an, "body", {{t, 0, (i % 2) ? 0.035 * S : 0}});
            rot(an, "body", {{t, (i % 2) ? 2.5 : -2.5}});
            rot(an, "head", {{t, (i % 2) ? -4 : 4}});
        }
        scl(an, "body", {{0, 1, 1}, {2 * step, 1, 1}});
    } else if (has(name, "jump")) {
        mov(an, "body", {{0, 0, 0}, {0.2, 0, -0.04 * S}, {0.55, 0, 0.45 * S}, {0.9, 0, 0}, {1.1, 0, 0}});
        scl(an, "body", {{0, 1, 1}, {0.2, 1.12, 0.85}, {0.55, 0.92, 1.1}, {0.9, 1.12, 0.86}, {1.1, 1, 1}});
        rot(an, "body", {{0, 0}, {0.55, 8 * sign}, {0.9, 0}, {1.1, 0}});
        rot(an, "head", {{0, 0}, {0.55, -10 * sign}, {1.1, 0}});
    } else if (has(name, "swing")) {
        const double amp = has(name, "loop") ? 16 : 9;
        rot(an, "body", {{0, 0}, {0.4, amp}, {0.8, 0}, {1.2, -amp}, {1.6, 0}});
        rot(an, "head", {{0, 0}, {0.4, -amp / 2}, {1.2, amp / 2}, {1.6, 0}});
        mov(an, "body", {{0, 0, 0}, {0.4, 0, 0.06 * S}, {0.8, 0, 0}, {1.2, 0, 0.06 * S}, {1.6, 0, 0}});
        scl(an, "body", {{0, 1, 1}, {1.6, 1, 1}});
    } else if (has(name, "dance") || has(name, "movement")) {
        // A happy sway from side to side with little hops.
        for (int i = 0; i <= 8; ++i) {
            const double t = i * 0.25;
            rot(an, "body", {{t, i % 2 ? 9 * sign : -9 * sign}});
            mov(an, "body", {{t, (i % 4 == 1 ? 0.06 : i % 4 == 3 ? -0.06 : 0) * S, (i % 2) ? 0.06 * S : 0}});
            rot(an, "head", {{t, i % 2 ? -7 : 7}});
        }
        scl(an, "body", {{0, 1, 1}, {2.0, 1, 1}});
    } else if (name == "Down" || name == "Up" || name == "Left" || name == "Right" || name == "up") {
        const double dx = name == "Left" ? -0.07 : name == "Right" ? 0.07 : 0;
        const double dy = name == "Down" ? -0.07 : (name == "Up" || name == "up") ? 0.09 : 0;
        mov(an, "head", {{0, 0, 0}, {0.35, dx * S, dy * S}, {1.0, dx * S, dy * S}, {1.4, 0, 0}});
        mov(an, "body",
            {{0, 0, 0}, {0.35, dx * S / 2, dy * S / 2}, {1.0, dx * S / 2, dy * S / 2}, {1.4, 0, 0}});
        rot(an, "head", {{0, 0}, {0.35, dx * 90}, {1.0, dx * 90}, {1.4, 0}});
        scl(an, "body", {{0, 1, 1}, {1.4, 1, 1}});
    } else if (has(name, "side") || has(name, "cross")) {
        // The children lean out from behind the title: left or right, high or low.
        const double dir = has(name, "left") ? 1 : -1;
        const double lift = has(name, "down") ? -0.12 : has(name, "up") ? 0.12 : 0;
        rot(an, "body", {{0, 0}, {0.4, 14 * dir}, {1.1, 14 * dir}, {1.5, 0}});
        mov(an, "body",
            {{0, 0, 0}, {0.4, -0.1 * dir * S, lift * S}, {1.1, -0.1 * dir * S, lift * S}, {1.5, 0, 0}});
        rot(an, "head", {{0, 0}, {0.5, -8 * dir}, {0.8, 6 * dir}, {1.1, -8 * dir}, {1.5, 0}});
        scl(an, "body", {{0, 1, 1}, {1.5, 1, 1}});
    } else if (has(name, "say_yes") || has(name, "speak")) {
        rot(an, "head", {{0, 0}, {0.2, -12}, {0.4, 4}, {0.6, -12}, {0.8, 4}, {1.0, 0}});
        scl(an, "head", {{0, 1, 1}, {0.3, 1.06, 0.96}, {0.6, 1, 1}, {1.0, 1, 1}});
        rot(an, "body", {{0, 0}, {1.0, 0}});
        mov(an, "body", {{0, 0, 0}, {1.0, 0, 0}});
        scl(an, "body", {{0, 1, 1}, {1.0, 1, 1}});
    } else if (has(name, "idle") || has(name, "idel2")) {
        // Breathing, with a head tilt on the "_EB" variants.
        const double d = has(name, "2") ? 1.4 : 1.6;
        scl(an, "body", {{0, 1, 1}, {d / 2, 1.025, 0.97}, {d, 1, 1}});
        if (blink)
            rot(an, "head", {{0, 0}, {d * 0.3, 9 * sign}, {d * 0.6, -5 * sign}, {d, 0}});
        else
            rot(an, "head", {{0, 0}, {d / 2, 3 * sign}, {d, 0}});
        rot(an, "body", {{0, 0}, {d, 0}});
        mov(an, "body", {{0, 0, 0}, {d / 2, 0, 0.01 * S}, {d, 0, 0}});
    } else {
        // Taps, "Anim", "Happy", "idel3".."idel6": a joyful hop with a head shake, varied by name.
        const double hop = (0.12 + 0.08 * v) * S;
        mov(an, "body",
            {{0, 0, 0}, {0.15, 0, -0.02 * S}, {0.4, 0, hop}, {0.7, 0, 0}, {0.95, 0, hop * 0.4}, {1.2, 0, 0}});
        scl(an, "body", {{0, 1, 1}, {0.15, 1.1, 0.88}, {0.4, 0.95, 1.07}, {0.7, 1.1, 0.9}, {1.2, 1, 1}});
        rot(an, "body", {{0, 0}, {0.4, 6 * sign}, {0.95, -4 * sign}, {1.2, 0}});
        rot(an, "head", {{0, 0}, {0.3, 14 * sign}, {0.6, -14 * sign}, {0.9, 10 * sign}, {1.2, 0}});
    }
    if (child) {
        // Hands wave along with every motion.
        const double end = an["body"].rotate.empty() ? 1.0 : an["body"].rotate.back().t;
        const double happy = has(name, "happy") ? 40 : 15;
        rot(an, "hand_left", {{0, 0}, {end / 2, happy}, {end, 0}});
        rot(an, "hand_right", {{0, 0}, {end / 2, -happy}, {end, 0}});
    }
    return an;
}

ordered_json keyList(const std::vector<Key>& keys, const char* a, const char* b) {
    ordered_json list = ordered_json::array();
    for (size_t i = 0; i < keys.size(); ++i) {
        ordered_json k;
        k["time"] = r3(keys[i].t);
        k[a] = r3(keys[i].a);
        if (b) k[b] = r3(keys[i].b);
        if (keys[i].eased && i + 1 < keys.size()) {
            k["curve"] = 0.25;
            k["c2"] = 0;
            k["c3"] = 0.75;
            k["c4"] = 1;
        }
        list.push_back(k);
    }
    return list;
}

/// Writes the skeleton, its atlas and its page; "" on success.
std::string writeRig(PackWriter& pack, const std::string& baseName, const Rig& rig,
                     const std::vector<std::string>& animations, bool child) {
    std::vector<Region> regions;
    int pageW = 0, pageH = 0;
    cairo_surface_t* page = packPage(rig.parts, regions, pageW, pageH);
    const std::string pagePng = pngBytes(page);
    cairo_surface_destroy(page);

    std::string atlas = "\n" + baseName + ".png\n";
    atlas += "size: " + std::to_string(pageW) + "," + std::to_string(pageH) + "\n";
    atlas += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const auto& r = regions[i];
        const std::string w = std::to_string(r.w), h = std::to_string(r.h);
        atlas += rig.parts[i].name + "\n";
        atlas += "  rotate: false\n";
        atlas += "  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) + "\n";
        atlas += "  size: " + w + ", " + h + "\n";
        atlas += "  orig: " + w + ", " + h + "\n";
        atlas += "  offset: 0, 0\n";
        atlas += "  index: -1\n";
    }

    ordered_json doc;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    std::map<std::string, std::pair<double, double>> world;
    for (const auto& b : rig.bones) {
        const auto p = b.parent.empty() ? std::pair{0.0, 0.0} : world[b.parent];
        world[b.name] = {p.first + b.x, p.second + b.y};
    }
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const auto base = world[rig.parts[i].bone];
        const double cx = base.first + rig.parts[i].x, cy = base.second + rig.parts[i].y;
        minX = std::min(minX, cx - regions[i].w / 2.0);
        maxX = std::max(maxX, cx + regions[i].w / 2.0);
        minY = std::min(minY, cy - regions[i].h / 2.0);
        maxY = std::max(maxY, cy + regions[i].h / 2.0);
    }
    doc["skeleton"] = {
        {"hash", baseName},         {"spine", "3.8.99"},         {"x", r3(minX)},  {"y", r3(minY)},
        {"width", r3(maxX - minX)}, {"height", r3(maxY - minY)}, {"images", "./"}, {"audio", ""}};
    ordered_json bones = ordered_json::array();
    for (const auto& b : rig.bones) {
        ordered_json j;
        j["name"] = b.name;
        if (!b.parent.empty()) j["parent"] = b.parent;
        j["length"] = r3(b.length);
        j["x"] = r3(b.x);
        j["y"] = r3(b.y);
        j["rotation"] = r3(b.rotation);
        j["scaleX"] = 1;
        j["scaleY"] = 1;
        bones.push_back(j);
    }
    doc["bones"] = bones;
    ordered_json slots = ordered_json::array();
    for (const auto& p : rig.parts)
        slots.push_back({{"name", p.name}, {"bone", p.bone}, {"color", "ffffffff"}, {"attachment", p.name}});
    doc["slots"] = slots;
    ordered_json attachments = ordered_json::object();
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const auto& p = rig.parts[i];
        attachments[p.name][p.name] = {{"x", r3(p.x)},
                                       {"y", r3(p.y)},
                                       {"rotation", 0},
                                       {"width", regions[i].w},
                                       {"height", regions[i].h}};
    }
    ordered_json skins = ordered_json::array();
    for (const auto& s : rig.skins)
        skins.push_back({{"name", s}, {"attachments", attachments}});
    doc["skins"] = skins;
    ordered_json anims = ordered_json::object();
    for (const auto& name : animations) {
        const Animation an = motionFor(name, rig.size, child);
        ordered_json boneTimelines = ordered_json::object();
        for (const auto& b : rig.bones) {
            auto it = an.find(b.name);
            if (it == an.end()) continue;
            ordered_json tl = ordered_json::object();
            if (!it->second.rotate.empty()) tl["rotate"] = keyList(it->second.rotate, "angle", nullptr);
            if (!it->second.translate.empty()) tl["translate"] = keyList(it->second.translate, "x", "y");
            if (!it->second.scale.empty()) tl["scale"] = keyList(it->second.scale, "x", "y");
            boneTimelines[b.name] = tl;
        }
        anims[name] = {{"bones", boneTimelines}};
    }
    doc["animations"] = anims;

    bool ok = pack.write(baseName + ".json", doc.dump(1) + "\n");
    ok = pack.write(baseName + ".atlas", atlas) && ok;
    ok = pack.write(baseName + ".png", pagePng) && ok;
    return ok ? std::string() : "cannot write skeleton " + baseName;
}

/// The bones of an animal and of its shadow: the body pivots at the feet, the head at the neck.
std::vector<Bone> animalBones(double dx, double dy, double pivotX, double pivotY, double S, double headR) {
    return {{"root", "", 0, 0, 0, 0},
            {"body", "root", dx, dy, 0.5 * S, 0},
            {"head", "body", pivotX - dx, pivotY - dy, headR * S, 0}};
}

} // namespace

std::string SkeletonGenerator::animal(int number) {
    const AnimalInfo& a = AnimalTable::byNumber(number);
    const double S = AnimalTable::skeletonSize(a);
    const int px = static_cast<int>(std::lround(S));
    double dx = 0, dy = 0;
    AnimalTable::footOffset(a, dx, dy);
    AnimalArtist artist(m_emoji);
    cairo_surface_t* body = artist.body(a, px);
    cairo_surface_t* head = artist.head(a, px);
    if (!body || !head) {
        if (body) cairo_surface_destroy(body);
        if (head) cairo_surface_destroy(head);
        return "artwork missing for animal " + std::to_string(number);
    }
    // Bones: the body pivots at the feet, the head at the neck (the rim of the head disc facing the body).
    const double artLeft = dx - S / 2, artBottom = dy;
    const double hx = artLeft + a.head.cx * S, hy = artBottom + S - a.head.cy * S;
    const double bx = dx, by = dy + 0.4 * S;
    const double dist = std::max(1.0, std::hypot(bx - hx, by - hy));
    const double pivotX = hx + (bx - hx) / dist * a.head.r * S * 0.6;
    const double pivotY = hy + (by - hy) / dist * a.head.r * S * 0.6;

    std::string failure;
    {
        Rig rig;
        rig.size = S;
        rig.skins = {"default", "Default"};
        rig.bones = animalBones(dx, dy, pivotX, pivotY, S, a.head.r);
        rig.parts.push_back(cropPart("body", "body", body, dx, dy, artLeft, artBottom));
        rig.parts.push_back(cropPart("head", "head", head, pivotX, pivotY, artLeft, artBottom));
        failure = writeRig(m_pack, "Animal_" + std::to_string(number), rig, a.animations, false);
    }
    cairo_surface_destroy(body);
    cairo_surface_destroy(head);
    if (!failure.empty()) return failure;

    // The shadow: a soft dark ellipse under the feet on the same bones, so every timeline applies.
    Rig shadow;
    shadow.size = S;
    shadow.skins = {"default", "Default"};
    shadow.bones = animalBones(dx, dy, pivotX, pivotY, S, a.head.r);
    const int sw = std::max(8, static_cast<int>(0.8 * S)), sh = std::max(4, static_cast<int>(0.14 * S));
    Canvas ellipse(sw, sh);
    cairo_pattern_t* g = cairo_pattern_create_radial(sw / 2.0, sh / 2.0, 0, sw / 2.0, sh / 2.0, sw / 2.0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_save(ellipse.cr());
    cairo_scale(ellipse.cr(), 1, static_cast<double>(sh) / sw);
    cairo_set_source(ellipse.cr(), g);
    cairo_arc(ellipse.cr(), sw / 2.0, sw / 2.0, sw / 2.0, 0, 2 * M_PI);
    cairo_fill(ellipse.cr());
    cairo_restore(ellipse.cr());
    cairo_pattern_destroy(g);
    cairo_surface_flush(ellipse.surface());
    Part part;
    part.name = "shadow";
    part.bone = "body";
    part.image = cairo_surface_reference(ellipse.surface());
    part.x = 0;
    part.y = 0.02 * S;
    shadow.parts.push_back(part);
    return writeRig(m_pack, "Animal_" + std::to_string(number) + "_Shadow", shadow, a.animations, false);
}

std::vector<std::string> SkeletonGenerator::childAnimations(bool girl) {
    std::vector<std::string> names = {
        "Left_side", "Right_side", "Down_cross_left", "Down_cross_right", "up_cross_left", "up_cross_right",
        "Happy",     "up",         "say_yes"};
    names.insert(names.begin(), girl ? "idle" : "Idle");
    names.insert(names.begin() + 1, girl ? "idle_EB" : "Idle_Eb");
    return names;
}

std::string SkeletonGenerator::child(bool girl) {
    // A child peeking out from behind the title: face emoji on a small shirt, with two waving hands.
    const double S = 260;
    Rig rig;
    rig.size = S;
    rig.skins = {"default"};
    rig.bones = {{"root", "", 0, 0, 0, 0},
                 {"body", "root", 0, 0, 0.5 * S, 0},
                 {"head", "body", 0, 0.42 * S, 0.5 * S, 0},
                 {"hand_left", "body", -0.36 * S, 0.4 * S, 0.15 * S, 0},
                 {"hand_right", "body", 0.36 * S, 0.4 * S, 0.15 * S, 0}};
    const int shirtW = static_cast<int>(0.62 * S), shirtH = static_cast<int>(0.5 * S);
    Canvas shirt(shirtW, shirtH);
    shirt.fillRoundedRect(0, 0, shirtW, shirtH * 1.3, 0.3 * shirtW, rgb(girl ? 0xe9559a : 0x3b82d6),
                          rgb(girl ? 0xb83370 : 0x245ea0), 4);
    shirt.fillCircle(shirtW / 2.0, 0, 0.16 * shirtW, rgb(0xffd08a));
    cairo_surface_flush(shirt.surface());
    Part body;
    body.name = "body";
    body.bone = "body";
    body.image = cairo_surface_reference(shirt.surface());
    body.x = 0;
    body.y = 0.25 * S;
    const int headPx = static_cast<int>(0.6 * S);
    cairo_surface_t* face = m_emoji.render(girl ? "1f467" : "1f466", headPx);
    cairo_surface_t* hand = m_emoji.render("270b", static_cast<int>(0.22 * S));
    if (!face || !hand) {
        if (face) cairo_surface_destroy(face);
        if (hand) cairo_surface_destroy(hand);
        return std::string("artwork missing for the ") + (girl ? "girl" : "boy");
    }
    Part head{"head", "head", face, 0, 0.27 * S};
    Part left{"hand_left", "hand_left", hand, 0, 0.08 * S};
    Part right{"hand_right", "hand_right", cairo_surface_reference(hand), 0, 0.08 * S};
    rig.parts = {left, right, body, head};
    return writeRig(m_pack, girl ? "girl" : "boy", rig, childAnimations(girl), true);
}

} // namespace assetgen
