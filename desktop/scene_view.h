// The running scene as the demo sees it: the scene dump flattened into a list of nodes in drawing order,
// with what a finger needs (where a node is on the screen, whether it shows) and what names it (class,
// file, text, tag).
#pragma once

#include "engine/types.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct SeenNode {
    std::string type, cls, file, text;
    int tag = -1;
    int z = 0;
    int parent = -1;       // index in the view, -1 for the root
    engine::Vec2 position; // in the parent's space
    engine::Rect box;      // in design units
    bool shown = true;     // it and every ancestor visible, at some opacity and size
    int opacity = 255;
    engine::Vec2 centre() const { return {box.getMidX(), box.getMidY()}; }
};

class SceneView {
public:
    /// Flattens a dump (desktop::dumpNode) depth first, children in drawing order.
    explicit SceneView(const nlohmann::json& dump);

    const std::vector<SeenNode>& nodes() const { return m_nodes; }
    /// The screen: the class of the scene's first layer, or the scene's own type while a transition runs.
    const std::string& screen() const { return m_screen; }

    /// Indices of shown nodes for which `match` holds, in drawing order.
    std::vector<int> find(const std::function<bool(const SeenNode&)>& match) const;
    /// The first shown node with this file (its sprite's picture), if any.
    std::optional<int> byFile(const std::string& file) const;
    /// The first shown node with this tag and type, if any.
    std::optional<int> byTag(int tag, const std::string& type = "") const;
    /// The shown children of node i.
    std::vector<int> children(int i) const;
    bool isInside(int node, int ancestor) const;

private:
    void add(const nlohmann::json& n, int parent, bool shown);
    std::vector<SeenNode> m_nodes;
    std::string m_screen;
};

} // namespace desktop
