// Tracks of animations over one skeleton: set or queue animations per track, advance them by the frame
// time and pose the skeleton, lower tracks first. Changes are immediate (no cross-fade).
#pragma once

#include "engine/skeleton.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// One animation on a track, playing or queued. Owned by the AnimationState; valid until it ends, is
/// replaced or its track is cleared.
class TrackEntry {
public:
    /// The animation's name.
    const std::string& getAnimationName() const { return m_animation->name; }
    const AnimationClip* getAnimation() const { return m_animation; }
    bool getLoop() const { return m_loop; }
    /// Seconds since the entry started; negative while a delayed first entry waits.
    float getTrackTime() const { return m_trackTime; }
    /// The time inside the animation: wrapped for a loop, held at the end otherwise.
    float getAnimationTime() const;
    /// The delay it was queued with.
    float getDelay() const { return m_delay; }
    /// The entry queued behind this one, or null.
    TrackEntry* getNext() const { return m_next; }
    int getTrackIndex() const { return m_track; }
    /// True once a non-looping entry has reached its end (it then holds its last pose).
    bool isComplete() const { return !m_loop && m_trackTime >= m_animation->duration; }

private:
    friend class AnimationState;
    const AnimationClip* m_animation = nullptr;
    bool m_loop = false;
    float m_delay = 0.f;
    float m_trackTime = 0.f;
    TrackEntry* m_next = nullptr;
    int m_track = 0;
};

class AnimationState {
public:
    /// Track indices run from 0 to kMaxTracks - 1.
    static constexpr int kMaxTracks = 16;

    explicit AnimationState(Skeleton& skeleton);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    /// Replaces what plays on the track, dropping its queue. Null for a bad track or animation.
    TrackEntry* setAnimation(int track, const AnimationClip* animation, bool loop);
    /// Queues behind the last entry of the track. A delay above 0 counts from the start of the entry
    /// before; 0 or less means when that entry ends (a loop: when its current cycle ends), moved earlier
    /// by -delay. On an empty track the entry starts after `delay` (or at once).
    TrackEntry* addAnimation(int track, const AnimationClip* animation, bool loop, float delay);
    /// Empties a track; what it animated goes back to the setup pose.
    void clearTrack(int track);
    void clearTracks();
    /// The playing entry of a track, or null.
    TrackEntry* getCurrent(int track) const;

    /// Advances every track by dt × time scale, moving on to queued entries without a gap.
    void update(float dt);
    /// Poses the skeleton from every track, track 0 first.
    void apply();

    void setTimeScale(float s) { m_timeScale = s; }
    float getTimeScale() const { return m_timeScale; }

private:
    TrackEntry* newEntry(int track, const AnimationClip* animation, bool loop, float delay);
    void freeEntry(TrackEntry* entry);
    void freeQueue(TrackEntry* first);
    // Ends the current entry of a track, giving the setup values back to what it animated.
    void endCurrent(int track);
    void resetKeyed(const AnimationClip& animation);

    Skeleton& m_skeleton;
    std::vector<TrackEntry*> m_tracks;
    std::vector<std::unique_ptr<TrackEntry>> m_entries; // every entry ever made, reused through m_free
    std::vector<TrackEntry*> m_free;
    float m_timeScale = 1.f;
};

} // namespace engine
