// Writes each node with its type, class, tag, transform, visibility and world bounding box.
#include "scene_dump.h"

namespace desktop {

nlohmann::json dumpNode(const engine::Node& n) {
    using nlohmann::json;
    const engine::Size cs = n.getContentSize();
    const engine::Rect world =
        n.getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, cs.width, cs.height));
    json j = {
        {"type", std::string(n.typeName())},
        {"class", std::string(n.getClassName())},
        {"tag", n.getTag()},
        {"position", {n.getPositionX(), n.getPositionY()}},
        {"anchor", {n.getAnchorPoint().x, n.getAnchorPoint().y}},
        {"scale", {n.getScaleX(), n.getScaleY()}},
        {"rotation", n.getRotation()},
        {"z", n.getLocalZOrder()},
        {"visible", n.isVisible()},
        {"opacity", n.getOpacity()},
        {"bbox", {world.getMinX(), world.getMinY(), world.size.width, world.size.height}},
    };
    json kids = json::array();
    for (const engine::Node* c : n.getChildren())
        kids.push_back(dumpNode(*c));
    j["children"] = std::move(kids);
    return j;
}

} // namespace desktop
