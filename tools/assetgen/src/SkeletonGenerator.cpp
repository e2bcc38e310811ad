// SkeletonGenerator: writes the export format of the common 2D skeletal-animation editors (3.8 style):
// bones with their setup pose, slots, skins in array form with region attachments only, and bone
// timelines rotate / translate / scale with keys {time, angle} and {time, x, y}; an eased key carries
// "curve": c1 with "c2", "c3", "c4" (a cubic bezier), a key without "curve" is linear.
// The artwork is cut into the parts a rig moves (legs below the hip line, split where the feet stand
// apart; tail, ears, neck, trunk and arms as soft-edged discs), each hung on its own bone; the
// motions come from RigMotion. A shadow is the same rig in translucent black over a ground patch.
#include "SkeletonGenerator.h"

#include "AnimalArtist.h"
#include "AnimalTable.h"
#include "Canvas.h"
#include "RigMotion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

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

struct Rig {
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<std::string> skins;
    RigRoles roles;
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
                     const std::vector<std::string>& animations) {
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
        j["rotation"] = 0;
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
        const Animation an = motionFor(name, rig.roles);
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

// --- cutting the artwork ------------------------------------------------------------------------

/// A radial alpha mask: full inside inner, fading to nothing at outer (pixels).
cairo_pattern_t* discMask(double cx, double cy, double inner, double outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, inner, cx, cy, outer);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    return p;
}

cairo_surface_t* blank(int px) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
}

/// Takes a soft disc out of each source into one new surface. The sources keep a fading ring under the
/// part's rim, so a turning part never opens a hole.
cairo_surface_t* cutDisc(const std::vector<cairo_surface_t*>& from, const UnitCircle& c, int px) {
    cairo_surface_t* part = blank(px);
    cairo_t* cr = cairo_create(part);
    const double cx = c.cx * px, cy = c.cy * px, r = c.r * px;
    for (cairo_surface_t* src : from) {
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_t* mask = discMask(cx, cy, 0.85 * r, r);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_destroy(cr);
    for (cairo_surface_t* src : from) {
        cairo_t* out = cairo_create(src);
        cairo_set_operator(out, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_rgba(out, 0, 0, 0, 1);
        cairo_pattern_t* mask = discMask(cx, cy, 0.55 * r, 0.8 * r);
        cairo_mask(out, mask);
        cairo_pattern_destroy(mask);
        cairo_destroy(out);
        cairo_surface_flush(src);
    }
    cairo_surface_flush(part);
    return part;
}

struct LegCut {
    cairo_surface_t* image = nullptr; // owned by the caller
    double centre = 0, foot = 0;      // unit x of the leg, unit y of its lowest pixel
};

/// Splits what lies below the hip line into legs, one per group of feet standing apart, and takes it
/// off the body (the body fades out over a short band, the legs reach a little above the line and
/// are drawn behind it).
std::vector<LegCut> cutLegs(cairo_surface_t* body, double hip, int px) {
    cairo_surface_flush(body);
    const unsigned char* data = cairo_image_surface_get_data(body);
    const int stride = cairo_image_surface_get_stride(body);
    auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
    const int scanTop = static_cast<int>((hip + (1 - hip) * 0.45) * px);
    std::vector<int> cover(static_cast<size_t>(px), 0);
    for (int y = std::max(0, scanTop); y < px; ++y)
        for (int x = 0; x < px; ++x)
            if (alpha(x, y) > 128) ++cover[static_cast<size_t>(x)];
    std::vector<std::pair<int, int>> runs; // [first, last] columns
    const int gap = std::max(1, px / 60), narrow = std::max(2, px / 40);
    for (int x = 0; x < px; ++x) {
        if (cover[static_cast<size_t>(x)] < 2) continue;
        if (!runs.empty() && x - runs.back().second <= gap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    std::erase_if(runs, [&](const auto& r) { return r.second - r.first < narrow; });
    while (runs.size() > 4) {
        size_t best = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            if (runs[i + 1].first - runs[i].second < runs[best + 1].first - runs[best].second) best = i;
        runs[best].second = runs[best + 1].second;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(best + 1));
    }
    std::vector<LegCut> legs;
    const double top = (hip - 0.05) * px;
    for (size_t i = 0; i < runs.size(); ++i) {
        const double x0 = i == 0 ? 0 : (runs[i - 1].second + runs[i].first) / 2.0;
        const double x1 = i + 1 == runs.size() ? px : (runs[i].second + runs[i + 1].first) / 2.0;
        LegCut leg;
        leg.image = blank(px);
        cairo_t* cr = cairo_create(leg.image);
        cairo_rectangle(cr, x0, top, x1 - x0, px - top);
        cairo_clip(cr);
        cairo_set_source_surface(cr, body, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(leg.image);
        int foot = scanTop;
        for (int y = px - 1; y >= scanTop && foot == scanTop; --y)
            for (int x = runs[i].first; x <= runs[i].second; ++x)
                if (alpha(x, y) > 128) {
                    foot = y;
                    break;
                }
        leg.centre = (runs[i].first + runs[i].second) / 2.0 / px;
        leg.foot = (foot + 1.0) / px;
        legs.push_back(leg);
    }
    if (!legs.empty()) {
        cairo_t* out = cairo_create(body);
        cairo_set_operator(out, CAIRO_OPERATOR_DEST_OUT);
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, hip * px, 0, (hip + 0.03) * px);
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
        cairo_set_source(out, fade);
        cairo_rectangle(out, 0, hip * px, px, px);
        cairo_fill(out);
        cairo_pattern_destroy(fade);
        cairo_destroy(out);
        cairo_surface_flush(body);
    }
    return legs;
}

/// The mean colour of the opaque pixels inside a circle (unit coordinates), unpremultiplied.
std::array<double, 3> meanColour(cairo_surface_t* src, const UnitCircle& c, int px) {
    cairo_surface_flush(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    const int stride = cairo_image_surface_get_stride(src);
    double sum[3] = {0, 0, 0}, n = 0;
    for (int y = std::max(0, int((c.cy - c.r) * px)); y < std::min(px, int((c.cy + c.r) * px)); ++y)
        for (int x = std::max(0, int((c.cx - c.r) * px)); x < std::min(px, int((c.cx + c.r) * px)); ++x) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const double a = (p >> 24) & 0xff;
            if (a < 250 || std::hypot(x - c.cx * px, y - c.cy * px) > c.r * px) continue;
            sum[0] += (p >> 16) & 0xff;
            sum[1] += (p >> 8) & 0xff;
            sum[2] += p & 0xff;
            ++n;
        }
    if (n == 0) return {0.5, 0.4, 0.3};
    return {sum[0] / n / 255, sum[1] / n / 255, sum[2] / n / 255};
}

/// An arm of the body's colour hanging from the shoulder, a round hand at its end, so that it shows
/// cleanly wherever it swings (the artwork's own arm stays, as the far one).
cairo_surface_t* drawArm(double shoulderU, double shoulderV, double handU, double handV, double width,
                         const std::array<double, 3>& colour, int px) {
    cairo_surface_t* s = blank(px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, px, px);
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, shoulderU, shoulderV);
    cairo_line_to(cr, handU, handV);
    cairo_stroke(cr);
    cairo_arc(cr, handU, handV, width * 0.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

/// A pink tongue rolled up behind the mouth; it shoots out to the left.
cairo_surface_t* drawTongue(double mouthX, double mouthY, int px) {
    cairo_surface_t* s = blank(px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, px, px);
    cairo_set_source_rgb(cr, 0.93, 0.42, 0.55);
    cairo_set_line_width(cr, 0.018);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, mouthX + 0.02, mouthY);
    cairo_line_to(cr, mouthX + 0.3, mouthY);
    cairo_stroke(cr);
    cairo_arc(cr, mouthX + 0.03, mouthY, 0.025, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

/// The same picture in translucent black: a part of the drop shadow.
cairo_surface_t* silhouette(cairo_surface_t* image) {
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_mask_surface(cr, image, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// --- building a rig -----------------------------------------------------------------------------

/// Bones placed by world position (skeleton space, y up) and parts cropped from square artwork whose
/// unit square spans [left, left + size] x [bottom, bottom + size].
class RigBuilder {
public:
    RigBuilder(Rig& rig, double left, double bottom, double size)
        : m_rig(rig), m_left(left), m_bottom(bottom), m_size(size) {}

    double X(double u) const { return m_left + u * m_size; }
    double Y(double v) const { return m_bottom + m_size - v * m_size; }

    void bone(const std::string& name, const std::string& parent, double wx, double wy, double length) {
        const auto p = parent.empty() ? std::pair{0.0, 0.0} : m_world[parent];
        m_rig.bones.push_back({name, parent, wx - p.first, wy - p.second, length, 0});
        m_world[name] = {wx, wy};
    }

    /// Adds a part cropped from a square surface (which it then destroys) on a bone.
    void part(const std::string& name, const std::string& boneName, cairo_surface_t* art) {
        const auto w = m_world[boneName];
        m_rig.parts.push_back(cropPart(name, boneName, art, w.first, w.second, m_left, m_bottom));
        cairo_surface_destroy(art);
    }

private:
    Rig& m_rig;
    double m_left, m_bottom, m_size;
    std::map<std::string, std::pair<double, double>> m_world;
};

/// A point on a circle's rim (at `k` of its radius) facing a target, in unit coordinates.
std::pair<double, double> rimToward(const UnitCircle& c, double tx, double ty, double k) {
    const double d = std::max(1e-6, std::hypot(tx - c.cx, ty - c.cy));
    return {c.cx + (tx - c.cx) / d * c.r * k, c.cy + (ty - c.cy) / d * c.r * k};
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
    Rig rig;
    rig.skins = {"default", "Default"};
    rig.roles.size = S;
    RigBuilder b(rig, dx - S / 2, dy, S);
    // Unit-square reference points: the body's middle (where limbs face) and the head's centre.
    const double bodyU = 0.5, bodyV = 1 - 0.4;
    const auto headPivot = rimToward(a.head, bodyU, bodyV, 0.6);

    // Cut in an order where each part takes what is left: extras and tail from the body, ears from
    // head and body, legs last (below the hip line).
    const std::string mid = std::to_string(number);
    struct Pending {
        std::string name, bone;
        cairo_surface_t* image;
    };
    std::vector<Pending> behind, front, onHead, arms;
    b.bone("root", "", 0, 0, 0);
    b.bone("body", "root", dx, dy, 0.5 * S);
    std::vector<LegCut> legs;
    cairo_surface_t* tailImage = a.tail.r > 0 ? cutDisc({body}, a.tail, px) : nullptr;
    cairo_surface_t* neckImage = nullptr;
    cairo_surface_t* trunkImage = nullptr;
    std::vector<std::pair<UnitCircle, cairo_surface_t*>> armCuts;
    if (a.extra == Extra::Neck) {
        // The neck carries everything of the body above its middle too (the rim left round the head),
        // so nothing stays behind when it bows.
        neckImage = cutDisc({body}, a.extraRegion, px);
        cairo_t* cr = cairo_create(neckImage);
        cairo_rectangle(cr, 0, 0, px, a.extraRegion.cy * px);
        cairo_clip(cr);
        cairo_set_source_surface(cr, body, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_t* out = cairo_create(body);
        cairo_set_operator(out, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(out, 0, 0, px, a.extraRegion.cy * px);
        cairo_fill(out);
        cairo_destroy(out);
        cairo_surface_flush(neckImage);
        cairo_surface_flush(body);
    }
    if (a.extra == Extra::Trunk) trunkImage = cutDisc({body, head}, a.extraRegion, px);
    if (a.extra == Extra::Arms) {
        // From the shoulder (the top of the region) down through it to the hand.
        const auto arm = [&](const UnitCircle& c) {
            return drawArm(c.cx, c.cy - 0.8 * c.r, c.cx - 0.1 * c.r, c.cy + 0.9 * c.r, 0.5 * c.r,
                           meanColour(body, c, px), px);
        };
        armCuts.push_back({a.extraRegion, arm(a.extraRegion)});
        if (a.pairedArms) {
            const UnitCircle mirror{1 - a.extraRegion.cx, a.extraRegion.cy, a.extraRegion.r};
            armCuts.push_back({mirror, arm(mirror)});
        }
    }
    std::vector<cairo_surface_t*> earImages;
    for (const auto& ear : a.ears)
        earImages.push_back(cutDisc({head, body}, ear, px));
    legs = cutLegs(body, a.hip, px);

    // Bones, parents first.
    for (size_t i = 0; i < legs.size(); ++i) {
        const std::string name = "leg_" + std::to_string(i + 1);
        b.bone(name, "body", b.X(legs[i].centre), b.Y(a.hip), (legs[i].foot - a.hip) * S);
        rig.roles.legs.push_back(name);
        rig.roles.legLength.push_back((legs[i].foot - a.hip) * S);
    }
    if (tailImage) {
        const auto p = rimToward(a.tail, bodyU, bodyV, 0.7);
        b.bone("tail", "body", b.X(p.first), b.Y(p.second), a.tail.r * S);
        rig.roles.tail = "tail";
    }
    std::string headParent = "body";
    if (neckImage) {
        const auto p = rimToward(a.extraRegion, bodyU, bodyV, 0.8);
        b.bone("neck", "body", b.X(p.first), b.Y(p.second), a.extraRegion.r * 2 * S);
        rig.roles.neck = headParent = "neck";
    }
    b.bone("head", headParent, b.X(headPivot.first), b.Y(headPivot.second), a.head.r * S);
    for (size_t i = 0; i < a.ears.size(); ++i) {
        const auto p = rimToward(a.ears[i], a.head.cx, a.head.cy, 0.7);
        const std::string name = "ear_" + std::to_string(i + 1);
        b.bone(name, "head", b.X(p.first), b.Y(p.second), a.ears[i].r * S);
        rig.roles.ears.push_back(name);
    }
    if (trunkImage) {
        const auto p = rimToward(a.extraRegion, a.head.cx, a.head.cy, 0.8);
        b.bone("trunk", "head", b.X(p.first), b.Y(p.second), a.extraRegion.r * 2 * S);
        rig.roles.trunk = "trunk";
    }
    const double mouthU = a.head.cx - 0.9 * a.head.r, mouthV = a.head.cy + 0.35 * a.head.r;
    if (a.extra == Extra::Tongue) {
        b.bone("tongue", "head", b.X(mouthU), b.Y(mouthV), 0.3 * S);
        rig.roles.tongue = "tongue";
    }
    for (size_t i = 0; i < armCuts.size(); ++i) {
        const UnitCircle& c = armCuts[i].first;
        const std::string name = "arm_" + std::to_string(i + 1);
        b.bone(name, "body", b.X(c.cx), b.Y(c.cy - 0.8 * c.r), 2 * c.r * S);
        rig.roles.arms.push_back(name);
    }

    // Parts in drawing order: tongue and legs behind everything, then tail, body, neck, ears, trunk,
    // head and arms in front.
    if (a.extra == Extra::Tongue) b.part("tongue", "tongue", drawTongue(mouthU, mouthV, px));
    for (size_t i = legs.size(); i-- > 0;)
        if (i % 2) b.part(rig.roles.legs[i], rig.roles.legs[i], legs[i].image);
    for (size_t i = legs.size(); i-- > 0;)
        if (i % 2 == 0) b.part(rig.roles.legs[i], rig.roles.legs[i], legs[i].image);
    if (tailImage) b.part("tail", "tail", tailImage);
    b.part("body", "body", body);
    if (neckImage) b.part("neck", "neck", neckImage);
    for (size_t i = 0; i < earImages.size(); ++i)
        b.part(rig.roles.ears[i], rig.roles.ears[i], earImages[i]);
    if (trunkImage) b.part("trunk", "trunk", trunkImage);
    b.part("head", "head", head);
    for (size_t i = 0; i < armCuts.size(); ++i)
        b.part(rig.roles.arms[i], rig.roles.arms[i], armCuts[i].second);

    std::string failure = writeRig(m_pack, "Animal_" + mid, rig, a.animations);
    if (!failure.empty()) return failure;

    // The shadow: the same bones and animations, every part in translucent black, over a soft
    // patch on the ground that stays where the feet stand.
    Rig shadow;
    shadow.skins = rig.skins;
    shadow.roles = rig.roles;
    shadow.bones = rig.bones;
    const int sw = std::max(8, static_cast<int>(0.8 * S)), sh = std::max(4, static_cast<int>(0.14 * S));
    Canvas ellipse(sw, sh);
    cairo_pattern_t* g = cairo_pattern_create_radial(sw / 2.0, sh / 2.0, 0, sw / 2.0, sh / 2.0, sw / 2.0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.4);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_save(ellipse.cr());
    cairo_scale(ellipse.cr(), 1, static_cast<double>(sh) / sw);
    cairo_set_source(ellipse.cr(), g);
    cairo_arc(ellipse.cr(), sw / 2.0, sw / 2.0, sw / 2.0, 0, 2 * M_PI);
    cairo_fill(ellipse.cr());
    cairo_restore(ellipse.cr());
    cairo_pattern_destroy(g);
    cairo_surface_flush(ellipse.surface());
    Part ground;
    ground.name = "ground";
    ground.bone = "root";
    ground.image = cairo_surface_reference(ellipse.surface());
    ground.x = dx;
    ground.y = dy + 0.01 * S;
    shadow.parts.push_back(ground);
    for (const auto& p : rig.parts) {
        Part s = p;
        s.image = silhouette(p.image);
        shadow.parts.push_back(s);
    }
    return writeRig(m_pack, "Animal_" + mid + "_Shadow", shadow, a.animations);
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
    // A child peeking out from behind the title: face emoji on a shirt, arms raised with waving hands,
    // short legs in trousers and shoes.
    const double S = 260;
    Rig rig;
    rig.skins = {"default"};
    rig.roles.size = S;
    rig.roles.child = true;
    rig.bones = {{"root", "", 0, 0, 0, 0},
                 {"body", "root", 0, 0, 0.5 * S, 0},
                 {"leg_left", "body", -0.1 * S, 0.03 * S, 0.22 * S, 0},
                 {"leg_right", "body", 0.1 * S, 0.03 * S, 0.22 * S, 0},
                 {"arm_left", "body", -0.25 * S, 0.36 * S, 0.16 * S, 0},
                 {"arm_right", "body", 0.25 * S, 0.36 * S, 0.16 * S, 0},
                 {"hand_left", "arm_left", -0.11 * S, 0.08 * S, 0.15 * S, 0},
                 {"hand_right", "arm_right", 0.11 * S, 0.08 * S, 0.15 * S, 0},
                 {"head", "body", 0, 0.42 * S, 0.5 * S, 0}};
    const unsigned shirtColour = girl ? 0xe9559a : 0x3b82d6, shirtEdge = girl ? 0xb83370 : 0x245ea0;
    const int shirtW = static_cast<int>(0.62 * S), shirtH = static_cast<int>(0.5 * S);
    Canvas shirt(shirtW, shirtH);
    shirt.fillRoundedRect(0, 0, shirtW, shirtH * 1.3, 0.3 * shirtW, rgb(shirtColour), rgb(shirtEdge), 4);
    shirt.fillCircle(shirtW / 2.0, 0, 0.16 * shirtW, rgb(0xffd08a));
    cairo_surface_flush(shirt.surface());
    const int legW = static_cast<int>(0.12 * S), legH = static_cast<int>(0.26 * S);
    Canvas leg(legW + 8, legH);
    leg.fillRoundedRect(4, 0, legW, legH - 12, 8, rgb(girl ? 0x7a4fb5 : 0x2f3e66), rgb(0x000000, 0.2), 2);
    leg.fillEllipse(legW / 2.0 + 4, legH - 9, legW / 2.0 + 3, 8, rgb(0x5a3420));
    cairo_surface_flush(leg.surface());
    // Sleeves run from the shoulder up and out to the hand: drawn on the diagonal of their picture,
    // the left one from its lower right corner, the right one mirrored.
    const int sleeveW = static_cast<int>(0.17 * S), sleeveH = static_cast<int>(0.14 * S);
    const double thick = 0.08 * S, inset = thick / 2 + 2;
    auto sleeveFor = [&](bool left) {
        auto c = std::make_unique<Canvas>(sleeveW, sleeveH);
        cairo_t* cr = c->cr();
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const double x0 = left ? sleeveW - inset : inset, x1 = left ? inset : sleeveW - inset;
        for (int pass = 0; pass < 2; ++pass) {
            c->setColour(rgb(pass ? shirtColour : shirtEdge));
            cairo_set_line_width(cr, pass ? thick - 5 : thick);
            cairo_move_to(cr, x0, sleeveH - inset);
            cairo_line_to(cr, x1, inset);
            cairo_stroke(cr);
        }
        cairo_surface_flush(c->surface());
        return c;
    };
    const auto leftSleeve = sleeveFor(true), rightSleeve = sleeveFor(false);
    auto own = [](const Canvas& c) { return cairo_surface_reference(c.surface()); };
    const int headPx = static_cast<int>(0.6 * S);
    cairo_surface_t* face = m_emoji.render(girl ? "1f467" : "1f466", headPx);
    cairo_surface_t* hand = m_emoji.render("270b", static_cast<int>(0.22 * S));
    if (!face || !hand) {
        if (face) cairo_surface_destroy(face);
        if (hand) cairo_surface_destroy(hand);
        return std::string("artwork missing for the ") + (girl ? "girl" : "boy");
    }
    const double sx = 0.055 * S, sy = 0.04 * S;
    rig.parts = {{"leg_left", "leg_left", own(leg), 0, -0.1 * S},
                 {"leg_right", "leg_right", own(leg), 0, -0.1 * S},
                 {"body", "body", own(shirt), 0, 0.25 * S},
                 {"arm_left", "arm_left", own(*leftSleeve), -sx, sy},
                 {"arm_right", "arm_right", own(*rightSleeve), sx, sy},
                 {"hand_left", "hand_left", hand, 0, 0.04 * S},
                 {"hand_right", "hand_right", cairo_surface_reference(hand), 0, 0.04 * S},
                 {"head", "head", face, 0, 0.27 * S}};
    return writeRig(m_pack, girl ? "girl" : "boy", rig, childAnimations(girl));
}

} // namespace assetgen
