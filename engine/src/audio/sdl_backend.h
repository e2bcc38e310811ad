// The SDL2_mixer back-end: one music stream and effects on a fixed pool of mixer channels, decoded
// sounds cached by path. A channel's end is learnt from Mix_ChannelFinished on the audio thread.
#pragma once

#include "audio_backend.h"

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlBackend final : public AudioBackend {
public:
    /// Opens the device; nullptr (and the reason in `why`) when none opens.
    static std::unique_ptr<SdlBackend> open(std::string& why);
    ~SdlBackend() override;

    /// Enough that a busy scene (cheers, clicks, voices, animal sounds at once) never steals a channel it
    /// still needs; a steal is logged.
    static constexpr int kChannels = 64;

    const char* name() const override { return "sdl"; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() override;
    void setMusicVolume(float volume) override;

    bool playEffect(unsigned id, const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    bool isEffectAlive(unsigned id) override;
    bool isEffectPaused(unsigned id) override;
    std::vector<unsigned> aliveEffects() override;
    void setEffectsVolume(float volume) override;

    void preload(const std::string& path) override { chunk(path); }
    void unload(const std::string& path) override;
    double duration(const std::string& path) override;
    void update(float) override { forgetEnded(); }

private:
    SdlBackend() = default;
    struct Voice {
        int channel = -1;
        unsigned long long serial = 0; // this play's number on its channel
        std::string path;
        bool loop = false;
        bool paused = false;
    };
    Mix_Chunk* chunk(const std::string& path);
    bool alive(const Voice& v) const;
    void forgetEnded();
    int stealChannel(const std::string& forPath);

    std::map<std::string, Mix_Chunk*> m_chunks; // nullptr: could not be decoded (logged once)
    std::map<unsigned, Voice> m_effects;        // ids grow, so map order is start order
    unsigned long long m_started[kChannels] = {};
    _Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    int m_freq = 0;
    int m_frameBytes = 0;
};

} // namespace engine
