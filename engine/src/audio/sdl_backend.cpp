// SDL2_mixer behind the audio engine.
//
// Channel bookkeeping without locks: the audio thread's Mix_ChannelFinished callback only counts the
// plays that ended on each channel; the main thread numbers the plays it starts on each channel. A play
// is over once its channel's ended count reaches its number. The callback never touches the main
// thread's maps, and the main thread never holds a lock while calling into the mixer (which takes the
// audio lock), so the two cannot deadlock, and a channel reused at once is never mistaken for the old play.
#include "sdl_backend.h"

#include "sound_probe.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h> // only to route ALSA's own error printing into the log

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024; // about 23 ms of latency

std::atomic<unsigned long long> g_ended[SdlBackend::kChannels];

void channelFinished(int channel) {
    if (channel >= 0 && channel < SdlBackend::kChannels)
        g_ended[channel].fetch_add(1, std::memory_order_release);
}

// ALSA prints every failed step of finding a device straight to stderr ("ALSA lib confmisc.c:855 ...")
// before SDL reports the failure; on a machine without sound that is a screenful ahead of our one line.
// Its messages go to the log as debug lines instead (the trace keeps them, --verbose shows them).
void alsaToLog(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    ENGINE_LOGD("alsa", "%s:%d (%s): %s", file, line, function, text);
}

int mixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}
} // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(std::string& why) {
    snd_lib_error_set_handler(alsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&b->m_freq, &format, &channels);
    b->m_frameBytes = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    for (auto& e : g_ended)
        e.store(0);
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(channelFinished);
    return b;
}

SdlBackend::~SdlBackend() {
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    if (m_music) Mix_FreeMusic(m_music);
    for (auto& [path, c] : m_chunks)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Music ----------------------------------------------------------------------------------------------

void SdlBackend::playMusic(const std::string& path, bool loop) {
    if (!m_music || m_musicPath != path) {
        if (m_music) Mix_FreeMusic(m_music);
        m_music = Mix_LoadMUS(path.c_str());
        m_musicPath = path;
        if (!m_music) {
            ENGINE_LOGE("audio", "cannot decode music %s: %s", path.c_str(), Mix_GetError());
            m_musicPath.clear();
            return;
        }
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0)
        ENGINE_LOGE("audio", "cannot play music %s: %s", path.c_str(), Mix_GetError());
}

void SdlBackend::stopMusic() {
    Mix_HaltMusic();
}
void SdlBackend::pauseMusic() {
    Mix_PauseMusic();
}
void SdlBackend::resumeMusic() {
    Mix_ResumeMusic();
}
bool SdlBackend::isMusicPlaying() {
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}
void SdlBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(volume));
}

// Effects --------------------------------------------------------------------------------------------

Mix_Chunk* SdlBackend::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) ENGINE_LOGE("audio", "cannot decode %s: %s", path.c_str(), Mix_GetError());
    m_chunks.emplace(path, c);
    return c;
}

bool SdlBackend::alive(const Voice& v) const {
    return g_ended[v.channel].load(std::memory_order_acquire) < v.serial;
}

void SdlBackend::forgetEnded() {
    std::erase_if(m_effects, [&](const auto& e) { return !alive(e.second); });
}

int SdlBackend::stealChannel(const std::string& forPath) {
    forgetEnded();
    if (m_effects.size() < size_t(kChannels)) return -1; // a channel is free after all
    // The oldest one-shot effect is the least missed; loops are taken only when nothing else runs.
    auto victim =
        std::find_if(m_effects.begin(), m_effects.end(), [](const auto& e) { return !e.second.loop; });
    if (victim == m_effects.end()) victim = m_effects.begin();
    ENGINE_LOGW("audio", "all %d channels busy: stopping effect %u (%s) to play %s", kChannels, victim->first,
                victim->second.path.c_str(), forPath.c_str());
    int channel = victim->second.channel;
    m_effects.erase(victim);
    Mix_HaltChannel(channel);
    return channel;
}

bool SdlBackend::playEffect(unsigned id, const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return false;
    forgetEnded();
    int loops = loop ? -1 : 0;
    int channel = Mix_PlayChannel(-1, c, loops);
    if (channel < 0) {
        int stolen = stealChannel(path);
        channel = Mix_PlayChannel(stolen, c, loops);
    }
    if (channel < 0 || channel >= kChannels) {
        ENGINE_LOGE("audio", "cannot play %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    m_effects[id] = Voice{channel, ++m_started[channel], path, loop, false};
    return true;
}

void SdlBackend::stopEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end()) return;
    if (alive(it->second)) Mix_HaltChannel(it->second.channel);
    m_effects.erase(it);
}

void SdlBackend::pauseEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !alive(it->second)) return;
    Mix_Pause(it->second.channel);
    it->second.paused = true;
}

void SdlBackend::resumeEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !alive(it->second)) return;
    Mix_Resume(it->second.channel);
    it->second.paused = false;
}

bool SdlBackend::isEffectAlive(unsigned id) {
    auto it = m_effects.find(id);
    return it != m_effects.end() && alive(it->second);
}

bool SdlBackend::isEffectPaused(unsigned id) {
    auto it = m_effects.find(id);
    return it != m_effects.end() && alive(it->second) && it->second.paused;
}

std::vector<unsigned> SdlBackend::aliveEffects() {
    forgetEnded();
    std::vector<unsigned> ids;
    ids.reserve(m_effects.size());
    for (const auto& [id, v] : m_effects)
        ids.push_back(id);
    return ids;
}

void SdlBackend::setEffectsVolume(float volume) {
    Mix_Volume(-1, mixVolume(volume));
}

void SdlBackend::unload(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it == m_chunks.end()) return;
    // Freeing a chunk halts the channels that play it; their ends arrive through the callback.
    if (it->second) Mix_FreeChunk(it->second);
    m_chunks.erase(it);
    forgetEnded();
}

double SdlBackend::duration(const std::string& path) {
    double seconds = probeSoundDuration(path);
    if (seconds >= 0) return seconds;
    Mix_Chunk* c = chunk(path);
    if (!c || m_freq <= 0 || m_frameBytes <= 0) return -1.0;
    return double(c->alen) / m_frameBytes / m_freq;
}

} // namespace engine
