// Skeleton JSON reader: the export format of 2D skeletal-animation editors, in both its 3.x shape
// ("angle" keys, curve as a number plus c2..c4, skins as an object) and its 4.x shape ("value" keys,
// optional times, absolute bezier handles per channel, skins as an array). What this runtime does not
// show (meshes, constraints, events, draw order, ...) is skipped and named in one log line per file.
#include "engine/skeleton_data.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <set>
#include <unordered_map>

namespace engine {

using Json = nlohmann::json;

namespace {

// Turns skeleton JSON into SkeletonData and answers lookups by name on the result. loadFromFiles
// gets the atlas and the text, and parse gives the JSON tree to a SkeletonJsonReader, which fills
// the data in the order bones, slots, skins, animations because later stages store indices into
// earlier ones. A fault in the structure of bones or slots ends the load with a null result, while
// features that are passed over are gathered by name and logged. Positions and lengths are
// multiplied by the load scale as they are read, so later code works in scaled units.
constexpr const char* kTag = "skeleton";

// Converting a double beyond the range of float is undefined, so the value is clamped first: 1e300
// becomes FLT_MAX. NaN would pass through the clamp and is turned into 0 before it.
float toFloat(double v) {
    if (std::isnan(v)) return 0.f;
    return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// A value of the wrong type counts as absent. If o is not an object, find gives end() and the
// fallback is returned too, so callers need not check list elements first.
float num(const Json& o, const char* key, float fallback) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return fallback;
    return toFloat(it->get<double>());
}

// The pointer leads into the JSON tree and is good for as long as that tree lives; null stands for
// both a missing key and a value that is not a string.
const std::string* str(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return nullptr;
    return &it->get_ref<const std::string&>();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb"); channels that do not parse keep the fallback.
Color4F parseColor(const std::string* s, Color4F fallback) {
    if (!s) return fallback;
    float* out[4] = {&fallback.r, &fallback.g, &fallback.b, &fallback.a};
    // Reads two digits per channel while a full pair is left. "ff8000" gives r = 1, g = 128 / 255
    // and b = 0, and then stops at i = 3, so alpha keeps the fallback.
    for (size_t i = 0; i < 4 && i * 2 + 1 < s->size(); ++i) {
        int hi = hexDigit((*s)[i * 2]), lo = hexDigit((*s)[i * 2 + 1]);
        if (hi >= 0 && lo >= 0) *out[i] = float(hi * 16 + lo) / 255.f;
    }
    return fallback;
}

} // namespace

// Meant for one read of one file: it appends to m_data and gathers its reports as it goes. The
// data and the file name are held by reference and must outlive the reader. After a failed read,
// m_data is left partly filled and error() holds the reason.
class SkeletonJsonReader {
public:
    SkeletonJsonReader(SkeletonData& data, float scale, const std::string& file)
        : m_data(data), m_scale(scale), m_file(file) {}

    bool read(const Json& root);
    const std::set<std::string>& skipped() const { return m_skipped; }
    int missingRegions() const { return m_missingRegions; }
    const std::string& firstMissingRegion() const { return m_firstMissing; }
    const std::string& error() const { return m_error; }

private:
    // Returns false so that a caller can note the reason and leave in one statement.
    bool fail(std::string why) {
        m_error = std::move(why);
        return false;
    }
    int intern(const std::string& name);
    bool readBones(const Json& bones);
    bool readSlots(const Json& slots);
    void readSkin(const std::string& name, const Json& attachments, const Json* wholeSkin);
    void readRegion(Skin& skin, int slot, const std::string& key, const Json& att);
    void readAnimation(const std::string& name, const Json& anim);
    void readCurveTimeline(AnimationClip& anim, TimelineType type, int target, const Json& keys);
    void readAttachmentTimeline(AnimationClip& anim, int slot, const Json& keys);
    void readCurves(Timeline& tl, const Json& keys, bool scaled);

    SkeletonData& m_data;
    float m_scale;
    const std::string& m_file;
    int m_major = 0; // editor version, 0 when the file does not say
    std::unordered_map<std::string, int> m_nameIds;
    std::set<std::string> m_skipped;
    int m_missingRegions = 0;
    std::string m_firstMissing;
    std::string m_error;
};

// Gives equal names equal ids. emplace inserts nothing for a known name; a new one gets the
// current size of m_names, which is the place it is then pushed to. The first two names get 0 and
// 1, and repeating the first gives 0 again. Ids are never negative, which leaves -1 free for "no
// attachment".
int SkeletonJsonReader::intern(const std::string& name) {
    auto [it, added] = m_nameIds.emplace(name, int(m_data.m_names.size()));
    if (added) m_data.m_names.push_back(name);
    return it->second;
}

bool SkeletonJsonReader::read(const Json& root) {
    if (!root.is_object()) return fail("not a JSON object");
    auto header = root.find("skeleton");
    if (header != root.end()) {
        // The check for a leading digit keeps m_major at 0 for text that is no version. atoi stops
        // at the first dot, so "3.8" gives 3. readCurves uses the number to tell the two curve
        // shapes apart.
        if (const std::string* v = str(*header, "spine");
            v && !v->empty() && v->front() >= '0' && v->front() <= '9')
            m_major = std::atoi(v->c_str());
    }
    auto bones = root.find("bones");
    if (bones == root.end() || !bones->is_array() || bones->empty()) return fail("no bones");
    if (!readBones(*bones)) return false;
    // A file may lack slots, but when they are present they must be read before the skins, because
    // readSkin makes one list per slot and looks slots up by name.
    if (auto slots = root.find("slots"); slots != root.end() && !readSlots(*slots)) return false;

    if (auto skins = root.find("skins"); skins != root.end()) {
        if (skins->is_array()) {
            for (const Json& skin : *skins) {
                const std::string* name = str(skin, "name");
                auto atts = skin.find("attachments");
                // A skin without a name is taken as "default". One without attachments is stored
                // as well, with empty lists, so that its name can still be selected.
                readSkin(name ? *name : std::string("default"), atts != skin.end() ? *atts : Json::object(),
                         &skin);
            }
        } else if (skins->is_object()) {
            for (auto it = skins->begin(); it != skins->end(); ++it)
                readSkin(it.key(), it.value(), nullptr);
        }
    }
    // The loop does not stop at a match, so the last of several skins named "default" is the one
    // used.
    for (size_t i = 0; i < m_data.m_skins.size(); ++i)
        if (m_data.m_skins[i].name == "default") m_data.m_defaultSkin = int(i);
    // Files that name their only skin otherwise ("Default") still show it without a setSkin call.
    if (m_data.m_defaultSkin < 0 && !m_data.m_skins.empty()) m_data.m_defaultSkin = 0;

    static const char* const kConstraintKeys[][2] = {{"ik", "IK constraints"},
                                                     {"transform", "transform constraints"},
                                                     {"path", "path constraints"},
                                                     {"physics", "physics constraints"},
                                                     {"events", "events"}};
    for (const auto& [key, feature] : kConstraintKeys) {
        // Editors may write these keys with nothing in them, and an empty list or object is not
        // worth a report.
        auto it = root.find(key);
        if (it != root.end() && !it->empty()) m_skipped.insert(feature);
    }

    // Comes last because timelines refer to bones and slots by name and are stored with their
    // indices.
    if (auto anims = root.find("animations"); anims != root.end() && anims->is_object()) {
        for (auto it = anims->begin(); it != anims->end(); ++it)
            if (it.value().is_object()) readAnimation(it.key(), it.value());
    }
    return true;
}

// Stores the bones in file order, with index equal to the position in m_bones. Skeleton relies on
// this when it uses a parent index directly on its own bone list.
bool SkeletonJsonReader::readBones(const Json& bones) {
    for (const Json& b : bones) {
        const std::string* name = str(b, "name");
        if (!name) return fail("a bone without a name");
        BoneData bone;
        bone.name = *name;
        bone.index = int(m_data.m_bones.size());
        if (const std::string* parent = str(b, "parent")) {
            // The search sees the bones stored so far, so a parent must stand before its children.
            // This gives Skeleton::updateWorldTransform its order and rules out cycles: a bone
            // that names itself is not stored yet and fails here as well.
            bone.parent = m_data.findBone(*parent);
            if (bone.parent < 0) return fail("bone " + *name + ": unknown parent " + *parent);
        }
        // Lengths and offsets take the load scale, while angles and factors do not. At scale 0.5
        // an x of 100 becomes 50, but a rotation of 90 stays 90.
        bone.length = num(b, "length", 0.f) * m_scale;
        bone.x = num(b, "x", 0.f) * m_scale;
        bone.y = num(b, "y", 0.f) * m_scale;
        bone.rotation = num(b, "rotation", 0.f);
        bone.scaleX = num(b, "scaleX", 1.f);
        bone.scaleY = num(b, "scaleY", 1.f);
        bone.shearX = num(b, "shearX", 0.f);
        bone.shearY = num(b, "shearY", 0.f);
        // The mode may stand under either key, and "transform" wins if both are there. A word not
        // in the list below leaves the bone's default mode.
        const std::string* inherit = str(b, "transform");
        if (!inherit) inherit = str(b, "inherit");
        if (inherit) {
            if (*inherit == "onlyTranslation")
                bone.inherit = BoneInherit::OnlyTranslation;
            else if (*inherit == "noRotationOrReflection")
                bone.inherit = BoneInherit::NoRotationOrReflection;
            else if (*inherit == "noScale")
                bone.inherit = BoneInherit::NoScale;
            else if (*inherit == "noScaleOrReflection")
                bone.inherit = BoneInherit::NoScaleOrReflection;
        }
        m_data.m_bones.push_back(std::move(bone));
    }
    return true;
}

// Stores the slots in file order, so index equals the position in m_slots; the lists in each skin
// are addressed by the same number. Unlike an unknown slot in a skin, a slot on an unknown bone
// ends the load, since computeCorners uses the bone index without a check.
bool SkeletonJsonReader::readSlots(const Json& slots) {
    if (!slots.is_array()) return fail("slots is not a list");
    for (const Json& s : slots) {
        const std::string* name = str(s, "name");
        const std::string* boneName = str(s, "bone");
        if (!name || !boneName) return fail("a slot without a name or bone");
        SlotData slot;
        slot.name = *name;
        slot.index = int(m_data.m_slots.size());
        slot.bone = m_data.findBone(*boneName);
        if (slot.bone < 0) return fail("slot " + *name + ": unknown bone " + *boneName);
        slot.color = parseColor(str(s, "color"), Color4F{});
        if (s.contains("dark")) m_skipped.insert("two-colour tint");
        // Shares its ids with the skin keys and the attachment timelines, so the runtime compares
        // numbers instead of strings.
        if (const std::string* att = str(s, "attachment")) slot.attachmentName = intern(*att);
        if (const std::string* blend = str(s, "blend")) {
            if (*blend == "additive")
                slot.blend = SkeletonBlend::Additive;
            else if (*blend == "multiply")
                slot.blend = SkeletonBlend::Multiply;
            else if (*blend == "screen")
                slot.blend = SkeletonBlend::Screen;
        }
        m_data.m_slots.push_back(std::move(slot));
    }
    return true;
}

void SkeletonJsonReader::readSkin(const std::string& name, const Json& attachments, const Json* wholeSkin) {
    Skin skin;
    skin.name = name;
    // Sized before any region is read, because readRegion addresses the list by slot index.
    skin.bySlot.resize(m_data.m_slots.size());
    if (wholeSkin) {
        for (const char* key : {"bones", "ik", "transform", "path", "physics"})
            if (auto it = wholeSkin->find(key); it != wholeSkin->end() && !it->empty())
                m_skipped.insert("skin constraints");
    }
    if (attachments.is_object()) {
        for (auto slotIt = attachments.begin(); slotIt != attachments.end(); ++slotIt) {
            int slot = m_data.findSlot(slotIt.key());
            // The rest of the skin is still read; one bad entry costs its own attachments and a
            // word in the log.
            if (slot < 0 || !slotIt.value().is_object()) {
                m_skipped.insert("attachments of unknown slots");
                continue;
            }
            for (auto attIt = slotIt.value().begin(); attIt != slotIt.value().end(); ++attIt) {
                if (!attIt.value().is_object()) continue;
                const std::string* type = str(attIt.value(), "type");
                // An attachment without a type is a region. Other types are reported under their
                // own name, so "mesh" appears as "mesh attachments".
                if (type && *type != "region") {
                    m_skipped.insert(*type + " attachments");
                    continue;
                }
                readRegion(skin, slot, attIt.key(), attIt.value());
            }
        }
    }
    m_data.m_skins.push_back(std::move(skin));
}

// Builds one picture attachment and works out its four corners in the bone's space once, so that
// drawing needs just the bone's matrix. The attachment goes into the list shared by all skins, and
// the skin records under which key it is found.
void SkeletonJsonReader::readRegion(Skin& skin, int slot, const std::string& key, const Json& att) {
    RegionAttachment a;
    const std::string* name = str(att, "name");
    // The key, the name and the path may differ, each standing in for the next when that is
    // absent. Key "eye" with path "face/eye" is looked up in the atlas as "face/eye", yet slots
    // and timelines ask for it as "eye".
    a.name = name ? *name : key;
    const std::string* path = str(att, "path");
    a.path = path ? *path : a.name;
    a.x = num(att, "x", 0.f) * m_scale;
    a.y = num(att, "y", 0.f) * m_scale;
    a.rotation = num(att, "rotation", 0.f);
    a.scaleX = num(att, "scaleX", 1.f);
    a.scaleY = num(att, "scaleY", 1.f);
    a.width = num(att, "width", 32.f) * m_scale;
    a.height = num(att, "height", 32.f) * m_scale;
    a.color = parseColor(str(att, "color"), Color4F{});
    // A missing picture does not stop the load. The attachment is kept with a null region, and the
    // first such path is remembered for the log along with the count.
    a.region = m_data.m_atlas ? m_data.m_atlas->findRegion(a.path) : nullptr;
    if (!a.region) {
        if (m_missingRegions++ == 0) m_firstMissing = a.path;
    }

    // The picture's rectangle around (0, 0), shrunk to the packed pixels when the atlas trimmed them.
    float left = -a.width * 0.5f * a.scaleX, bottom = -a.height * 0.5f * a.scaleY;
    float right = -left, top = -bottom;
    if (a.region && a.region->originalWidth > 0 && a.region->originalHeight > 0) {
        // Units per original pixel, used to place the packed part inside the full picture. With a
        // width of 50, 100 original pixels, an offset of 10 and 60 packed pixels, sx is 0.5: left
        // moves from -25 to -20, and right becomes -20 + 30 = 10. A negative scale makes sx
        // negative too, so the mirrored picture is trimmed on the correct side.
        float sx = a.width / float(a.region->originalWidth) * a.scaleX;
        float sy = a.height / float(a.region->originalHeight) * a.scaleY;
        left += float(a.region->offsetX) * sx;
        bottom += float(a.region->offsetY) * sy;
        right = left + float(a.region->width) * sx;
        top = bottom + float(a.region->height) * sy;
    }
    const double rad = double(a.rotation) * std::numbers::pi / 180.0;
    const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
    // The order is bottom left, bottom right, top right, top left. SkeletonAnimation::ensurePose
    // lays out its texture coordinates in the same order, so the two must change together.
    const float local[8] = {left, bottom, right, bottom, right, top, left, top};
    for (int i = 0; i < 4; ++i) {
        float lx = local[i * 2], ly = local[i * 2 + 1];
        a.corners[i * 2] = a.x + lx * cs - ly * sn;
        a.corners[i * 2 + 1] = a.y + lx * sn + ly * cs;
    }
    // Skins keep an index rather than a pointer, because the vector may move its elements as later
    // attachments are added. It must be taken before the push for it to name the new element.
    int index = int(m_data.m_attachments.size());
    m_data.m_attachments.push_back(std::move(a));
    // Filed under the key and not under a.name, since the key is what slots and attachment
    // timelines refer to.
    skin.bySlot[size_t(slot)].emplace_back(intern(key), index);
}

namespace {

struct TimelineKind {
    const char* key;
    TimelineType type;
    int channels;
};

// Keys are compared exactly, including case, and one that is not in this table is reported as
// skipped by readAnimation.
constexpr TimelineKind kBoneTimelines[] = {
    {"rotate", TimelineType::Rotate, 1},         {"translate", TimelineType::Translate, 2},
    {"translatex", TimelineType::TranslateX, 1}, {"translatey", TimelineType::TranslateY, 1},
    {"scale", TimelineType::Scale, 2},           {"scalex", TimelineType::ScaleX, 1},
    {"scaley", TimelineType::ScaleY, 1},         {"shear", TimelineType::Shear, 2},
    {"shearx", TimelineType::ShearX, 1},         {"sheary", TimelineType::ShearY, 1},
};

// These are the timelines whose values are distances, so both their keys and their curve handles
// take the load scale.
bool isTranslate(TimelineType t) {
    return t == TimelineType::Translate || t == TimelineType::TranslateX || t == TimelineType::TranslateY;
}

// A key may leave out its value. Scale then reads as 1, because 0 would shrink the bone to
// nothing; the other types read as 0.
float defaultValue(TimelineType t) {
    return (t == TimelineType::Scale || t == TimelineType::ScaleX || t == TimelineType::ScaleY) ? 1.f : 0.f;
}

} // namespace

// Gathers the timelines of bones and slots into one flat list, each carrying the index of its
// target. Parts that cannot be used are noted and passed over, so an animation is stored even if
// no timeline is left and can still be found by name.
void SkeletonJsonReader::readAnimation(const std::string& name, const Json& anim) {
    AnimationClip animation;
    animation.name = name;
    for (auto it = anim.begin(); it != anim.end(); ++it) {
        const std::string& key = it.key();
        if (key == "bones" && it->is_object()) {
            for (auto b = it->begin(); b != it->end(); ++b) {
                int bone = m_data.findBone(b.key());
                if (bone < 0 || !b->is_object()) {
                    m_skipped.insert("timelines of unknown bones");
                    continue;
                }
                for (auto t = b->begin(); t != b->end(); ++t) {
                    const TimelineKind* kind = nullptr;
                    for (const TimelineKind& k : kBoneTimelines)
                        if (t.key() == k.key) kind = &k;
                    if (!kind) {
                        m_skipped.insert("bone " + t.key() + " timelines");
                        continue;
                    }
                    readCurveTimeline(animation, kind->type, bone, t.value());
                }
            }
        } else if (key == "slots" && it->is_object()) {
            for (auto s = it->begin(); s != it->end(); ++s) {
                int slot = m_data.findSlot(s.key());
                if (slot < 0 || !s->is_object()) {
                    m_skipped.insert("timelines of unknown slots");
                    continue;
                }
                for (auto t = s->begin(); t != s->end(); ++t) {
                    const std::string& tk = t.key();
                    // "color" and "rgba" both carry four channels and end up as the same type of
                    // timeline, while "rgb" leaves alpha to a timeline of its own.
                    if (tk == "attachment")
                        readAttachmentTimeline(animation, slot, t.value());
                    else if (tk == "color" || tk == "rgba")
                        readCurveTimeline(animation, TimelineType::Rgba, slot, t.value());
                    else if (tk == "rgb")
                        readCurveTimeline(animation, TimelineType::Rgb, slot, t.value());
                    else if (tk == "alpha")
                        readCurveTimeline(animation, TimelineType::Alpha, slot, t.value());
                    else
                        m_skipped.insert("slot " + tk + " timelines");
                }
            }
        } else if (key == "drawOrder" || key == "draworder") {
            m_skipped.insert("draw order timelines");
        } else if (key == "deform" || key == "attachments") {
            m_skipped.insert("mesh deform timelines");
        } else if (key == "ik") {
            m_skipped.insert("IK constraints");
        } else if (key == "events") {
            m_skipped.insert("events");
        } else {
            m_skipped.insert(key + " timelines");
        }
    }
    // Times never run backwards within a timeline, so its last one is its latest. Timelines that
    // end at 0.8 and 1.5 make the animation last 1.5.
    for (const Timeline& tl : animation.timelines)
        if (!tl.times.empty()) animation.duration = std::max(animation.duration, tl.times.back());
    m_data.m_animations.push_back(std::move(animation));
}

void SkeletonJsonReader::readCurveTimeline(AnimationClip& anim, TimelineType type, int target,
                                           const Json& keys) {
    // A timeline without keys is not stored, so each stored one has at least one time.
    if (!keys.is_array() || keys.empty()) return;
    Timeline tl;
    tl.type = type;
    tl.target = target;
    // Sets the stride of values and curves: channel j of key i lies at i * channels + j. The
    // switch below must push exactly this many values per key, or readCurves would pick up those
    // of other keys.
    tl.channels =
        (type == TimelineType::Translate || type == TimelineType::Scale || type == TimelineType::Shear) ? 2
        : type == TimelineType::Rgba                                                                    ? 4
        : type == TimelineType::Rgb                                                                     ? 3
                                                                                                        : 1;
    const float valueScale = isTranslate(type) ? m_scale : 1.f;
    for (const Json& k : keys) {
        // Takes the larger of this time and the one before, so 0, 0.5, 0.3 becomes 0, 0.5, 0.5,
        // and a negative first time becomes 0. readCurves needs this order, since std::clamp is
        // undefined when its lower bound is above the upper one.
        float t = std::max(num(k, "time", 0.f), tl.times.empty() ? 0.f : tl.times.back());
        tl.times.push_back(t);
        switch (type) {
        case TimelineType::Rotate: {
            // "angle" counts when there is no numeric "value"; with neither, the rotation is 0.
            float v = num(k, "value", num(k, "angle", 0.f));
            tl.values.push_back(v);
            break;
        }
        case TimelineType::Translate:
        case TimelineType::Scale:
        case TimelineType::Shear:
            tl.values.push_back(num(k, "x", defaultValue(type)) * valueScale);
            tl.values.push_back(num(k, "y", defaultValue(type)) * valueScale);
            break;
        case TimelineType::Rgba:
        case TimelineType::Rgb: {
            Color4F c = parseColor(str(k, "color"), Color4F{});
            tl.values.push_back(c.r);
            tl.values.push_back(c.g);
            tl.values.push_back(c.b);
            if (type == TimelineType::Rgba) tl.values.push_back(c.a);
            break;
        }
        default:
            tl.values.push_back(num(k, "value", defaultValue(type)) * valueScale);
            break;
        }
    }
    // Has to wait until all keys are read, because a curve needs the time and value of the key
    // after it.
    readCurves(tl, keys, isTranslate(type));
    anim.timelines.push_back(std::move(tl));
}

// Fills one curve per key and channel, in the same layout as values. A curve describes the way
// from its key to the next, so the last key keeps the default one, as does a key without "curve".
void SkeletonJsonReader::readCurves(Timeline& tl, const Json& keys, bool scaled) {
    const size_t n = tl.frames();
    const int ch = tl.channels;
    tl.curves.assign(n * size_t(ch), Curve{});
    for (size_t i = 0; i + 1 < n; ++i) {
        // The JSON key and the stored time share the index i because readCurveTimeline pushes one
        // time for each element, even a malformed one.
        const Json& k = keys[i];
        auto c = k.find("curve");
        if (c == k.end()) continue;
        const float t0 = tl.times[i], t1 = tl.times[i + 1];
        auto clampTime = [&](float t) { return std::clamp(t, t0, t1); };
        Curve* out = &tl.curves[i * size_t(ch)];
        if (c->is_string()) {
            // Stepping applies to all channels of the key at once. Any other word leaves the
            // default curve.
            if (*c == "stepped")
                for (int j = 0; j < ch; ++j)
                    out[j].type = CurveType::Stepped;
            continue;
        }
        // Handles as fractions of the key-to-key step (3.x), shared by all channels.
        float norm[4];
        bool normalized = false;
        if (c->is_number()) {
            // The number itself is the first handle's time fraction, and absent parts fall back to
            // 0, 1, 1. A lone 0.25 gives the handles (0.25, 0) and (1, 1).
            norm[0] = toFloat(c->get<double>());
            norm[1] = num(k, "c2", 0.f);
            norm[2] = num(k, "c3", 1.f);
            norm[3] = num(k, "c4", 1.f);
            normalized = true;
        } else if (c->is_array()) {
            auto at = [&](size_t j) {
                return j < c->size() && (*c)[j].is_number() ? toFloat((*c)[j].get<double>()) : 0.f;
            };
            // Without a version of 4 or more, the length decides where it can. For a two-channel
            // timeline, eight numbers are absolute handles and four are shared fractions. A single
            // channel has four numbers in both shapes, so there the version alone decides, and an
            // unknown one means fractions.
            const bool absolute = m_major >= 4 || (ch > 1 && c->size() >= size_t(4 * ch));
            if (!absolute) {
                // Too few numbers for two handles: the key keeps its default curve.
                if (c->size() < 4) continue;
                for (size_t j = 0; j < 4; ++j)
                    norm[j] = at(j);
                normalized = true;
            } else {
                // Absolute handles (4.x): time and value per channel, four numbers each.
                const float vs = scaled ? m_scale : 1.f;
                for (int j = 0; j < ch; ++j) {
                    size_t base = size_t(j) * 4;
                    // A list that is too short serves the channels it covers in full, and the rest
                    // keep the default curve. Four numbers for two channels set the first one.
                    if (base + 3 >= c->size()) break;
                    // Handle times are held between the two keys so that the curve cannot run back
                    // in time. Values are not limited, which lets a curve overshoot; for positions
                    // they take the load scale, just as the keys did.
                    out[j] = {CurveType::Bezier, clampTime(at(base)), at(base + 1) * vs,
                              clampTime(at(base + 2)), at(base + 3) * vs};
                }
            }
        }
        if (normalized) {
            // Turns the shared fractions into each channel's own times and values. From time 1 to
            // 3 and value 10 to 20, the fractions 0.25, 0.1, 0.75, 1 give the handles (1.5, 11)
            // and (2.5, 20). The key values are already scaled, so the load scale must not be
            // applied again.
            for (int j = 0; j < ch; ++j) {
                float v0 = tl.values[i * size_t(ch) + size_t(j)],
                      v1 = tl.values[(i + 1) * size_t(ch) + size_t(j)];
                out[j] = {CurveType::Bezier, t0 + std::clamp(norm[0], 0.f, 1.f) * (t1 - t0),
                          v0 + norm[1] * (v1 - v0), t0 + std::clamp(norm[2], 0.f, 1.f) * (t1 - t0),
                          v0 + norm[3] * (v1 - v0)};
            }
        }
    }
}

// Stores one name id per time and no values or curves, since a slot switches pictures at once.
// Times are kept from running backwards, as for the other timelines.
void SkeletonJsonReader::readAttachmentTimeline(AnimationClip& anim, int slot, const Json& keys) {
    if (!keys.is_array() || keys.empty()) return;
    Timeline tl;
    tl.type = TimelineType::Attachment;
    tl.target = slot;
    tl.channels = 0;
    for (const Json& k : keys) {
        tl.times.push_back(std::max(num(k, "time", 0.f), tl.times.empty() ? 0.f : tl.times.back()));
        const std::string* name = str(k, "name");
        // A missing or null name becomes -1, the id with which Skeleton::setAttachment empties a
        // slot.
        tl.names.push_back(name ? intern(*name) : -1);
    }
    anim.timelines.push_back(std::move(tl));
}

// SkeletonData -----------------------------------------------------------------------------------------

std::shared_ptr<SkeletonData> SkeletonData::parse(std::string_view json, std::shared_ptr<Atlas> atlas,
                                                  float scale, const std::string& fileName) {
    try {
        // The last argument turns parse exceptions off, so bad text comes back as a discarded
        // value and gets its own message. The catch below is for what may still be thrown while
        // the tree is walked or memory is taken.
        Json root = Json::parse(json.begin(), json.end(), nullptr, false);
        if (root.is_discarded()) {
            ENGINE_LOGE(kTag, "%s: not valid JSON", fileName.c_str());
            return nullptr;
        }
        auto data = std::make_shared<SkeletonData>();
        // Must be in place before the read, because readRegion searches it. A null atlas is
        // accepted, and each region then counts as missing.
        data->m_atlas = std::move(atlas);
        SkeletonJsonReader reader(*data, scale, fileName);
        // On failure the half-filled data is released with its pointer, so callers get a complete
        // skeleton or null.
        if (!reader.read(root)) {
            ENGINE_LOGE(kTag, "%s: not a skeleton: %s", fileName.c_str(), reader.error().c_str());
            return nullptr;
        }
        // The set has already sorted the names and dropped repeats, so a feature used by many
        // attachments is listed once.
        data->m_skipped.assign(reader.skipped().begin(), reader.skipped().end());
        if (!data->m_skipped.empty()) {
            std::string list;
            for (const std::string& f : data->m_skipped)
                list += (list.empty() ? "" : ", ") + f;
            ENGINE_LOGW(kTag, "%s: skipped what this runtime does not show: %s", fileName.c_str(),
                        list.c_str());
        }
        if (reader.missingRegions() > 0)
            ENGINE_LOGW(kTag, "%s: %d region attachments not in the atlas (first: %s); they are not drawn",
                        fileName.c_str(), reader.missingRegions(), reader.firstMissingRegion().c_str());
        return data;
    } catch (const std::exception& e) {
        ENGINE_LOGE(kTag, "%s: cannot load: %s", fileName.c_str(), e.what());
        return nullptr;
    }
}

std::shared_ptr<SkeletonData> SkeletonData::loadFromFiles(const std::string& jsonFile,
                                                          const std::string& atlasFile, float scale) {
    // Without an atlas the skeleton text is not read at all.
    auto atlas = Atlas::loadFromFile(atlasFile);
    if (!atlas) return nullptr;
    auto text = FileUtils::getInstance()->getStringFromFile(jsonFile);
    if (!text) {
        ENGINE_LOGE(kTag, "cannot read skeleton %s", jsonFile.c_str());
        return nullptr;
    }
    return parse(*text, std::move(atlas), scale, jsonFile);
}

// Searches in file order, so the first of several bones with the same name wins. The reader calls
// it while the list is still growing and counts on -1 for a name not stored yet.
int SkeletonData::findBone(std::string_view name) const {
    for (const BoneData& b : m_bones)
        if (b.name == name) return b.index;
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    for (const SlotData& s : m_slots)
        if (s.name == name) return s.index;
    return -1;
}

// The pointer leads into m_skins and lasts as long as this data. Skeleton can keep it as its
// current skin because it also shares ownership of the data.
const Skin* SkeletonData::findSkin(std::string_view name) const {
    for (const Skin& s : m_skins)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationClip* SkeletonData::findAnimation(std::string_view name) const {
    for (const AnimationClip& a : m_animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Looks up an id without adding one, unlike the reader's intern; -1 means that no slot, skin or
// timeline in the file used the name.
int SkeletonData::findName(std::string_view name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) return int(i);
    return -1;
}

// Accepts any id, including the -1 of an empty slot. The fallback is static because the returned
// reference has to outlive the call.
const std::string& SkeletonData::nameOf(int id) const {
    static const std::string kNone;
    return id >= 0 && size_t(id) < m_names.size() ? m_names[size_t(id)] : kNone;
}

} // namespace engine
