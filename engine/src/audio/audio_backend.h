// The interface every audio back-end implements. The audio engine issues ids, resolves file names,
// keeps volumes and writes the trace; a back-end only makes (or pretends to make) sound.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    /// `path` is a full path that exists. A track that cannot be decoded logs one line and does not play.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// Running and not paused.
    virtual bool isMusicPlaying() = 0;
    virtual void setMusicVolume(float volume) = 0;

    /// Starts an effect under the engine's id. False (after one log line per file) when the file cannot
    /// be decoded; the id then counts as ended.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    /// Not ended and not stopped (paused effects count).
    virtual bool isEffectAlive(unsigned id) = 0;
    virtual bool isEffectPaused(unsigned id) = 0;
    /// Ids of the effects still alive, oldest first.
    virtual std::vector<unsigned> aliveEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    virtual void preload(const std::string& path) = 0;
    virtual void unload(const std::string& path) = 0;
    /// Seconds, or a negative number when unknown.
    virtual double duration(const std::string& path) = 0;
    /// The director's frame time; back-ends that play in real time only tidy up here.
    virtual void update(float dt) = 0;
};

} // namespace engine
