// Skeleton pose: setup values, skin lookups and the world transforms of the bones.
#include "engine/skeleton.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Holds a posable copy of the bones and slots of shared skeleton data and turns local bone values
// into world matrices. Bones and slots point back into the data that m_data keeps alive, and
// attachment names are looked up in the current skin before the default one. Local changes show in
// the matrices after updateWorldTransform, and computeCorners reads whatever that pass last left
// there.
constexpr float kDegToRad = float(std::numbers::pi / 180.0);

} // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    m_bones.resize(m_data->bones().size());
    for (size_t i = 0; i < m_bones.size(); ++i)
        m_bones[i].data = &m_data->bones()[i];
    m_slots.resize(m_data->slots().size());
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].data = &m_data->slots()[i];
    // Reads through the data pointers of bones and slots, so both loops above have to be done
    // first.
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : m_bones) {
        const BoneData& d = *b.data;
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
        b.shearX = d.shearX;
        b.shearY = d.shearY;
    }
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].color = m_slots[i].data->color;
        setAttachment(int(i), m_slots[i].data->attachmentName);
    }
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* skin = m_data->findSkin(name);
    if (!skin) return false;
    m_skin = skin;
    // Names stay and pointers are looked up anew; a slot whose name is in neither this skin nor
    // the default one becomes empty but keeps its name for a later skin.
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].attachment = resolve(int(i), m_slots[i].attachmentName);
    return true;
}

void Skeleton::setAttachment(int slot, int nameId) {
    if (slot < 0 || size_t(slot) >= m_slots.size()) return;
    Slot& s = m_slots[size_t(slot)];
    // A name that found nothing before is not skipped here, so asking for it again repeats the
    // lookup.
    if (s.attachmentName == nameId && (s.attachment || nameId < 0)) return;
    s.attachmentName = nameId;
    s.attachment = resolve(slot, nameId);
}

const RegionAttachment* Skeleton::resolve(int slot, int nameId) const {
    if (nameId < 0) return nullptr;
    int index = m_skin ? m_skin->find(slot, nameId) : -1;
    if (index < 0 && m_data->defaultSkin() >= 0)
        index = m_data->skins()[size_t(m_data->defaultSkin())].find(slot, nameId);
    return index < 0 ? nullptr : &m_data->attachments()[size_t(index)];
}

void Skeleton::updateWorldTransform() {
    // One forward pass is enough because the reader refuses a bone whose parent is not stored
    // before it, so the parent's matrix is already new.
    for (Bone& bone : m_bones) {
        const BoneData& d = *bone.data;
        const float rx = (bone.rotation + bone.shearX) * kDegToRad;
        // The y axis stands 90 degrees ahead of x: with rotation and shear 0 and scale 1, a and d
        // are 1 and b and c about 0.
        const float ry = (bone.rotation + 90.f + bone.shearY) * kDegToRad;
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        if (d.parent < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = m_bones[size_t(d.parent)];
        // The position goes through the parent's full matrix in each inherit mode; the switch
        // below changes the axes alone.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        switch (d.inherit) {
        case BoneInherit::Normal:
            break;
        case BoneInherit::OnlyTranslation:
            pa = 1.f, pb = 0.f, pc = 0.f, pd = 1.f;
            break;
        case BoneInherit::NoRotationOrReflection: {
            // The parent's scale along its own axes, without its turn.
            const float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
            pa = sx, pb = 0.f, pc = 0.f, pd = sy;
            break;
        }
        case BoneInherit::NoScale:
        case BoneInherit::NoScaleOrReflection: {
            // The parent's turn, without its scale.
            const float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
            // An axis of zero length stays zero, since dividing by it would spread NaN to the
            // children.
            if (sx > 0.f) pa /= sx, pc /= sx;
            if (sy > 0.f) pb /= sy, pd /= sy;
            // A negative determinant means a mirrored parent. With pa = -1 and pd = 1 it is -1, so
            // pd becomes -1 and a plain half turn is left.
            if (d.inherit == BoneInherit::NoScaleOrReflection && pa * pd - pb * pc < 0.f) pb = -pb, pd = -pd;
            break;
        }
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

bool Skeleton::computeCorners(const Slot& slot, float out[8]) const {
    const RegionAttachment* att = slot.attachment;
    if (!att) return false;
    const Bone& bone = m_bones[size_t(slot.data->bone)];
    for (int i = 0; i < 4; ++i) {
        const float lx = att->corners[i * 2], ly = att->corners[i * 2 + 1];
        out[i * 2] = bone.a * lx + bone.b * ly + bone.worldX;
        out[i * 2 + 1] = bone.c * lx + bone.d * ly + bone.worldY;
    }
    return true;
}

} // namespace engine
