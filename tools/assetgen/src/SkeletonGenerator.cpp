// SkeletonGenerator: the artwork of an animal is one picture cut into the parts its rig moves (RigCutter:
// every pixel in exactly one part, each part with a joint cap), each part hung on its own bone at its
// joint; the motions come from RigMotion and SkeletonWriter writes the files. A shadow is the same rig in
// translucent black over a ground patch, so it follows the pose.
#include "SkeletonGenerator.h"

#include "AnimalArtist.h"
#include "AnimalTable.h"
#include "Canvas.h"
#include "Rig.h"
#include "RigCutter.h"
#include "RigMotion.h"
#include "SkeletonWriter.h"
#include "TurnRoom.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace assetgen {

namespace {

/// Crops a square artwork surface (skeleton units = pixels) to its content, placed relative to its bone.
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

/// The tip of a pink tongue just out of the mouth, its root at mouthX (unit square); the tongue's bone
/// stretches it to the left when it shoots out.
cairo_surface_t* drawTongue(double mouthX, double mouthY, int px) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, px, px);
    cairo_set_source_rgb(cr, 0.93, 0.42, 0.55);
    cairo_set_line_width(cr, 0.018);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, mouthX - 0.009, mouthY);
    cairo_line_to(cr, mouthX - 0.04, mouthY);
    cairo_stroke(cr);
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

    /// Adds a part cropped from a square surface (which it then destroys) on a bone; an empty picture
    /// adds nothing.
    void part(const std::string& name, const std::string& boneName, cairo_surface_t* art) {
        if (opaqueBox(art).w == 0) {
            cairo_surface_destroy(art);
            return;
        }
        const auto w = m_world[boneName];
        m_rig.parts.push_back(cropPart(name, boneName, art, w.first, w.second, m_left, m_bottom));
        cairo_surface_destroy(art);
    }

private:
    Rig& m_rig;
    double m_left, m_bottom, m_size;
    std::map<std::string, std::pair<double, double>> m_world;
};

/// Where the pixels of a drawn child part lie over its parent's in the setup pose, they become the
/// part's joint cap (drawn just before it, so nothing changes on screen): the title's children are
/// drawn part by part, with their ends overlapping on purpose.
void splitCaps(Rig& rig) {
    std::map<std::string, std::pair<double, double>> world;
    std::map<std::string, std::string> parentOf;
    for (const auto& b : rig.bones) {
        const auto p = b.parent.empty() ? std::pair{0.0, 0.0} : world[b.parent];
        world[b.name] = {p.first + b.x, p.second + b.y};
        parentOf[b.name] = b.parent;
    }
    std::vector<Part> out;
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        Part& child = rig.parts[i];
        const Part* parent = nullptr;
        for (std::string b = parentOf[child.bone]; !b.empty() && !parent; b = parentOf[b])
            for (const auto& p : rig.parts)
                if (p.bone == b) parent = &p;
        if (!parent) {
            out.push_back(child);
            continue;
        }
        const int w = cairo_image_surface_get_width(child.image),
                  h = cairo_image_surface_get_height(child.image);
        const int pw = cairo_image_surface_get_width(parent->image),
                  ph = cairo_image_surface_get_height(parent->image);
        const double left = world[child.bone].first + child.x - w / 2.0,
                     top = world[child.bone].second + child.y + h / 2.0;
        const double pleft = world[parent->bone].first + parent->x - pw / 2.0,
                     ptop = world[parent->bone].second + parent->y + ph / 2.0;
        // The child's picture is shared with its twin (both hands): split a copy.
        cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_t* cap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_flush(child.image);
        cairo_surface_flush(parent->image);
        cairo_surface_flush(own);
        cairo_surface_flush(cap);
        const auto* src = cairo_image_surface_get_data(child.image);
        const auto* par = cairo_image_surface_get_data(parent->image);
        auto* dOwn = cairo_image_surface_get_data(own);
        auto* dCap = cairo_image_surface_get_data(cap);
        const int st = cairo_image_surface_get_stride(child.image),
                  pst = cairo_image_surface_get_stride(parent->image);
        bool any = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = *reinterpret_cast<const uint32_t*>(src + y * st + x * 4);
                if (!c) continue;
                const int px = static_cast<int>(std::floor(left + x + 0.5 - pleft)),
                          py = static_cast<int>(std::floor(ptop - (top - y - 0.5)));
                const bool over = px >= 0 && py >= 0 && px < pw && py < ph &&
                                  (*reinterpret_cast<const uint32_t*>(par + py * pst + px * 4) >> 24) > 0;
                *reinterpret_cast<uint32_t*>((over ? dCap : dOwn) + y * st + x * 4) = c;
                any = any || over;
            }
        cairo_surface_mark_dirty(own);
        cairo_surface_mark_dirty(cap);
        if (any) {
            Part c = child;
            c.name += kCapSuffix;
            c.image = cap;
            out.push_back(c);
        } else {
            cairo_surface_destroy(cap);
        }
        cairo_surface_destroy(child.image);
        child.image = own;
        out.push_back(child);
    }
    rig.parts = out;
}

/// One part of an animal as cut: its bone, its parent bone and where it is drawn.
struct Piece {
    std::string name, parent;
    RigCutter::Cut cut;
    double z = 0; // drawing order; a cap is drawn just under its parent
};

} // namespace

std::string SkeletonGenerator::animal(int number) {
    const AnimalInfo& a = AnimalTable::byNumber(number);
    const double S = AnimalTable::skeletonSize(a);
    const int px = static_cast<int>(std::lround(S));
    const double P = px;
    double dx = 0, dy = 0;
    AnimalTable::footOffset(a, dx, dy);
    AnimalArtist artist(m_emoji);
    cairo_surface_t* art = artist.whole(a, px);
    if (!art) return "artwork missing for animal " + std::to_string(number);
    RigCutter cutter(art);
    Rig rig;
    rig.skins = {"default", "Default"};
    rig.roles.size = S;
    RigBuilder b(rig, dx - S / 2, dy, S);

    // Cut from the outside in, each part from whatever holds it: the head off the body, ears and trunk
    // off the head, then neck, tail and arms off the body, the legs last (below the hip line). Where a
    // part has no narrow place to turn on, it is a disc turning about its middle.
    std::vector<Piece> pieces;
    std::map<int, std::string> boneOf{{RigCutter::kBody, "body"}};
    auto cut = [&](const std::string& name, const UnitCircle& c, double z, bool rim, double reach,
                   double discR = 0) {
        const double cx = c.cx * P, cy = c.cy * P, r = c.r * P;
        RigCutter::Cut k;
        bool ok = discR <= 0 && cutter.cutLimb(cx, cy, 0.9 * r, reach * r, 2 * r, k);
        if (!ok) ok = cutter.cutDisc(cx, cy, discR > 0 ? discR * P : rim ? r : 0.9 * r, k, 12, discR > 0);
        if (!ok) return false;
        boneOf[k.part] = name;
        pieces.push_back({name, boneOf.count(k.parent) ? boneOf[k.parent] : "body", k, z});
        return true;
    };
    // The trunk first: cut after the head, most of it would go with the head.
    if (a.extra == Extra::Trunk && cut("trunk", a.extraRegion, 13.5, false, 1.05)) rig.roles.trunk = "trunk";
    // The ring walk would cut a head as a square (its rings are squares), whose corners show as it
    // turns: a head is a disc round the face instead, wide enough to take the ears' roots (and what
    // hangs on the disc alone, a snout beyond it), turning about its middle.
    const UnitCircle& headRegion = a.headCut.r > 0 ? a.headCut : a.head;
    double headDisc = 1.05 * headRegion.r;
    for (const auto& e : a.ears)
        headDisc = std::max(headDisc, std::hypot(e.cx - headRegion.cx, e.cy - headRegion.cy) + 0.5 * e.r);
    headDisc = std::min(headDisc, 1.6 * headRegion.r);
    const bool hasHead = cut("head", headRegion, 13, true, 1.6, headDisc);
    for (auto& p : pieces)
        if (p.name == "trunk" && hasHead) {
            // It hangs on the head, its cap on the head's pixels, and shows over the face.
            p.parent = "head";
            p.cut.parent = pieces.back().cut.part;
        }
    for (size_t i = 0; i < a.ears.size(); ++i) {
        const std::string name = "ear_" + std::to_string(i + 1);
        if (cut(name, a.ears[i], 12.5, false, 1.6)) rig.roles.ears.push_back(name);
    }
    if (a.extra == Extra::Neck && cut("neck", a.extraRegion, 11, false, 2.5)) {
        rig.roles.neck = "neck";
        // The head hangs on the neck now, its cap on the neck's pixels.
        for (auto& p : pieces)
            if (p.name == "head") {
                p.parent = "neck";
                p.cut.parent = pieces.back().cut.part;
            }
    }
    if (a.tail.r > 0 && cut("tail", a.tail, 3, false, 3)) {
        rig.roles.tail = "tail";
    }
    if (a.extra == Extra::Arms) {
        std::vector<UnitCircle> arms{a.extraRegion};
        if (a.pairedArms) arms.push_back({1 - a.extraRegion.cx, a.extraRegion.cy, a.extraRegion.r});
        for (size_t i = 0; i < arms.size(); ++i) {
            const std::string name = "arm_" + std::to_string(i + 1);
            if (cut(name, arms[i], i ? 14 : 14.5, false, 2)) rig.roles.arms.push_back(name);
        }
    }
    const std::vector<RigCutter::Cut> legs = cutter.cutLegs(a.hip * P);
    for (size_t i = 0; i < legs.size(); ++i)
        boneOf[legs[i].part] = "leg_" + std::to_string(i + 1);
    for (size_t i = 0; i < legs.size(); ++i) {
        const std::string name = "leg_" + std::to_string(i + 1);
        // Far legs (every second one) behind the near ones, all behind the body.
        pieces.push_back({name, boneOf.count(legs[i].parent) ? boneOf[legs[i].parent] : "body", legs[i],
                          i % 2 ? 1.0 : 2.0});
        rig.roles.legs.push_back(name);
        rig.roles.legLength.push_back((legs[i].footY - legs[i].jointY) / P * S);
    }

    // How far each limb may turn: where its widest turn would close a pocket of background or open its
    // joint, it turns less (tails and ears may swing the other way instead).
    const long roomy = static_cast<long>(0.0004 * P * P);
    // A head turns the whole face: it is held back only by a pocket the verifier would see, one of at
    // least 0.2 % of the silhouette.
    long solid = 0;
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x)
            solid += cutter.partAt(x, y) >= 0 && cutter.opaque(x, y);
    const long roomyHead = std::max(roomy, static_cast<long>(0.002 * static_cast<double>(solid)));
    std::set<int> legParts;
    for (const auto& leg : legs)
        legParts.insert(leg.part);
    long legPixels = 0;
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x)
            legPixels += legParts.count(cutter.partAt(x, y)) && cutter.opaque(x, y);
    rig.roles.legShare = solid > 0 ? static_cast<double>(legPixels) / static_cast<double>(solid) : 0;
    for (const auto& p : pieces) {
        if (p.name == "neck") continue;
        const bool flips = p.name == "tail" || p.name.rfind("ear_", 0) == 0;
        // Heads nod and look aside by a few degrees.
        const double widest = p.name == "head"                                    ? 6
                              : p.name == "trunk" || p.name.rfind("arm_", 0) == 0 ? 90
                                                                                  : 28;
        // The parts hung on it turn with it (a head carries its ears and trunk).
        std::vector<int> carried;
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& q : pieces)
                if (std::find(carried.begin(), carried.end(), q.cut.part) == carried.end() &&
                    (q.cut.parent == p.cut.part ||
                     std::find(carried.begin(), carried.end(), q.cut.parent) != carried.end())) {
                    carried.push_back(q.cut.part);
                    grew = true;
                }
        }
        const TurnRoom turn(cutter, p.cut, carried);
        const long rest = turn.enclosed(0);
        const long room = p.name == "head" ? roomyHead : roomy;
        double scale = 1, oneSided = 0;
        const bool leg = p.name.rfind("leg_", 0) == 0, sided = leg || p.name == "head";
        for (double k : {1.0, 0.6, 0.35, 0.15, 0.0}) {
            if (k == 0 && !leg) break;
            scale = k;
            // Every angle on the way (a pocket can close at a small turn and open again at a wide one),
            // with some room to spare: the rest of the body moves too. One angle without room settles
            // the side.
            auto tight = [&](double sign) {
                for (double share : {0.35, 0.7, 1.0, 1.4})
                    if (turn.enclosed(sign * share * widest * k) - rest > room) return true;
                return false;
            };
            // The trunk only ever lifts forwards (a negative turn).
            const bool plus = p.name != "trunk" && tight(1);
            if (plus && !flips && !sided) continue;
            const bool minus = tight(-1);
            if (!plus && !minus) break;
            // A tail or an ear swings to the side that has room.
            if (flips && plus != minus) {
                if (plus) scale = -k;
                break;
            }
            // A leg with room on one side only (its foot against its neighbour's) steps to that side, and a
            // head that would close a pocket nodding down (a trunk against a leg) lifts.
            if (sided && plus != minus && oneSided == 0) oneSided = plus ? -k : k;
        }
        if (sided && scale <= 0.15 && std::abs(oneSided) > scale) {
            scale = std::abs(oneSided);
            rig.roles.turnSide[p.name] = oneSided > 0 ? 1 : -1;
        }
        if (p.name == "tail") {
            rig.roles.tailAway = 1; // the scale carries the side
            if (scale != 1) rig.roles.turnScale["tail"] = scale;
        } else if (scale != 1) {
            rig.roles.turnScale[p.name] = scale;
        }
    }

    // Bones, parents first (the trunk was cut before the head, the neck after it).
    b.bone("root", "", 0, 0, 0);
    b.bone("body", "root", dx, dy, 0.5 * S);
    std::vector<const Piece*> order;
    std::set<std::string> placed{"body"};
    while (order.size() < pieces.size()) {
        const size_t before = order.size();
        for (const auto& p : pieces)
            if (!placed.count(p.name) && placed.count(p.parent)) {
                order.push_back(&p);
                placed.insert(p.name);
            }
        if (order.size() == before) break; // a parent that was never cut: leave the rest out
    }
    for (const Piece* p : order) {
        const double len = p->name.rfind("leg_", 0) == 0 ? (p->cut.footY - p->cut.jointY) / P * S
                                                         : 2 * p->cut.capRadius / P * S;
        b.bone(p->name, p->parent, b.X(p->cut.jointX / P), b.Y(p->cut.jointY / P), len);
    }
    // The chameleon's tongue: a tip out of the mouth, joined to the lips.
    const double mouthV = a.head.cy + 0.35 * a.head.r;
    double mouthU = a.head.cx - 0.9 * a.head.r;
    if (a.extra == Extra::Tongue) {
        int headPart = -1;
        for (const auto& p : pieces)
            if (p.name == "head") headPart = p.cut.part;
        const int lip = headPart < 0 ? -1 : cutter.leftmost(headPart, static_cast<int>(mouthV * P));
        if (lip >= 0) mouthU = (lip + 1.5) / P;
        b.bone("tongue", "head", b.X(mouthU), b.Y(mouthV), 0.04 * S);
        rig.roles.tongue = "tongue";
    }

    // Parts in drawing order, each cap just under its parent.
    struct Layer {
        double z;
        std::string name, bone;
        cairo_surface_t* image;
    };
    std::vector<Layer> layers;
    if (a.extra == Extra::Tongue) layers.push_back({0, "tongue", "tongue", drawTongue(mouthU, mouthV, px)});
    layers.push_back({10, "body", "body", cutter.image(RigCutter::kBody)});
    std::map<std::string, double> zOf{{"body", 10}};
    for (const auto& p : pieces)
        zOf[p.name] = p.z;
    for (const auto& p : pieces) {
        if (!placed.count(p.name)) continue;
        layers.push_back({p.z, p.name, p.name, cutter.image(p.cut.part)});
        std::vector<int> inner;
        for (const auto& q : pieces)
            if (q.cut.parent == p.cut.part && q.cut.part > p.cut.part) inner.push_back(q.cut.part);
        layers.push_back({zOf[p.parent] - 0.1, p.name + kCapSuffix, p.name, cutter.capImage(p.cut, inner)});
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& l, const Layer& r) { return l.z < r.z; });
    for (const auto& l : layers)
        b.part(l.name, l.bone, l.image);
    cairo_surface_destroy(art);
    (void)hasHead;

    std::string failure =
        SkeletonWriter::write(m_pack, "Animal_" + std::to_string(number), rig, a.animations);
    if (!failure.empty()) return failure;

    // The shadow: the same bones and animations, every part but the caps in translucent black (a cap
    // over its parent would darken the joint), over a soft patch on the ground that stays where the
    // feet stand.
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
        if (p.name.ends_with(kCapSuffix)) continue;
        Part s = p;
        s.image = silhouette(p.image);
        shadow.parts.push_back(s);
    }
    return SkeletonWriter::write(m_pack, "Animal_" + std::to_string(number) + "_Shadow", shadow,
                                 a.animations);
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
    splitCaps(rig);
    return SkeletonWriter::write(m_pack, girl ? "girl" : "boy", rig, childAnimations(girl));
}

} // namespace assetgen
