// Skeletal-animation node: loads its files, forwards track calls to its AnimationState, poses the skeleton
// lazily (once per change) and turns the slots' attachments into quads for the renderer and the box.
#include "engine/skeleton_animation.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"
#include "engine/trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <list>

namespace engine {

namespace {

constexpr const char* kTag = "skeleton";

Color4F multiply(const Color4F& a, const Color4F& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Every texture holds premultiplied alpha, so each slot blend is written for premultiplied colours.
BlendFunc blendFor(SkeletonBlend b) {
    switch (b) {
    case SkeletonBlend::Additive:
        return {blend::kOne, blend::kOne};
    case SkeletonBlend::Multiply:
        return {blend::kDstColor, blend::kOneMinusSrcAlpha};
    case SkeletonBlend::Screen:
        return {blend::kOne, blend::kOneMinusSrcColor};
    case SkeletonBlend::Normal:
        break;
    }
    return BlendFunc::kAlphaPremultiplied;
}

uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Debug drawing of bones: a bar along each bone, its length or this long when it has none.
constexpr float kDebugBoneMinLength = 8.f;
constexpr float kDebugBoneWidth = 2.f;
constexpr Color4B kDebugBoneColour{255, 0, 0, 255};

} // namespace

namespace {

// Every change of a track goes to the trace, so that a script can follow what the animals do.
void traceAnimation(const std::string& file, const char* op, int track, const std::string& name, bool loop) {
    if (!Trace::isOpen()) return;
    nlohmann::json fields = {{"node", file}, {"op", op}};
    if (track >= 0) fields["track"] = track;
    if (!name.empty()) {
        fields["name"] = name;
        fields["loop"] = loop;
    }
    Trace::record("animation", fields);
}

// Parsed skeletons by their files: a screen built again (the home screen after the picker) makes its nodes
// without parsing the same JSON again in its build frame. A few are kept, the least recently used go
// first; a file that changed is read again, and a file that failed is tried again (and says so again).
class ParsedSkeletons {
public:
    std::shared_ptr<const SkeletonData> load(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale) {
        auto* files = FileUtils::getInstance();
        // A missing file is left to the loader, which says which one.
        if (!files->isFileExist(jsonFile) || !files->isFileExist(atlasFile))
            return SkeletonData::loadFromFiles(jsonFile, atlasFile, scale);
        const std::string json = files->fullPathForFilename(jsonFile);
        const std::string atlas = files->fullPathForFilename(atlasFile);
        Key key{json, atlas, scale, stamp(json), stamp(atlas)};
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) {
                m_entries.splice(m_entries.begin(), m_entries, it);
                return it->second;
            }
        std::shared_ptr<const SkeletonData> data = SkeletonData::loadFromFiles(jsonFile, atlasFile, scale);
        if (!data) return nullptr;
        std::erase_if(m_entries,
                      [&](const auto& e) { return e.first.json == json && e.first.atlas == atlas; });
        m_entries.emplace_front(std::move(key), data);
        if (m_entries.size() > kKept) m_entries.pop_back();
        return data;
    }
    void clear() { m_entries.clear(); }

private:
    static constexpr size_t kKept = 4; // the home screen's two children, a stage's animal and its shadow
    struct Key {
        std::string json, atlas;
        float scale;
        std::pair<int64_t, uintmax_t> jsonStamp, atlasStamp;
        bool operator==(const Key&) const = default;
    };
    static std::pair<int64_t, uintmax_t> stamp(const std::string& path) {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(path, ec);
        const int64_t t = ec ? 0 : int64_t(time.time_since_epoch().count());
        const uintmax_t size = std::filesystem::file_size(path, ec);
        return {t, ec ? 0 : size};
    }
    std::list<std::pair<Key, std::shared_ptr<const SkeletonData>>> m_entries; // most recent first
};

ParsedSkeletons& parsedSkeletons() {
    static ParsedSkeletons* cache = [] {
        auto* c = new ParsedSkeletons(); // never destroyed: nodes may go during static destruction
        Director::getInstance()->addResetHook([c] { c->clear(); }); // a reset starts from the files
        return c;
    }();
    return *cache;
}

} // namespace

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                            const std::string& atlasFile, float scale) {
    RefPtr<SkeletonAnimation> node(new SkeletonAnimation());
    node->m_fileName = jsonFile;
    auto data = parsedSkeletons().load(jsonFile, atlasFile, scale);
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
        if (const Atlas* atlas = m_data->atlas()) {
            m_pageTextures.resize(atlas->pages().size());
            m_pageTried.assign(atlas->pages().size(), false);
            for (const AtlasPage& p : atlas->pages())
                m_pageSizes.emplace_back(float(p.width), float(p.height));
            // Asked for now, not at the first draw: their decodes run while the scene is still hidden
            // (under the transition that brings it), so the frame that first shows it does not wait. A
            // missing page is left to the first draw, which says so.
            for (size_t page = 0; page < m_pageTextures.size(); ++page)
                if (FileUtils::getInstance()->isFileExist(atlas->pagePath(int(page))))
                    (void)pageTexture(int(page));
        }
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
    traceAnimation(m_fileName, "setup", -1, {}, false);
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
    if (e) traceAnimation(m_fileName, "set", track, name, loop);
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
    if (e) traceAnimation(m_fileName, "add", track, name, loop);
    m_poseDirty = true;
    return e;
}

void SkeletonAnimation::clearTrack(int track) {
    if (!m_state) return;
    m_state->clearTrack(track);
    traceAnimation(m_fileName, "clear", track, {}, false);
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
        const Size pageSize = m_pageSizes[size_t(r->page)];
        if (pageSize.width <= 0.f || pageSize.height <= 0.f) continue;
        const float pw = pageSize.width, ph = pageSize.height;
        const bool turned = r->degrees == 90;
        // In double: the page's size may come from its image, smaller than the atlas said.
        const double right = double(r->x) + (turned ? r->height : r->width);
        const double bottom = double(r->y) + (turned ? r->width : r->height);
        if (right > pw || bottom > ph) { // off its page: not drawn rather than drawn as garbage
            m_quads.pop_back();
            continue;
        }
        const float u = float(r->x) / pw, v = float(r->y) / ph;
        const float u2 = float(right / pw);
        const float v2 = float(bottom / ph);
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
    submitQuads(renderer, toWorld);
    if (m_debugBones) drawBones(renderer, toWorld);
}

Texture2D* SkeletonAnimation::pageTexture(int page) {
    if (page < 0 || size_t(page) >= m_pageTextures.size()) return nullptr;
    const size_t i = size_t(page);
    if (!m_pageTried[i]) {
        m_pageTried[i] = true;
        const AtlasPage& p = m_data->atlas()->pages()[i];
        m_pageTextures[i] =
            RefPtr<Texture2D>(TextureCache::getInstance()->addImage(m_data->atlas()->pagePath(page)));
        if (Texture2D* t = m_pageTextures[i].get()) {
            if (p.magFilter == AtlasFilter::Nearest)
                t->setAliasTexParameters();
            else
                t->setAntiAliasTexParameters();
            if (m_pageSizes[i].width <= 0.f || m_pageSizes[i].height <= 0.f) {
                m_pageSizes[i] = t->getContentSize();
                m_worldDirty = true; // texture coordinates waited for the page size
            }
        } else {
            ENGINE_LOGE(kTag, "%s: atlas page %s did not load; its parts are not drawn", m_fileName.c_str(),
                        p.name.c_str());
        }
    }
    return m_pageTextures[i].get();
}

void SkeletonAnimation::submitQuads(Renderer& renderer, const AffineTransform& toWorld) {
    // Textures first: a page that only now tells its size changes the texture coordinates.
    for (size_t p = 0; p < m_pageTextures.size(); ++p)
        pageTexture(int(p));
    const auto& quads = getQuads();
    const Color3B tint = getColor();
    const float opacity = float(getDisplayedOpacity()) / 255.f;
    size_t i = 0;
    while (i < quads.size()) {
        const int page = quads[i].page;
        const SkeletonBlend mode = quads[i].blend;
        m_batch.clear();
        for (; i < quads.size() && quads[i].page == page && quads[i].blend == mode; ++i) {
            const SkeletonQuad& q = quads[i];
            const float a = q.color.a * opacity;
            const Color4B c(toByte(q.color.r * float(tint.r) / 255.f * a),
                            toByte(q.color.g * float(tint.g) / 255.f * a),
                            toByte(q.color.b * float(tint.b) / 255.f * a),
                            // Additive parts add light and cover nothing.
                            mode == SkeletonBlend::Additive ? uint8_t(0) : toByte(a));
            auto vertex = [&](int k) { return TexturedVertex{{q.x[k], q.y[k]}, c, {q.u[k], q.v[k]}}; };
            m_batch.push_back({vertex(0), vertex(1), vertex(3), vertex(2)});
        }
        Texture2D* texture = pageTexture(page);
        if (!texture) continue; // parts without a picture are not drawn, not even as solid boxes
        renderer.drawQuads(texture, blendFor(mode), m_batch.data(), m_batch.size(), toWorld);
    }
}

void SkeletonAnimation::drawBones(Renderer& renderer, const AffineTransform& toWorld) const {
    for (const Bone& b : getSkeleton()->bones()) {
        const AffineTransform boneToNode{b.a, b.c, b.b, b.d, b.worldX, b.worldY};
        const float length = std::max(b.data->length, kDebugBoneMinLength);
        renderer.drawSolidRect({0.f, -kDebugBoneWidth * 0.5f, length, kDebugBoneWidth}, kDebugBoneColour,
                               toWorld * boneToNode);
    }
}

} // namespace engine
