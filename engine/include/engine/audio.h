// The audio engine: one background music track and any number of sound effects with ids.
// Switching sound off means volume 0: sounds still start and run silently, so ids stay valid.
//
// Back-ends: "sdl" (SDL2_mixer, 64 channels; MP3 through mpg123) and "silent" (plays nothing, but keeps
// ids, knows how long each sound lasts and ends effects on the director's clock). When no audio device
// opens, "sdl" falls back to "silent" with one log line. The device opens on a thread of its own (an
// audio server can take a tenth of a second to answer, or to fail): until it is ready the game plays on
// the silent back-end, and the music that is playing then carries over.
//
// Every call is written to the trace (engine/trace.h):
//   {"kind":"effect", "op":"play"|"stop"|"pause"|"resume", "file":name, "id":n}
//   {"kind":"music",  "op":"play"|"stop"|"pause"|"resume", "file":name, "volume":v}
//   {"kind":"volume", "music":v, "value":v}  or  {"kind":"volume", "effects":v, "value":v}
// stopAllEffects / pauseAllEffects / resumeAllEffects write one "stop" / "pause" / "resume" line per
// effect they act on (so every play can be paired with its stop by id), and nothing when none is affected.
// Main thread only; the mixer's own thread never touches the engine's state.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    /// The process's audio engine, opened on first use with the preferred back-end.
    static AudioEngine* getInstance();
    /// Stops everything and frees the device; the next getInstance() opens it again. Ids stay unique.
    static void end();

    /// Chooses the back-end for the next opening: "sdl" (SDL2_mixer, falls back to silent when no device
    /// opens) or "silent" (keeps ids and durations, plays nothing). Default "sdl". Takes effect after end().
    static void setPreferredBackend(const std::string& name);

    // Background music ---------------------------------------------------------
    /// Starts a file (looping or once), replacing the current track. A missing file logs one line.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// True while a track runs and is not paused, at any volume (0 included).
    bool isBackgroundMusicPlaying() const;
    /// Clamped to 0..1. 0 keeps the track running silently.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // Effects ------------------------------------------------------------------
    /// Plays a file; returns a non-zero id unique for the process, even when the file is missing (that
    /// id behaves as an effect that has already ended).
    unsigned playEffect(const std::string& file, bool loop = false);
    /// Stops one effect; an id that has ended or was never issued is ignored (but traced).
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    /// Stop, pause or resume every running effect.
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    /// Clamped to 0..1, applies to running effects too. 0 keeps effects running silently.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    /// True while the effect runs and is not paused.
    bool isEffectPlaying(unsigned id) const;
    /// True while the effect is paused (and has not been stopped).
    bool isEffectPaused(unsigned id) const;
    /// Decodes a file into the cache so that its first play starts at once.
    void preloadEffect(const std::string& file);
    /// Drops a file from the cache, stopping its running effects.
    void unloadEffect(const std::string& file);

    /// An effect that has not ended yet (running or paused).
    struct EffectInfo {
        unsigned id = 0;
        std::string file;
        bool paused = false;
    };
    /// Every effect that has not ended, oldest first.
    std::vector<EffectInfo> activeEffects() const;

    /// The back-end in use: "sdl" or "silent" (silent too while the device is still opening).
    std::string backendName() const;
    /// Whether the device has opened or failed to (the back-end will not change any more).
    bool isDeviceSettled() const;
    /// Waits until the device has opened or failed to (tests, and tools that need sound at once).
    void waitForDevice();
    /// Length of a sound in seconds, 0 when unknown or missing.
    double durationOf(const std::string& file);
    /// Advances time for back-ends that track it (the silent one ends effects whose time is up). The
    /// director's frame calls it; call it yourself only when no director frames run.
    void update(float dt);

    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    AudioEngine();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
