// PoseChecker: poses are drawn into A8 masks about 160 pixels across the character; "opaque" is alpha at
// or above one half. A part is every slot on one bone; its slots named "<part>_cap" are its joint cap,
// where it may overlap other parts. Specks and holes under 0.2 % of the silhouette are ignored, and so are
// holes away from every joint cap.
#include "PoseChecker.h"

#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace assetgen {

namespace {

constexpr double kPixels = 160;   // the character's larger side, in mask pixels
constexpr double kSpeck = 0.002;  // share of the silhouette below which a piece or hole is ignored
constexpr double kMinArea = 0.95; // area bounds against the setup pose
constexpr double kMaxArea = 1.10;
constexpr double kIdleChange = 0.015;

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    bool on(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && a[size_t(y) * w + x] >= 128; }
    long count() const {
        return std::count_if(a.begin(), a.end(), [](uint8_t v) { return v >= 128; });
    }
};

/// Sizes of the connected pieces of `fg` (8-connected) or of its complement (4-connected, which then
/// also says whether a piece touches the border).
struct Pieces {
    std::vector<long> sizes;
    std::vector<bool> border;
    std::vector<int> id; // per pixel, -1 where not in a piece
};

Pieces pieces(const Mask& m, bool background) {
    Pieces p;
    p.id.assign(m.a.size(), -1);
    std::vector<int> stack;
    for (int start = 0; start < m.w * m.h; ++start) {
        if (p.id[size_t(start)] >= 0 || (m.a[size_t(start)] >= 128) == background) continue;
        const int piece = static_cast<int>(p.sizes.size());
        p.sizes.push_back(0);
        p.border.push_back(false);
        stack.push_back(start);
        p.id[size_t(start)] = piece;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++p.sizes.back();
            const int x = i % m.w, y = i / m.w;
            if (x == 0 || y == 0 || x == m.w - 1 || y == m.h - 1) p.border.back() = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (background && dx != 0 && dy != 0)) continue;
                    const int X = x + dx, Y = y + dy;
                    if (X < 0 || Y < 0 || X >= m.w || Y >= m.h) continue;
                    const int j = Y * m.w + X;
                    if (p.id[size_t(j)] >= 0 || (m.a[size_t(j)] >= 128) == background) continue;
                    p.id[size_t(j)] = piece;
                    stack.push_back(j);
                }
        }
    }
    return p;
}

class Drawer {
public:
    Drawer(const SkeletonPreview::Loaded& s) : m_s(s) {
        const auto& h = s.doc["skeleton"];
        const double x = h.value("x", 0.0), y = h.value("y", 0.0), w = h.value("width", 1.0),
                     hh = h.value("height", 1.0);
        const double side = std::max({w, hh, 1.0}), k = kPixels / side, margin = 0.6 * side;
        m_w = static_cast<int>(std::ceil((w + 2 * margin) * k));
        m_h = static_cast<int>(std::ceil((hh + 2 * margin) * k));
        cairo_matrix_init(&m_root, k, 0, 0, -k, -(x - margin) * k, (y + hh + margin) * k);
    }
    Mask draw(const std::string& anim, double t,
              const std::function<bool(const nlohmann::json&)>& only) const {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, m_w, m_h);
        cairo_t* cr = cairo_create(s);
        SkeletonPreview::draw(cr, m_s, anim, t, m_root, only);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        Mask m;
        m.w = m_w, m.h = m_h;
        m.a.resize(size_t(m_w) * m_h);
        const unsigned char* d = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < m_h; ++y)
            std::copy(d + y * stride, d + y * stride + m_w, m.a.begin() + long(y) * m_w);
        cairo_surface_destroy(s);
        return m;
    }

private:
    const SkeletonPreview::Loaded& m_s;
    int m_w = 0, m_h = 0;
    cairo_matrix_t m_root;
};

bool isCap(const std::string& slot) {
    const std::string suffix = kCapSuffix;
    return slot.size() > suffix.size() &&
           slot.compare(slot.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

PoseChecker::Result PoseChecker::check(const SkeletonPreview::Loaded& s, const std::string& label,
                                       const std::vector<std::string>& animations) {
    Result result;
    const Drawer drawer(s);
    // Parts: bones that carry slots; a part's parent is the nearest bone above it that carries one.
    std::map<std::string, std::string> parentBone;
    for (const auto& b : s.doc["bones"])
        parentBone[b.value("name", "")] = b.value("parent", "");
    std::set<std::string> carriers;
    for (const auto& slot : s.doc["slots"])
        carriers.insert(slot.value("bone", ""));
    std::vector<std::string> parts(carriers.begin(), carriers.end());
    std::map<std::string, std::string> parentPart;
    for (const auto& p : parts) {
        std::string b = parentBone[p];
        while (!b.empty() && !carriers.count(b))
            b = parentBone[b];
        if (!b.empty()) parentPart[p] = b;
    }
    auto onBone = [](const std::string& bone, int kind) {
        // kind 0: every slot of the bone, 1: its own picture only, 2: its cap only
        return [bone, kind](const nlohmann::json& slot) {
            if (slot.value("bone", "") != bone) return false;
            const bool cap = isCap(slot.value("name", ""));
            return kind == 0 || (kind == 1) != cap;
        };
    };
    auto fail = [&](const std::string& anim, double t, int check, const std::string& what, int bad) {
        char time[48];
        std::snprintf(time, sizeof time, "%.2f s", t);
        std::string line =
            label + " \"" + anim + "\" at " + time + ": check " + std::to_string(check) + ", " + what;
        if (bad > 1) line += " (" + std::to_string(bad) + " of " + std::to_string(kSamples + 1) + " samples)";
        result.failures.push_back(line);
        ++result.perCheck[size_t(check)];
    };

    // The setup pose: its area and holes are the reference, and no two parts overlap outside their caps.
    const Mask setup = drawer.draw("", 0, nullptr);
    const long area0 = std::max(1L, setup.count());
    const Pieces holes0 = pieces(setup, true);
    const long speck = std::max(2L, static_cast<long>(kSpeck * area0));
    {
        std::vector<Mask> own, cap;
        for (const auto& p : parts) {
            own.push_back(drawer.draw("", 0, onBone(p, 1)));
            cap.push_back(drawer.draw("", 0, onBone(p, 2)));
        }
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                long both = 0;
                for (size_t k = 0; k < setup.a.size(); ++k)
                    if (own[i].a[k] >= 128 && own[j].a[k] >= 128 && cap[i].a[k] < 128 && cap[j].a[k] < 128)
                        ++both;
                const long smaller = std::max(1L, std::min(own[i].count(), own[j].count()));
                if (both > std::max(3L, smaller / 100))
                    fail("setup pose", 0, NoOverlap,
                         parts[i] + " and " + parts[j] + " overlap outside their joint caps (" +
                             std::to_string(both * 100 / smaller) + " % of the smaller)",
                         1);
            }
    }
    std::vector<std::string> names{""};
    names.insert(names.end(), animations.begin(), animations.end());
    for (const auto& name : names) {
        const std::string shown = name.empty() ? "setup pose" : name;
        const double end = name.empty() ? 0 : SkeletonPreview::duration(s.doc, name);
        const int samples = name.empty() ? 1 : kSamples + 1;
        const std::string n = lowered(name);
        const bool idle = n.find("idle") != std::string::npos || n.find("idel") != std::string::npos ||
                          n.find("ideal") != std::string::npos;
        std::vector<Mask> kept;
        struct First {
            double t = -1;
            std::string what;
            int count = 0;
        };
        std::array<First, 6> first;
        std::array<int, 6> lastSample{-1, -1, -1, -1, -1, -1};
        int sample = 0;
        auto note = [&](int check, double t, const std::string& what) {
            if (first[size_t(check)].t < 0) first[size_t(check)].t = t, first[size_t(check)].what = what;
            if (lastSample[size_t(check)] != sample) ++first[size_t(check)].count;
            lastSample[size_t(check)] = sample;
        };
        for (int i = 0; i < samples; ++i) {
            sample = i;
            const double t = samples == 1 ? 0 : end * i / kSamples;
            Mask whole = drawer.draw(name, t, nullptr);
            const long area = whole.count();
            const Pieces fg = pieces(whole, false);
            long largest = 0, loose = 0;
            for (long sz : fg.sizes)
                largest = std::max(largest, sz);
            for (long sz : fg.sizes)
                if (sz != largest && sz >= speck) ++loose;
            if (largest == 0 || loose > 0)
                note(OnePiece, t, "the silhouette is " + std::to_string(loose + 1) + " pieces");
            const double ratio = static_cast<double>(area) / area0;
            if (ratio < kMinArea || ratio > kMaxArea) {
                char what[80];
                std::snprintf(what, sizeof what, "its area is %.3f of the setup pose's", ratio);
                note(NoNewHoles, t, what);
            }
            // A hole that opens at a joint: it reaches a joint cap (a pocket closed where two parts
            // merely touch, legs crossing, a tail against the back, is no opened joint).
            const Pieces bg = pieces(whole, true);
            const Mask caps = drawer.draw(
                name, t, [](const nlohmann::json& slot) { return isCap(slot.value("name", "")); });
            std::vector<bool> old(bg.sizes.size(), false), atJoint(bg.sizes.size(), false);
            for (size_t k = 0; k < whole.a.size(); ++k) {
                if (bg.id[k] < 0) continue;
                if (holes0.id[k] >= 0 && !holes0.border[size_t(holes0.id[k])]) old[size_t(bg.id[k])] = true;
                const int x = static_cast<int>(k % size_t(whole.w)),
                          y = static_cast<int>(k / size_t(whole.w));
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (caps.on(x + dx, y + dy)) atJoint[size_t(bg.id[k])] = true;
            }
            // A hole of the setup pose that moved with its part (the curl of a turning tail) is still
            // the same hole: each setup hole stands for one hole of about its size.
            std::vector<bool> matched(holes0.sizes.size(), false);
            for (size_t h = 0; h < bg.sizes.size(); ++h) {
                if (bg.border[h] || old[h] || bg.sizes[h] < speck) continue;
                for (size_t o = 0; o < holes0.sizes.size(); ++o)
                    if (!holes0.border[o] && !matched[o] && 2 * bg.sizes[h] >= holes0.sizes[o] &&
                        bg.sizes[h] <= 2 * holes0.sizes[o]) {
                        matched[o] = true;
                        old[h] = true;
                        break;
                    }
            }
            for (size_t h = 0; h < bg.sizes.size(); ++h)
                if (!bg.border[h] && !old[h] && atJoint[h] && bg.sizes[h] >= speck) {
                    char what[64];
                    std::snprintf(what, sizeof what, "a hole of %.2f %% opens at a joint",
                                  100.0 * static_cast<double>(bg.sizes[h]) / static_cast<double>(area0));
                    note(NoNewHoles, t, what);
                    break;
                }
            // Every part touches its parent.
            std::map<std::string, Mask> drawn;
            for (const auto& p : parts)
                drawn[p] = drawer.draw(name, t, onBone(p, 0));
            for (const auto& [child, parent] : parentPart) {
                const Mask& c = drawn[child];
                const Mask& q = drawn[parent];
                bool touch = false, any = false;
                for (int y = 0; y < c.h && !touch; ++y)
                    for (int x = 0; x < c.w && !touch; ++x) {
                        if (!c.on(x, y)) continue;
                        any = true;
                        for (int dy = -1; dy <= 1 && !touch; ++dy)
                            for (int dx = -1; dx <= 1 && !touch; ++dx)
                                touch = q.on(x + dx, y + dy);
                    }
                if (any && !touch) {
                    note(Attached, t, child + " comes loose from " + parent);
                    break;
                }
            }
            if (idle) kept.push_back(std::move(whole));
        }
        if (idle && !kept.empty()) {
            long most = 0;
            for (size_t i = 0; i < kept.size(); ++i)
                for (size_t j = i + 1; j < kept.size(); ++j) {
                    long changed = 0;
                    for (size_t k = 0; k < kept[i].a.size(); ++k)
                        changed += (kept[i].a[k] >= 128) != (kept[j].a[k] >= 128);
                    most = std::max(most, changed);
                }
            if (most < kIdleChange * area0) {
                char what[96];
                std::snprintf(what, sizeof what, "the idle hardly moves (%.2f %% of the silhouette changes)",
                              100.0 * most / area0);
                note(IdleMoves, 0, what);
            }
        }
        for (int c = 1; c <= 5; ++c)
            if (first[size_t(c)].t >= 0)
                fail(shown, first[size_t(c)].t, c, first[size_t(c)].what, first[size_t(c)].count);
    }
    return result;
}

} // namespace assetgen
