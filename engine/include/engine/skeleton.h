// The pose of one skeleton: bone and slot values that animations change, the bones' world transforms
// and the attachments' corner positions in skeleton space (y up, the node's own space).
#pragma once

#include "engine/skeleton_data.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

/// A bone's current local values and its world transform (x axis (a, c), y axis (b, d)).
struct Bone {
    const BoneData* data = nullptr;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, shearX = 0.f, shearY = 0.f;
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, worldX = 0.f, worldY = 0.f;
};

/// A slot's current colour and attachment.
struct Slot {
    const SlotData* data = nullptr;
    Color4F color;
    int attachmentName = -1;                      ///< name id, -1 for none
    const RegionAttachment* attachment = nullptr; ///< resolved through the skins, null for none
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *m_data; }
    std::vector<Bone>& bones() { return m_bones; }
    const std::vector<Bone>& bones() const { return m_bones; }
    std::vector<Slot>& slots() { return m_slots; }
    const std::vector<Slot>& slots() const { return m_slots; }

    /// Bones and slots back to the values in the file.
    void setToSetupPose();
    void setBonesToSetupPose();
    /// Slot colours and attachments back to the file's; the draw order is the file's.
    void setSlotsToSetupPose();

    /// Uses the named skin for attachment lookups (the default skin still backs it); false when the
    /// skeleton has no such skin.
    bool setSkin(std::string_view name);
    const Skin* getSkin() const { return m_skin; }
    /// Shows the attachment with this name id in a slot (-1 hides it).
    void setAttachment(int slot, int nameId);

    /// Works out every bone's world transform from the local values, parents first.
    void updateWorldTransform();
    /// The four corners of a slot's attachment in skeleton space; false when the slot shows nothing.
    bool computeCorners(const Slot& slot, float out[8]) const;

    /// Tint of the whole skeleton.
    Color4F color;

private:
    const RegionAttachment* resolve(int slot, int nameId) const;

    std::shared_ptr<const SkeletonData> m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    const Skin* m_skin = nullptr;
};

} // namespace engine
