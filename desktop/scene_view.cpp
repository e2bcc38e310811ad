/*
 * Flattens a scene dump into one list and answers questions about it by index. The constructor
 * walks the JSON once through add, which puts each parent before its children and siblings in
 * drawing order, then takes the screen's name from the top of the tree. The searches go through
 * find, which skips hidden nodes, so a first hit is the one drawn first. A dump that is no object
 * leaves the list and the name empty.
 */
#include "scene_view.h"

#include <algorithm>
#include <numeric>

namespace desktop {

namespace {
// A missing, null or wrongly typed value gives the fallback, so a dump with gaps does not throw.
template <class T> T field(const nlohmann::json& n, const char* key, T fallback) {
    auto it = n.find(key);
    if (it == n.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}
// 0 for a missing key, a short array or an entry that is no number.
float at(const nlohmann::json& n, const char* key, size_t i) {
    auto it = n.find(key);
    if (it == n.end() || !it->is_array() || it->size() <= i || !(*it)[i].is_number()) return 0.f;
    return (*it)[i].get<float>();
}
} // namespace

SceneView::SceneView(const nlohmann::json& dump) {
    if (!dump.is_object()) return;
    add(dump, -1, true);
    const SeenNode& root = m_nodes.front();
    if (root.type != "Scene") {
        m_screen = root.cls.empty() ? root.type : root.cls;
        return;
    }
    // Only direct children of the root count. Siblings are listed by z, so the lowest layer wins;
    // without a layer the name stays empty.
    for (size_t i = 1; i < m_nodes.size(); ++i)
        if (m_nodes[i].parent == 0 && m_nodes[i].type == "Layer") {
            m_screen = m_nodes[i].cls;
            break;
        }
}

void SceneView::add(const nlohmann::json& n, int parent, bool shown) {
    SeenNode s;
    s.type = field<std::string>(n, "type", "");
    s.cls = field<std::string>(n, "class", "");
    s.file = field<std::string>(n, "file", "");
    s.text = field<std::string>(n, "text", "");
    s.tag = field<int>(n, "tag", -1);
    s.z = field<int>(n, "z", 0);
    s.parent = parent;
    s.position = {at(n, "position", 0), at(n, "position", 1)};
    s.box = {at(n, "bbox", 0), at(n, "bbox", 1), at(n, "bbox", 2), at(n, "bbox", 3)};
    s.opacity = field<int>(n, "opacity", 255);
    // A scale of 0 on either axis, which a missing scale also gives, hides the node and its whole
    // subtree.
    const bool sized = at(n, "scale", 0) != 0.f && at(n, "scale", 1) != 0.f;
    s.shown = shown && field<bool>(n, "visible", true) && sized;
    // An index and not a reference: the recursion below grows m_nodes, which can move its
    // elements.
    const int self = int(m_nodes.size());
    m_nodes.push_back(std::move(s));
    auto kids = n.find("children");
    if (kids == n.end() || !kids->is_array()) return;
    // Drawing order: by z, then by order of arrival.
    std::vector<size_t> order(kids->size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return field<int>((*kids)[a], "z", 0) < field<int>((*kids)[b], "z", 0);
    });
    const bool childrenShown = m_nodes[size_t(self)].shown;
    for (size_t i : order)
        add((*kids)[i], self, childrenShown);
}

std::vector<int> SceneView::find(const std::function<bool(const SeenNode&)>& match) const {
    std::vector<int> out;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].shown && match(m_nodes[i])) out.push_back(int(i));
    return out;
}

std::optional<int> SceneView::byFile(const std::string& file) const {
    auto hits = find([&](const SeenNode& n) { return n.file == file; });
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<int> SceneView::byTag(int tag, const std::string& type) const {
    auto hits = find([&](const SeenNode& n) { return n.tag == tag && (type.empty() || n.type == type); });
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<int> SceneView::children(int i) const {
    return find([&](const SeenNode& n) { return n.parent == i; });
}

// Climbs the parent links up to the root's -1. A node counts as inside itself.
bool SceneView::isInside(int node, int ancestor) const {
    for (int p = node; p >= 0; p = m_nodes[size_t(p)].parent)
        if (p == ancestor) return true;
    return false;
}

} // namespace desktop
