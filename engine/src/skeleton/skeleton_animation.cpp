// Skeletal-animation node: loads its files, forwards track calls to its AnimationState, poses the skeleton
// lazily (once per change) and turns the slots' attachments into quads for the renderer and the box.
#include "engine/skeleton_animation.h"

#include "engine/log.h"

#include <algorithm>

namespace engine {

namespace {

constexpr const char* kTag = "skeleton";

Color4F multiply(const Color4F& a, const Color4F& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                            const std::string& atlasFile, float scale) {
    RefPtr<SkeletonAnimation> node(new SkeletonAnimation());
    node->m_fileName = jsonFile;
    auto data = SkeletonData::loadFromFiles(jsonFile, atlasFile, scale);
    if (!data) ENGINE_LOGE(kTag, "%s: skeleton node draws nothing", jsonFile.c_str());
    node->init(std::move(data));
    return node;
}

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
    RefPtr<SkeletonAnimation> node(new SkeletonAnimation());
    node->m_fileName = "(skeleton data)";
    node->init(std::move(data));
    return node;
}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::init(std::shared_ptr<const SkeletonData> data) {
    m_data = std::move(data);
    if (m_data) {
        m_skeleton = std::make_unique<Skeleton>(m_data);
        m_state = std::make_unique<AnimationState>(*m_skeleton);
    }
    scheduleUpdate();
}

bool SkeletonAnimation::setSkin(const std::string& name) {
    if (!m_skeleton) return false;
    if (!m_skeleton->setSkin(name)) {
        reportUnknown("skin", name);
        return false;
    }
    m_worldDirty = true;
    return true;
}

void SkeletonAnimation::setToSetupPose() {
    if (!m_skeleton) return;
    m_skeleton->setToSetupPose();
    m_worldDirty = true;
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (!m_skeleton) return;
    m_skeleton->setBonesToSetupPose();
    m_worldDirty = true;
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (!m_skeleton) return;
    m_skeleton->setSlotsToSetupPose();
    m_worldDirty = true;
}

const AnimationClip* SkeletonAnimation::findAnimation(const std::string& name) const {
    return m_data ? m_data->findAnimation(name) : nullptr;
}

void SkeletonAnimation::reportUnknown(const char* what, const std::string& name) {
    // Idle choosers ask every frame: name each missing animation or skin once per node.
    std::string key = std::string(what) + ':' + name;
    if (std::find(m_reported.begin(), m_reported.end(), key) != m_reported.end()) return;
    m_reported.push_back(std::move(key));
    ENGINE_LOGW(kTag, "%s: no %s named '%s'", m_fileName.c_str(), what, name.c_str());
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (!m_state) return nullptr;
    const AnimationClip* anim = m_data->findAnimation(name);
    if (!anim) {
        reportUnknown("animation", name);
        return nullptr;
    }
    TrackEntry* e = m_state->setAnimation(track, anim, loop);
    if (!e) ENGINE_LOGW(kTag, "%s: track %d out of range", m_fileName.c_str(), track);
    m_poseDirty = true;
    return e;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!m_state) return nullptr;
    const AnimationClip* anim = m_data->findAnimation(name);
    if (!anim) {
        reportUnknown("animation", name);
        return nullptr;
    }
    TrackEntry* e = m_state->addAnimation(track, anim, loop, delay);
    if (!e) ENGINE_LOGW(kTag, "%s: track %d out of range", m_fileName.c_str(), track);
    m_poseDirty = true;
    return e;
}

void SkeletonAnimation::clearTrack(int track) {
    if (!m_state) return;
    m_state->clearTrack(track);
    m_poseDirty = true;
}

void SkeletonAnimation::clearTracks() {
    if (!m_state) return;
    m_state->clearTracks();
    m_poseDirty = true;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const {
    return m_state ? m_state->getCurrent(track) : nullptr;
}

void SkeletonAnimation::setTimeScale(float scale) {
    if (m_state) m_state->setTimeScale(scale);
}

float SkeletonAnimation::getTimeScale() const {
    return m_state ? m_state->getTimeScale() : 1.f;
}

void SkeletonAnimation::update(float dt) {
    if (!m_state) return;
    m_state->update(dt);
    m_state->apply();
    m_poseDirty = false;
    m_worldDirty = true;
}

void SkeletonAnimation::ensurePose() const {
    if (!m_skeleton) return;
    if (m_poseDirty) {
        // A track changed since the last update: show the change now rather than a frame late.
        m_state->apply();
        m_poseDirty = false;
        m_worldDirty = true;
    }
    if (!m_worldDirty) return;
    m_skeleton->updateWorldTransform();
    m_worldDirty = false;

    m_quads.clear(); // keeps its capacity: no allocation once the largest pose has been seen
    const Atlas* atlas = m_data->atlas();
    const auto& slots = m_skeleton->slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        float corners[8];
        if (!m_skeleton->computeCorners(slot, corners)) continue;
        SkeletonQuad& q = m_quads.emplace_back();
        q.slot = int(i);
        q.blend = slot.data->blend;
        for (int k = 0; k < 4; ++k) {
            q.x[k] = corners[k * 2];
            q.y[k] = corners[k * 2 + 1];
        }
        q.color = multiply(multiply(m_skeleton->color, slot.color), slot.attachment->color);
        const AtlasRegion* r = slot.attachment->region;
        if (!r || !atlas) continue;
        const AtlasPage& page = atlas->pages()[size_t(r->page)];
        q.page = r->page;
        q.premultipliedAlpha = page.premultipliedAlpha;
        if (page.width <= 0 || page.height <= 0) continue;
        const float pw = float(page.width), ph = float(page.height);
        const bool turned = r->degrees == 90;
        const float u = float(r->x) / pw, v = float(r->y) / ph;
        const float u2 = float(r->x + (turned ? r->height : r->width)) / pw;
        const float v2 = float(r->y + (turned ? r->width : r->height)) / ph;
        if (!turned) {
            const float us[4] = {u, u2, u2, u}, vs[4] = {v2, v2, v, v};
            std::copy(us, us + 4, q.u);
            std::copy(vs, vs + 4, q.v);
        } else {
            // Packed a quarter turn clockwise: the picture's top edge runs down the right side.
            const float us[4] = {u, u, u2, u2}, vs[4] = {v, v2, v2, v};
            std::copy(us, us + 4, q.u);
            std::copy(vs, vs + 4, q.v);
        }
    }
}

Skeleton* SkeletonAnimation::getSkeleton() const {
    ensurePose();
    return m_skeleton.get();
}

const std::vector<SkeletonQuad>& SkeletonAnimation::getQuads() const {
    ensurePose();
    return m_quads;
}

void SkeletonAnimation::forEachQuad(const std::function<void(const SkeletonQuad&)>& fn) const {
    for (const SkeletonQuad& q : getQuads())
        fn(q);
}

Rect SkeletonAnimation::getBoundingBox() const {
    const auto& quads = getQuads();
    if (quads.empty()) return Node::getBoundingBox();
    const AffineTransform& t = getNodeToParentTransform();
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    bool first = true;
    for (const SkeletonQuad& q : quads) {
        for (int k = 0; k < 4; ++k) {
            const Vec2 p = t.apply({q.x[k], q.y[k]});
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_skeleton) return;
    getQuads();
    submitQuads(renderer, toWorld);
}

void SkeletonAnimation::submitQuads(Renderer&, const AffineTransform&) const {
    // The engine renderer's batched textured-quad call is not in the tree yet; until it is, the quads
    // (getQuads) are worked out every frame but not handed on.
}

} // namespace engine
