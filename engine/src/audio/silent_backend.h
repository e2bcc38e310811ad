// The back-end for machines without a sound device: plays nothing, but keeps every effect's id, knows
// how long its sound lasts and ends it when that much frame time has passed.
#pragma once

#include "audio_backend.h"

#include <map>
#include <string>

namespace engine {

class SilentBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() override;
    void setMusicVolume(float) override {}

    bool playEffect(unsigned id, const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    bool isEffectAlive(unsigned id) override;
    bool isEffectPaused(unsigned id) override;
    std::vector<unsigned> aliveEffects() override;
    void setEffectsVolume(float) override {}

    void preload(const std::string& path) override { duration(path); }
    void unload(const std::string& path) override;
    double duration(const std::string& path) override;
    void update(float dt) override;

private:
    struct Voice {
        std::string path;
        double length = 0.0; // seconds; 0 never ends on its own (a loop, or a length we could not learn)
        double played = 0.0;
        bool loop = false;
        bool paused = false;
        // Frame times are floats: a microsecond of slack ends a 0.5 s sound on its 30th frame at 60 Hz.
        bool ended() const { return !loop && length > 0.0 && played + 1e-6 >= length; }
    };
    std::map<std::string, double> m_lengths; // path -> seconds, negative when undecodable
    std::map<unsigned, Voice> m_effects;     // ids grow, so map order is start order
    Voice m_music;
    bool m_musicOn = false;
};

} // namespace engine
