// SkeletonWriter: parts are shelf-packed into one power-of-two page; region pixels are skeleton units
// one to one. Bones are written with every field present; an eased key carries "curve": c1 with "c2",
// "c3", "c4" (a cubic bezier), a key without "curve" is linear.
#include "SkeletonWriter.h"

#include "Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen {

using nlohmann::ordered_json;

namespace {

// Rounds to three decimals, so 0.12345 is written as 0.123 and the JSON stays short and free of
// floating-point tails.
double r3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

/// Shelf-packs the parts into one page; returns the page and fills each region's place.
struct Region {
    int x, y, w, h;
};

// Regions come back in the order of parts, and write() pairs the two lists by index. The caller
// owns the returned surface and must destroy it.
cairo_surface_t* packPage(const std::vector<Part>& parts, std::vector<Region>& regions, int& pageW,
                          int& pageH) {
    // Clear pixels between parts keep linear filtering from blending the edge of one part into the
    // next.
    const int pad = 2;
    int maxW = 0;
    for (const auto& p : parts)
        maxW = std::max(maxW, cairo_image_surface_get_width(p.image));
    pageW = 64;
    // Starts with the smallest power of two, from 64 up, that holds the widest part with its
    // margins: 100 pixels need 104, so 128. Because of this a part always fits on a fresh shelf.
    while (pageW < maxW + 2 * pad)
        pageW *= 2;
    for (;;) {
        regions.clear();
        int x = pad, y = pad, shelf = 0;
        for (const auto& p : parts) {
            const int w = cairo_image_surface_get_width(p.image), h = cairo_image_surface_get_height(p.image);
            // A part that would cross the right margin opens a new shelf below the tallest part of
            // the current one. Parts are not sorted, so their order affects how tightly they pack.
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
        // A page more than twice as high as wide is packed again at double width. If 64 wide needs
        // 200 rows, the height becomes 256, over the limit of 128, so the next try is 128 wide.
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

// A null b writes a single value per key, as rotation needs; otherwise both axes are written.
ordered_json keyList(const std::vector<Key>& keys, const char* a, const char* b) {
    ordered_json list = ordered_json::array();
    for (size_t i = 0; i < keys.size(); ++i) {
        ordered_json k;
        k["time"] = r3(keys[i].t);
        k[a] = r3(keys[i].a);
        if (b) k[b] = r3(keys[i].b);
        // The curve describes the way to the next key, so the last key has none. These four values
        // ease in and out symmetrically, and curveShare in the preview reads them back.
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

} // namespace

std::string SkeletonWriter::write(PackWriter& pack, const std::string& baseName, const Rig& rig,
                                  const std::vector<std::string>& animations) {
    std::vector<Region> regions;
    int pageW = 0, pageH = 0;
    cairo_surface_t* page = packPage(rig.parts, regions, pageW, pageH);
    const std::string pagePng = pngBytes(page);
    cairo_surface_destroy(page);

    // The leading blank line and the page's file name open a page in the libGDX text format; the
    // region blocks follow its settings.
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
    // Setup positions can be found by adding offsets alone because the bones are written below
    // with rotation 0 and scale 1. A parent has to precede its children in rig.bones, or its
    // offset would count as 0, 0.
    for (const auto& b : rig.bones) {
        const auto p = b.parent.empty() ? std::pair{0.0, 0.0} : world[b.parent];
        world[b.name] = {p.first + b.x, p.second + b.y};
    }
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        const auto base = world[rig.parts[i].bone];
        const double cx = base.first + rig.parts[i].x, cy = base.second + rig.parts[i].y;
        // A part is centred on its bone plus its own offset, so it reaches half its size to either
        // side: centre 10 and width 20 cover 0 to 20.
        minX = std::min(minX, cx - regions[i].w / 2.0);
        maxX = std::max(maxX, cx + regions[i].w / 2.0);
        minY = std::min(minY, cy - regions[i].h / 2.0);
        maxY = std::max(maxY, cy + regions[i].h / 2.0);
    }
    doc["skeleton"] = {
        {"hash", baseName},         {"spine", "3.8.99"},         {"x", r3(minX)},  {"y", r3(minY)},
        {"width", r3(maxX - minX)}, {"height", r3(maxY - minY)}, {"images", "./"}, {"audio", ""}};
    ordered_json bones = ordered_json::array();
    // The rig's order is kept, since readers such as SkeletonPreview::pose resolve a parent from
    // the bones already read.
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
    // The order of the parts becomes the drawing order, back to front. One name serves as slot,
    // attachment and atlas region, so part names must be unique; a repeated one would overwrite
    // the earlier attachment.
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
    // The 3.8 format keeps skins as a list. Every skin carries the same attachments, so they
    // differ in name alone.
    for (const auto& s : rig.skins)
        skins.push_back({{"name", s}, {"attachments", attachments}});
    doc["skins"] = skins;
    ordered_json anims = ordered_json::object();
    for (const auto& name : animations) {
        const Animation an = motionFor(name, rig.roles);
        ordered_json boneTimelines = ordered_json::object();
        // Walking the rig's bones gives the timelines a fixed order and drops motion for a bone
        // this rig does not have.
        for (const auto& b : rig.bones) {
            auto it = an.find(b.name);
            if (it == an.end()) continue;
            ordered_json tl = ordered_json::object();
            // Empty timelines are left out, so a bone keeps its setup value for that property.
            if (!it->second.rotate.empty()) tl["rotate"] = keyList(it->second.rotate, "angle", nullptr);
            if (!it->second.translate.empty()) tl["translate"] = keyList(it->second.translate, "x", "y");
            if (!it->second.scale.empty()) tl["scale"] = keyList(it->second.scale, "x", "y");
            boneTimelines[b.name] = tl;
        }
        anims[name] = {{"bones", boneTimelines}};
    }
    doc["animations"] = anims;

    bool ok = pack.write(baseName + ".json", doc.dump(1) + "\n");
    // The write stands before "&& ok" so that it runs even after an earlier one failed; the result
    // still reports the failure.
    ok = pack.write(baseName + ".atlas", atlas) && ok;
    ok = pack.write(baseName + ".png", pagePng) && ok;
    return ok ? std::string() : "cannot write skeleton " + baseName;
}

} // namespace assetgen
