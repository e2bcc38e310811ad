// Keyed timelines evaluated at a time, and the tracks that play animations over a skeleton.
#include "engine/skeleton_animation_state.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Timelines -----------------------------------------------------------------------------------------------

namespace {

// Bisection steps to invert a curve's time: 2^-24 of the key-to-key step is finer than a float shows.
constexpr int kBezierSteps = 24;

float bezier(float p0, float p1, float p2, float p3, float s) {
    const float u = 1.f - s;
    return u * u * u * p0 + 3.f * u * u * s * p1 + 3.f * u * s * s * p2 + s * s * s * p3;
}

} // namespace

// Index of the last key at or before `time`, or -1 before the first. With keys at 0, 0.5 and 1,
// both 0.5 and 0.7 give 1. The times must be sorted for the binary search.
int Timeline::frameAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return int(it - times.begin()) - 1;
}

// Values are stored key by key: with 4 channels, channel 1 of key 2 is at 2 * 4 + 1 = 9. Past the
// last key its value is held. A time before the first key uses the first segment, so poseTimeline
// handles that case itself.
float Timeline::valueAt(float time, int channel) const {
    const int i = std::max(frameAt(time), 0);
    const size_t ch = size_t(channels);
    const float v0 = values[size_t(i) * ch + size_t(channel)];
    if (size_t(i) + 1 >= times.size()) return v0;
    const float v1 = values[(size_t(i) + 1) * ch + size_t(channel)];
    const float t0 = times[size_t(i)], t1 = times[size_t(i) + 1];
    const Curve& c = curves[size_t(i) * ch + size_t(channel)];
    switch (c.type) {
    case CurveType::Stepped:
        return v0;
    case CurveType::Linear:
        // Keys 10 at 1 s and 20 at 2 s give 10 + 10 * 0.25 / 1 = 12.5 at 1.25 s. The test keeps
        // two keys at the same time from dividing by zero.
        return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    case CurveType::Bezier: {
        // Find where the curve's time reaches `time`; its value there is the answer.
        float lo = 0.f, hi = 1.f;
        for (int step = 0; step < kBezierSteps; ++step) {
            const float mid = (lo + hi) * 0.5f;
            // The control points are absolute times and values. Halving works only where the
            // curve's time rises steadily with s, since each step drops the half that cannot hold
            // `time`.
            if (bezier(t0, c.cx1, c.cx2, t1, mid) < time)
                lo = mid;
            else
                hi = mid;
        }
        return bezier(v0, c.cy1, c.cy2, v1, (lo + hi) * 0.5f);
    }
    }
    return v0;
}

namespace {

// Poses one property; `time` below the first key (or `setup`) gives back the file's value.
void poseTimeline(const Timeline& tl, float time, bool setup, Skeleton& skeleton) {
    if (tl.times.empty()) return;
    // Once this is false, `time` is at or after the first key, so frameAt cannot return -1 in the
    // attachment case below.
    const bool before = setup || time < tl.times.front();
    auto value = [&](int ch) { return tl.valueAt(time, ch); };
    switch (tl.type) {
    case TimelineType::Attachment: {
        const SlotData& sd = skeleton.data().slots()[size_t(tl.target)];
        skeleton.setAttachment(tl.target, before ? sd.attachmentName : tl.names[size_t(tl.frameAt(time))]);
        return;
    }
    case TimelineType::Rgba:
    case TimelineType::Rgb:
    case TimelineType::Alpha: {
        Slot& slot = skeleton.slots()[size_t(tl.target)];
        const Color4F& sc = slot.data->color;
        if (tl.type == TimelineType::Alpha) {
            slot.color.a = before ? sc.a : value(0);
            return;
        }
        slot.color.r = before ? sc.r : value(0);
        slot.color.g = before ? sc.g : value(1);
        slot.color.b = before ? sc.b : value(2);
        // An Rgb timeline leaves alpha as it is, so a separate Alpha timeline can drive it.
        if (tl.type == TimelineType::Rgba) slot.color.a = before ? sc.a : value(3);
        return;
    }
    default:
        break;
    }
    // Only now is the target read as a bone index; for the attachment and colour types handled
    // above it is a slot index.
    Bone& bone = skeleton.bones()[size_t(tl.target)];
    const BoneData& d = *bone.data;
    switch (tl.type) {
    case TimelineType::Rotate:
        // Keys are relative to the setup pose. Rotation, translation and shear add to it, so setup
        // 30 with key 15 gives 30 + 15 = 45; scale multiplies, so setup 2 with key 1.5 gives 3.
        // The neutral values are therefore 0 and 1.
        bone.rotation = d.rotation + (before ? 0.f : value(0));
        break;
    case TimelineType::Translate:
        bone.x = d.x + (before ? 0.f : value(0));
        bone.y = d.y + (before ? 0.f : value(1));
        break;
    case TimelineType::TranslateX:
        bone.x = d.x + (before ? 0.f : value(0));
        break;
    case TimelineType::TranslateY:
        bone.y = d.y + (before ? 0.f : value(0));
        break;
    case TimelineType::Scale:
        bone.scaleX = d.scaleX * (before ? 1.f : value(0));
        bone.scaleY = d.scaleY * (before ? 1.f : value(1));
        break;
    case TimelineType::ScaleX:
        bone.scaleX = d.scaleX * (before ? 1.f : value(0));
        break;
    case TimelineType::ScaleY:
        bone.scaleY = d.scaleY * (before ? 1.f : value(0));
        break;
    case TimelineType::Shear:
        bone.shearX = d.shearX + (before ? 0.f : value(0));
        bone.shearY = d.shearY + (before ? 0.f : value(1));
        break;
    case TimelineType::ShearX:
        bone.shearX = d.shearX + (before ? 0.f : value(0));
        break;
    case TimelineType::ShearY:
        bone.shearY = d.shearY + (before ? 0.f : value(0));
        break;
    default:
        break;
    }
}

} // namespace

// Track entries ---------------------------------------------------------------------------------------------

float TrackEntry::getAnimationTime() const {
    const float duration = m_animation->duration;
    const float t = std::max(m_trackTime, 0.f);
    // A loop wraps, so 2.5 s of a 1 s clip reads 0.5 and exactly 2 s reads 0. A clip of no length
    // stays at 0, which also avoids fmod by zero. Without a loop the last pose is held.
    if (m_loop) return duration > 0.f ? std::fmod(t, duration) : 0.f;
    return std::min(t, duration);
}

// AnimationClip state
// -------------------------------------------------------------------------------------------

AnimationState::AnimationState(Skeleton& skeleton) : m_skeleton(skeleton) {}

AnimationState::~AnimationState() = default;

// Reuses a freed entry if there is one. m_entries owns the entries through unique_ptr, so their
// addresses stay put when the vector grows, but a pointer kept by a caller may later describe
// another animation.
TrackEntry* AnimationState::newEntry(int track, const AnimationClip* animation, bool loop, float delay) {
    TrackEntry* e;
    if (!m_free.empty()) {
        e = m_free.back();
        m_free.pop_back();
    } else {
        m_entries.push_back(std::make_unique<TrackEntry>());
        e = m_entries.back().get();
    }
    *e = TrackEntry{};
    e->m_animation = animation;
    e->m_loop = loop;
    e->m_delay = std::isfinite(delay) ? delay : 0.f;
    e->m_track = track;
    return e;
}

void AnimationState::freeEntry(TrackEntry* entry) {
    entry->m_next = nullptr;
    m_free.push_back(entry);
}

void AnimationState::freeQueue(TrackEntry* first) {
    while (first) {
        // Read first, because freeEntry clears m_next.
        TrackEntry* next = first->m_next;
        freeEntry(first);
        first = next;
    }
}

void AnimationState::resetKeyed(const AnimationClip& animation) {
    for (const Timeline& tl : animation.timelines)
        poseTimeline(tl, 0.f, true, m_skeleton);
}

// Needs a current entry on the track. What it keyed returns to the setup pose, as apply writes
// keyed properties alone and would leave the old pose standing. An entry still in its start delay
// has posed nothing, so it skips the reset.
void AnimationState::endCurrent(int track) {
    TrackEntry* e = m_tracks[size_t(track)];
    if (e->m_trackTime >= 0.f) resetKeyed(*e->m_animation);
    m_tracks[size_t(track)] = e->m_next;
    freeEntry(e);
}

TrackEntry* AnimationState::setAnimation(int track, const AnimationClip* animation, bool loop) {
    if (!animation || track < 0 || track >= kMaxTracks) return nullptr;
    if (size_t(track) >= m_tracks.size()) m_tracks.resize(size_t(track) + 1, nullptr);
    if (TrackEntry* current = m_tracks[size_t(track)]) {
        // The queue goes first, so that endCurrent leaves the track empty rather than promoting
        // the next entry. newEntry then takes the entry just freed, so the returned pointer can
        // equal the replaced one.
        freeQueue(current->m_next);
        current->m_next = nullptr;
        endCurrent(track);
    }
    TrackEntry* e = newEntry(track, animation, loop, 0.f);
    m_tracks[size_t(track)] = e;
    return e;
}

TrackEntry* AnimationState::addAnimation(int track, const AnimationClip* animation, bool loop, float delay) {
    if (!animation || track < 0 || track >= kMaxTracks) return nullptr;
    if (size_t(track) >= m_tracks.size()) m_tracks.resize(size_t(track) + 1, nullptr);
    TrackEntry* e = newEntry(track, animation, loop, delay);
    TrackEntry* last = m_tracks[size_t(track)];
    if (!last) {
        // On an empty track a positive delay becomes a negative start time: a delay of 0.5 starts
        // at -0.5, and apply skips the entry until it reaches 0. Behind another entry, the delay
        // is left for handOverTime to interpret.
        e->m_trackTime = e->m_delay > 0.f ? -e->m_delay : 0.f;
        m_tracks[size_t(track)] = e;
        return e;
    }
    while (last->m_next)
        last = last->m_next;
    last->m_next = e;
    return e;
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || size_t(track) >= m_tracks.size() || !m_tracks[size_t(track)]) return;
    TrackEntry* current = m_tracks[size_t(track)];
    freeQueue(current->m_next);
    current->m_next = nullptr;
    endCurrent(track);
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i)
        clearTrack(int(i));
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || size_t(track) >= m_tracks.size()) return nullptr;
    return m_tracks[size_t(track)];
}

namespace {

// The previous entry's own time at which `next` takes over from it.
float handOverTime(const TrackEntry& prev, const TrackEntry& next, float prevTime) {
    // A positive delay counts from the previous entry's start; zero or less counts from its end.
    if (next.getDelay() > 0.f) return next.getDelay();
    const float duration = prev.getAnimation()->duration;
    float end = duration;
    if (prev.getLoop()) {
        const float t = std::max(prevTime, 0.f);
        // A looping entry ends with the pass it is in: duration 2 at time 5 gives (floor(2.5) + 1)
        // * 2 = 6, and a delay of -0.5 moves the hand-over to 5.5.
        end = duration > 0.f ? float((std::floor(double(t) / duration) + 1.0) * duration) : t;
    }
    return end + next.getDelay();
}

} // namespace

void AnimationState::update(float dt) {
    float delta = dt * m_timeScale;
    if (!(delta > 0.f)) delta = 0.f; // also catches NaN
    for (size_t track = 0; track < m_tracks.size(); ++track) {
        TrackEntry* e = m_tracks[track];
        if (!e) continue;
        float from = e->m_trackTime, to = from + delta;
        // One long frame may pass through several entries. From 0.9 with a delta of 0.3, a 1 s
        // clip hands over at 1.0 and the next entry starts with 0.2. If the clip was already held
        // at 3.0, the next gets the whole 0.3.
        while (TrackEntry* next = e->m_next) {
            const float handOver = handOverTime(*e, *next, from);
            if (to < handOver) break;
            // The next entry takes the rest of the frame, so a queue plays without a gap; a hand-over
            // that was already due (a held end) gives it no time from before this frame.
            const float rest = to - std::max(handOver, from);
            endCurrent(int(track));
            e = next;
            from = 0.f;
            to = rest;
        }
        e->m_trackTime = to;
    }
}

void AnimationState::apply() {
    // Tracks are applied in index order, so where two key the same property the higher track wins.
    // Run it after update to show the new times.
    for (TrackEntry* e : m_tracks) {
        if (!e || e->m_trackTime < 0.f) continue;
        const float time = e->getAnimationTime();
        for (const Timeline& tl : e->m_animation->timelines)
            poseTimeline(tl, time, false, m_skeleton);
    }
}

} // namespace engine
