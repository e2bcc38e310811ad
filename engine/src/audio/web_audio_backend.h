// The browser's audio back-end: Web Audio through the page's jigsawAudio object (web_audio.js). The
// browser decodes the MP3s; music and effects each pass a gain node that carries their volume.
#pragma once

#include "audio/audio_backend.h"

#include <memory>
#include <string>

namespace engine {

class WebAudioBackend final : public AudioBackend {
public:
    /// nullptr (and the reason in `why`) when the page has no Web Audio.
    static std::unique_ptr<WebAudioBackend> open(std::string& why);

    const char* name() const override { return "web"; }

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

    void preload(const std::string& path) override;
    void unload(const std::string& path) override;
    double duration(const std::string& path) override;
    void update(float) override {}
};

} // namespace engine
