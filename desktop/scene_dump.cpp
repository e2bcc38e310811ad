// Writes each node with its type, class, tag, transform, visibility and world bounding box; a skeleton
// node also with its file and tracks.
#include "scene_dump.h"

#include "engine/skeleton_animation.h"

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
    if (const auto* skeleton = dynamic_cast<const engine::SkeletonAnimation*>(&n)) {
        // Each track: what plays, whether it loops and how many entries wait behind it.
        j["file"] = skeleton->getFileName();
        json tracks = json::array();
        for (int t = 0; t < engine::AnimationState::kMaxTracks; ++t) {
            const engine::TrackEntry* e = skeleton->getCurrent(t);
            if (!e) continue;
            int queued = 0;
            for (const engine::TrackEntry* q = e->getNext(); q; q = q->getNext())
                ++queued;
            tracks.push_back({{"track", t},
                              {"animation", e->getAnimationName()},
                              {"loop", e->getLoop()},
                              {"queued", queued}});
        }
        j["tracks"] = std::move(tracks);
    }
    json kids = json::array();
    for (const engine::Node* c : n.getChildren())
        kids.push_back(dumpNode(*c));
    j["children"] = std::move(kids);
    return j;
}

} // namespace desktop
