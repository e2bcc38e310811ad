// SkeletonPreview: draws a skeleton from its JSON and atlas files in a pose of one of its animations,
// reading the files exactly as a runtime would; the contact sheet shows the characters with it and the
// verifier draws their poses with it.
#pragma once

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace assetgen {

class SkeletonPreview {
public:
    /// A skeleton read once (JSON, atlas regions and page) for drawing many poses.
    struct Loaded {
        struct Region {
            int x = 0, y = 0, w = 0, h = 0;
        };
        nlohmann::json doc;
        std::map<std::string, Region> regions;
        cairo_surface_t* page = nullptr;
        Loaded() = default;
        Loaded(const Loaded&) = delete;
        Loaded& operator=(const Loaded&) = delete;
        ~Loaded() {
            if (page) cairo_surface_destroy(page);
        }
    };
    /// Reads base.json, base.atlas and the atlas page of a pack; null when a file cannot be read.
    static std::unique_ptr<Loaded> load(const std::filesystem::path& pack, const std::string& base);
    /// Draws the slots `only` accepts (every slot when it is empty) posed at time t of an animation
    /// (empty or unknown: the setup pose), skeleton space mapped to the surface by `root`.
    static void draw(cairo_t* cr, const Loaded& skeleton, const std::string& animation, double t,
                     const cairo_matrix_t& root,
                     const std::function<bool(const nlohmann::json& slot)>& only = nullptr);

    /// Draws base.json / base.atlas of the pack into cr, skeleton origin at (x, y) (y down on the
    /// surface), skeleton units times scale, posed at time t of the animation (empty: setup pose).
    /// Returns false when a file cannot be read.
    static bool draw(cairo_t* cr, const std::filesystem::path& pack, const std::string& base,
                     const std::string& animation, double t, double x, double y, double scale);
    /// World transforms of every bone at time t of an animation's bone timelines (an empty object:
    /// the setup pose), under `root`. Eased keys follow their bezier curve as a runtime does.
    static std::map<std::string, cairo_matrix_t> pose(const nlohmann::json& doc, const nlohmann::json& anim,
                                                      double t, const cairo_matrix_t& root);
    /// Length of an animation in seconds (its last key), 0 when the file or animation is missing.
    static double duration(const std::filesystem::path& pack, const std::string& base,
                           const std::string& animation);
    static double duration(const nlohmann::json& doc, const std::string& animation);
};

} // namespace assetgen
