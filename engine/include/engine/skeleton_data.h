// The loaded, read-only form of a skeleton file: bones, slots, skins of region attachments and keyed
// animations. Shared by every skeleton node made from the same file; the per-node pose lives in Skeleton.
#pragma once

#include "engine/atlas.h"
#include "engine/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// How a slot's pictures combine with what is under them.
enum class SkeletonBlend : uint8_t { Normal, Additive, Multiply, Screen };

/// Which parts of its parent's transform a bone takes on.
enum class BoneInherit : uint8_t {
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection
};

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1; ///< always lower than index
    float length = 0.f;
    float x = 0.f, y = 0.f;
    float rotation = 0.f; ///< degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    float shearX = 0.f, shearY = 0.f;
    BoneInherit inherit = BoneInherit::Normal;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    int attachmentName = -1; ///< setup attachment as a name id of SkeletonData, -1 for none
    SkeletonBlend blend = SkeletonBlend::Normal;
};

/// A picture from the atlas placed on a bone. Corners are in bone space, counter-clockwise from the
/// bottom-left one of the picture (before trimming offsets move them).
struct RegionAttachment {
    std::string name;
    std::string path; ///< the atlas region's name
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;
    Color4F color;
    const AtlasRegion* region = nullptr; ///< null when the atlas lacks it: kept for bounds, not drawn
    float corners[8] = {};               ///< bottom-left, bottom-right, top-right, top-left (x, y)
};

/// Attachments by slot and name. The skin named "default" (or else the first one) backs the others.
struct Skin {
    std::string name;
    /// Per slot index: (name id, index into SkeletonData::attachments).
    std::vector<std::vector<std::pair<int, int>>> bySlot;

    /// The attachment index for a slot and name id, or -1.
    int find(int slot, int nameId) const {
        if (slot < 0 || size_t(slot) >= bySlot.size()) return -1;
        for (const auto& [id, index] : bySlot[size_t(slot)])
            if (id == nameId) return index;
        return -1;
    }
};

/// Interpolation from one key to the next.
enum class CurveType : uint8_t { Linear, Stepped, Bezier };

/// A bezier from (time, value) of one key to those of the next, with absolute control points.
struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 0.f, cy2 = 0.f;
};

enum class TimelineType : uint8_t {
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Attachment,
    Rgba,
    Rgb,
    Alpha
};

/// Keys of one property of one bone or slot. `values` and `curves` hold `channels` entries per key.
struct Timeline {
    TimelineType type = TimelineType::Rotate;
    int target = 0; ///< bone or slot index
    int channels = 1;
    std::vector<float> times;
    std::vector<float> values;
    std::vector<Curve> curves; ///< curve from key i to key i + 1, per channel
    std::vector<int> names;    ///< attachment keys: name ids, -1 to show nothing

    /// Key count.
    size_t frames() const { return times.size(); }
    /// The value of `channel` at `time`; `time` at or after the first key.
    float valueAt(float time, int channel) const;
    /// The last key at or before `time`, or -1 before the first key.
    int frameAt(float time) const;
};

struct AnimationClip {
    std::string name;
    float duration = 0.f;
    std::vector<Timeline> timelines;
};

class SkeletonData {
public:
    /// Parses skeleton JSON against an atlas at a scale. `fileName` names the file in log lines. Returns
    /// null (one log line) on malformed input; features it cannot show are skipped with one log line.
    static std::shared_ptr<SkeletonData> parse(std::string_view json, std::shared_ptr<Atlas> atlas,
                                               float scale, const std::string& fileName);
    /// Reads both files through FileUtils and parses them; null with a log line naming the file.
    [[nodiscard]] static std::shared_ptr<SkeletonData>
    loadFromFiles(const std::string& jsonFile, const std::string& atlasFile, float scale);

    const std::vector<BoneData>& bones() const { return m_bones; }
    const std::vector<SlotData>& slots() const { return m_slots; }
    const std::vector<Skin>& skins() const { return m_skins; }
    const std::vector<AnimationClip>& animations() const { return m_animations; }
    const std::vector<RegionAttachment>& attachments() const { return m_attachments; }
    const Atlas* atlas() const { return m_atlas.get(); }
    Atlas* atlas() { return m_atlas.get(); }

    /// Index of the skin that backs the others, -1 when the file has none.
    int defaultSkin() const { return m_defaultSkin; }
    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const Skin* findSkin(std::string_view name) const;
    const AnimationClip* findAnimation(std::string_view name) const;
    /// The id of an attachment name, -1 when no skin uses it.
    int findName(std::string_view name) const;
    const std::string& nameOf(int id) const;
    /// The feature names skipped while loading (for tests and diagnostics).
    const std::vector<std::string>& skippedFeatures() const { return m_skipped; }

private:
    friend class SkeletonJsonReader;
    std::shared_ptr<Atlas> m_atlas;
    std::vector<BoneData> m_bones;
    std::vector<SlotData> m_slots;
    std::vector<Skin> m_skins;
    int m_defaultSkin = -1;
    std::vector<AnimationClip> m_animations;
    std::vector<RegionAttachment> m_attachments;
    std::vector<std::string> m_names;
    std::vector<std::string> m_skipped;
};

} // namespace engine
