// The audio engine: one background music track and any number of sound effects with ids.
// Switching sound off means volume 0: sounds still start and run silently, so ids stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioBackend;

class AudioEngine {
public:
    static AudioEngine* getInstance();
    /// Stops everything and frees the device; the next getInstance() opens it again.
    static void end();

    /// Chooses the back-end before first use: "sdl" (SDL2_mixer, falls back to silent when no device
    /// opens) or "silent" (keeps ids and durations, plays nothing). Default "sdl".
    static void setPreferredBackend(const std::string& name);

    // Background music ---------------------------------------------------------
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    /// 0 to 1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // Effects ------------------------------------------------------------------
    /// Plays a file; returns a non-zero id unique for the process, even when the file is missing.
    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    /// 0 to 1.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    bool isEffectPlaying(unsigned id) const;
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    /// The back-end in use: "sdl" or "silent".
    std::string backendName() const;
    /// Length of a sound in seconds, 0 when unknown.
    double durationOf(const std::string& file);
    /// Advances time for back-ends that track it (the silent one ends effects whose time is up).
    void update(float dt);

    ~AudioEngine();

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> m_backend;
    float m_musicVolume = 1.f;
    float m_effectsVolume = 1.f;
    std::string m_musicFile;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
};

}  // namespace engine
