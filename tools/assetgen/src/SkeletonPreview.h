// SkeletonPreview: draws a skeleton from its JSON and atlas files in a pose of one of its animations,
// reading the files exactly as a runtime would; the contact sheet uses it to show the characters.
#pragma once

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>

namespace assetgen {

class SkeletonPreview {
public:
    /// Draws base.json / base.atlas of the pack into cr, skeleton origin at (x, y) (y down on the
    /// surface), skeleton units times scale, posed at time t of the animation (empty: setup pose).
    /// Returns false when a file cannot be read.
    static bool draw(cairo_t* cr, const std::filesystem::path& pack, const std::string& base,
                     const std::string& animation, double t, double x, double y, double scale);
    /// World transforms of every bone at time t of an animation's bone timelines (an empty object:
    /// the setup pose), under `root`.
    static std::map<std::string, cairo_matrix_t> pose(const nlohmann::json& doc, const nlohmann::json& anim,
                                                      double t, const cairo_matrix_t& root);
    /// Length of an animation in seconds (its last key), 0 when the file or animation is missing.
    static double duration(const std::filesystem::path& pack, const std::string& base,
                           const std::string& animation);
    static double duration(const nlohmann::json& doc, const std::string& animation);
};

} // namespace assetgen
