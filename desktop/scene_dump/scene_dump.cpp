// Writes each node with its type, class, tag, transform, visibility and world bounding box, and what it
// shows: the file it was made from, or a label's text; a skeleton node also with its tracks.
#include "scene_dump.h"

#include "engine/label.h"
#include "engine/menu_item_image.h"
#include "engine/particle_system.h"
#include "engine/render_texture.h"
#include "engine/scale9_sprite.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"

namespace desktop {

namespace {
std::string textureSource(const engine::Texture2D* t) {
    if (!t) return "";
    return t->getPath().empty() ? t->getOrigin() : t->getPath();
}
} // namespace

std::string shownFile(const engine::Node& n) {
    using namespace engine;
    if (auto* s = dynamic_cast<const Sprite*>(&n)) return textureSource(s->getTexture());
    if (auto* s = dynamic_cast<const Scale9Sprite*>(&n)) return textureSource(s->getTexture());
    if (auto* r = dynamic_cast<const RenderTexture*>(&n)) return textureSource(r->getTexture());
    if (auto* p = dynamic_cast<const ParticleSystem*>(&n)) return p->getFile();
    if (auto* k = dynamic_cast<const SkeletonAnimation*>(&n)) return k->getFileName();
    if (auto* m = dynamic_cast<const MenuItemImage*>(&n))
        return m->getNormalImage() ? shownFile(*m->getNormalImage()) : "";
    return "";
}

nlohmann::json dumpNode(const engine::Node& n) {
    using nlohmann::json;
    const engine::Size cs = n.getContentSize();
    engine::Rect world = n.getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, cs.width, cs.height));
    // A skeleton has no content size; its box is the posed attachments', which it reports itself.
    if (dynamic_cast<const engine::SkeletonAnimation*>(&n) && n.getParent())
        world = n.getParent()->getNodeToWorldTransform().applyToRect(n.getBoundingBox());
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
    if (std::string file = shownFile(n); !file.empty()) j["file"] = std::move(file);
    if (auto* label = dynamic_cast<const engine::Label*>(&n)) j["text"] = label->getString();
    if (const auto* skeleton = dynamic_cast<const engine::SkeletonAnimation*>(&n)) {
        // Each track: what plays, whether it loops and how many entries wait behind it.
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
