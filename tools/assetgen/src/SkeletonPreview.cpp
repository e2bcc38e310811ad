// SkeletonPreview: bone world transforms are parent x translate x rotate x scale; timelines add to the
// setup rotation and translation and multiply the setup scale; between keys values run linearly, or
// along the key's bezier ("curve": c1, "c2", "c3", "c4"), or hold ("curve": "stepped").
#include "SkeletonPreview.h"

#include "PackWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

/// The eased share of the way from one key to the next at u (0..1) of the time between them.
double curveShare(const nlohmann::json& key, double u) {
    const auto c = key.find("curve");
    if (c == key.end()) return u;
    // A share of 0 keeps the earlier key's value for the whole span; a string other than "stepped"
    // counts as linear.
    if (c->is_string()) return *c == "stepped" ? 0 : u;
    if (!c->is_number()) return u;
    const double x1 = c->get<double>(), y1 = key.value("c2", 0.0), x2 = key.value("c3", 1.0),
                 y2 = key.value("c4", 1.0);
    // One axis of a cubic bezier whose ends are fixed at 0 and 1: a and b are the two control
    // values on that axis, and s is the curve parameter, not the time.
    auto bez = [](double a, double b, double s) {
        return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
    };
    // Time is the curve's x, so the s with x = u must be found before y can be read. Thirty
    // halvings narrow it to about 1e-9; this relies on x growing with s, as it does while x1 and
    // x2 lie in 0..1. For 0.25, 0, 0.75, 1 and u = 0.2266 the search ends near s = 0.25 and the
    // share is about 0.156, a slow start.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (bez(x1, x2, mid) < u ? lo : hi) = mid;
    }
    return bez(y1, y2, (lo + hi) / 2);
}

/// Linear value of a key list at time t for the named fields.
std::pair<double, double> sample(const nlohmann::json& keys, double t, const char* a, const char* b,
                                 double def) {
    // No keys means no change, so the caller passes the neutral value as def: 0 where the result
    // is added, 1 where it is multiplied.
    if (!keys.is_array() || keys.empty()) return {def, def};
    auto field = [&](const nlohmann::json& k, const char* name) {
        return b ? k.value(name, def) : k.value(name, def);
    };
    const nlohmann::json* prev = &keys.front();
    // Up to the first key its value holds; nothing is extrapolated backwards.
    if (t <= prev->value("time", 0.0)) return {field(*prev, a), b ? field(*prev, b) : 0};
    for (const auto& k : keys) {
        const double kt = k.value("time", 0.0);
        // The first key at or after t closes the span and prev opens it, so keys must be in
        // ascending time order.
        if (kt >= t) {
            const double pt = prev->value("time", 0.0);
            // The curve is stored on the key that opens the span, hence prev and not k. With keys
            // at 0.5 and 1.0 and t = 0.75 the time share is 0.5 before easing.
            const double u = curveShare(*prev, kt > pt ? (t - pt) / (kt - pt) : 1);
            const double va = field(*prev, a) + (field(k, a) - field(*prev, a)) * u;
            const double vb = b ? field(*prev, b) + (field(k, b) - field(*prev, b)) * u : 0;
            return {va, vb};
        }
        prev = &k;
    }
    // Past the last key its value holds; the animation does not loop here.
    return {field(*prev, a), b ? field(*prev, b) : 0};
}

} // namespace

// One pass over the bones in document order. A parent must come before its children, because a
// child reads the parent's finished matrix from world; a name not yet there would yield an
// all-zero matrix and collapse the child to a point.
std::map<std::string, cairo_matrix_t> SkeletonPreview::pose(const nlohmann::json& doc,
                                                            const nlohmann::json& anim, double t,
                                                            const cairo_matrix_t& root) {
    std::map<std::string, cairo_matrix_t> world;
    for (const auto& b : doc["bones"]) {
        const std::string name = b.value("name", "");
        double bx = b.value("x", 0.0), by = b.value("y", 0.0), rot = b.value("rotation", 0.0);
        double sx = b.value("scaleX", 1.0), sy = b.value("scaleY", 1.0);
        if (anim.contains(name)) {
            const auto& tl = anim[name];
            if (tl.contains("rotate")) rot += sample(tl["rotate"], t, "angle", nullptr, 0).first;
            if (tl.contains("translate")) {
                const auto d = sample(tl["translate"], t, "x", "y", 0);
                bx += d.first;
                by += d.second;
            }
            if (tl.contains("scale")) {
                const auto s = sample(tl["scale"], t, "x", "y", 1);
                sx *= s.first;
                sy *= s.second;
            }
        }
        cairo_matrix_t local;
        // Cairo applies the latest of these calls first to a point: scale, then rotate, then
        // translate. Another order would let the scale or rotation move the bone's own origin.
        cairo_matrix_init_translate(&local, bx, by);
        cairo_matrix_rotate(&local, rot * M_PI / 180);
        cairo_matrix_scale(&local, sx, sy);
        const std::string parent = b.value("parent", "");
        cairo_matrix_t m;
        // The local transform acts first and the parent's second. A bone without a parent hangs
        // from root, which is how the surface mapping reaches the whole skeleton.
        cairo_matrix_multiply(&m, &local, parent.empty() ? &root : &world[parent]);
        world[name] = m;
    }
    return world;
}

std::unique_ptr<SkeletonPreview::Loaded> SkeletonPreview::load(const std::filesystem::path& pack,
                                                               const std::string& base) {
    std::string jsonText, atlasText;
    if (!readFile(pack / (base + ".json"), jsonText) || !readFile(pack / (base + ".atlas"), atlasText))
        return nullptr;
    auto out = std::make_unique<Loaded>();
    // Exceptions are switched off, so bad JSON comes back as a discarded value and is tested below
    // instead of being caught.
    out->doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (out->doc.is_discarded() || !out->doc.is_object()) return nullptr;
    // Atlas: the first non-empty line is the page; region names are lines without a colon.
    std::string page, line, current;
    std::istringstream in(atlasText);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (page.empty()) {
            page = line;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            // Later "key: value" lines belong to this region until the next name. The page's own
            // lines come before the first name, while current is still empty, which is how its
            // size is told from a region's.
            current = line;
            continue;
        }
        const std::string key = line.substr(0, colon);
        int a = 0, b = 0;
        // The blank in the format and the skipping done by %d accept both "64,64" and "2, 2". A
        // value such as "false" leaves both numbers at 0.
        std::sscanf(line.c_str() + colon + 1, " %d, %d", &a, &b);
        if (key.find("xy") != std::string::npos)
            out->regions[current].x = a, out->regions[current].y = b;
        else if (key.find("size") != std::string::npos && !current.empty())
            out->regions[current].w = a, out->regions[current].h = b;
    }
    out->page = cairo_image_surface_create_from_png((pack / page).c_str());
    // Cairo reports a failed read through the surface's status, not a null pointer; the early
    // return releases that surface through the destructor of Loaded.
    if (cairo_surface_status(out->page) != CAIRO_STATUS_SUCCESS) return nullptr;
    return out;
}

void SkeletonPreview::draw(cairo_t* cr, const Loaded& s, const std::string& animation, double t,
                           const cairo_matrix_t& root,
                           const std::function<bool(const nlohmann::json& slot)>& only) {
    const nlohmann::json& doc = s.doc;
    const nlohmann::json anim =
        animation.empty() || !doc.contains("animations") || !doc["animations"].contains(animation)
            ? nlohmann::json::object()
            : doc["animations"][animation].value("bones", nlohmann::json::object());
    std::map<std::string, cairo_matrix_t> world = pose(doc, anim, t, root);
    const auto& skins = doc["skins"];
    const nlohmann::json attachments =
        skins.is_array() && !skins.empty() ? skins[0]["attachments"] : nlohmann::json{};
    // Slots are painted in document order, so later ones cover earlier ones. A slot whose
    // attachment or region is not found is skipped and the rest still drawn.
    for (const auto& slot : doc["slots"]) {
        if (only && !only(slot)) continue;
        const std::string sname = slot.value("name", ""), att = slot.value("attachment", "");
        if (!attachments.contains(sname) || !attachments[sname].contains(att)) continue;
        const auto& a = attachments[sname][att];
        const auto it = s.regions.find(a.value("name", att));
        if (it == s.regions.end()) continue;
        const auto& r = it->second;
        cairo_save(cr);
        // This replaces the context's matrix instead of adding to it, so a transform the caller
        // has set on cr has no effect on the parts: root must hold the full mapping to the
        // surface.
        cairo_set_matrix(cr, &world[slot.value("bone", "")]);
        cairo_translate(cr, a.value("x", 0.0), a.value("y", 0.0));
        cairo_rotate(cr, a.value("rotation", 0.0) * M_PI / 180);
        const double w = a.value("width", 0.0), h = a.value("height", 0.0);
        // Region pixels run y down; flip back inside the y-up attachment space.
        cairo_scale(cr, w / std::max(1, r.w), -h / std::max(1, r.h));
        // The page is one picture, so without this clip the neighbouring parts would be painted
        // too.
        cairo_rectangle(cr, -r.w / 2.0, -r.h / 2.0, r.w, r.h);
        cairo_clip(cr);
        // Shifts the page so that the region's centre lands on the origin. For x = 2 and w = 10
        // the page starts at -7, which puts page column 2 at -5, the left edge of the clip.
        cairo_set_source_surface(cr, s.page, -r.w / 2.0 - r.x, -r.h / 2.0 - r.y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

bool SkeletonPreview::draw(cairo_t* cr, const std::filesystem::path& pack, const std::string& base,
                           const std::string& animation, double t, double x, double y, double scale) {
    // The files are read again on each call; to draw many poses, load once and use the other
    // overload.
    const auto s = load(pack, base);
    if (!s) return false;
    cairo_matrix_t root;
    // With scale 2 and y = 100, a skeleton point 10 units up lands at surface row 80.
    cairo_matrix_init(&root, scale, 0, 0, -scale, x, y); // y up in the skeleton
    draw(cr, *s, animation, t, root);
    return true;
}

double SkeletonPreview::duration(const std::filesystem::path& pack, const std::string& base,
                                 const std::string& animation) {
    std::string text;
    if (!readFile(pack / (base + ".json"), text)) return 0;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_discarded() ? 0 : duration(doc, animation);
}

double SkeletonPreview::duration(const nlohmann::json& doc, const std::string& animation) {
    if (!doc.contains("animations") || !doc["animations"].contains(animation)) return 0;
    // The latest time over all bones and timeline kinds wins, so key order does not matter here.
    double end = 0;
    const nlohmann::json bones = doc["animations"][animation].value("bones", nlohmann::json::object());
    for (const auto& [bone, timelines] : bones.items())
        for (const auto& [kind, keys] : timelines.items())
            for (const auto& k : keys)
                end = std::max(end, k.value("time", 0.0));
    return end;
}

} // namespace assetgen
