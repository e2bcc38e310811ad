// SDL2_mixer behind the audio engine.
//
// Channel bookkeeping without locks: the audio thread's Mix_ChannelFinished callback only counts the
// plays that ended on each channel; the main thread numbers the plays it starts on each channel. A play
// is over once its channel's ended count reaches its number. The callback never touches the main
// thread's maps, and the main thread never holds a lock while calling into the mixer (which takes the
// audio lock), so the two cannot deadlock, and a channel reused at once is never mistaken for the old play.
//
// SDL2_mixer is loaded when the device opens (on the audio engine's own thread), not with the program:
// with its decoders it brings some twenty libraries, which would add about 8 ms to every start before
// main. Loaded locally, they stay out of the program's symbol scope too.
#include "sdl_backend.h"

#include "sound_probe.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h> // only to route ALSA's own error printing into the log

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

namespace engine {

namespace {
// The soname of Debian's libsdl2-mixer-2.0-0, which the build's headers come from.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Every SDL2_mixer function the back-end calls, typed by the header's own declarations.
#define JIGSAW_MIXER_FUNCTIONS(X)                                                                            \
    X(Init)                                                                                                  \
    X(Quit)                                                                                                  \
    X(OpenAudio)                                                                                             \
    X(CloseAudio)                                                                                            \
    X(QuerySpec)                                                                                             \
    X(AllocateChannels)                                                                                      \
    X(ChannelFinished)                                                                                       \
    X(LoadMUS)                                                                                               \
    X(FreeMusic)                                                                                             \
    X(PlayMusic)                                                                                             \
    X(HaltMusic)                                                                                             \
    X(PauseMusic)                                                                                            \
    X(ResumeMusic)                                                                                           \
    X(PlayingMusic)                                                                                          \
    X(PausedMusic)                                                                                           \
    X(VolumeMusic)                                                                                           \
    X(LoadWAV_RW)                                                                                            \
    X(FreeChunk)                                                                                             \
    X(PlayChannelTimed)                                                                                      \
    X(HaltChannel)                                                                                           \
    X(Pause)                                                                                                 \
    X(Resume)                                                                                                \
    X(Volume)

struct Mixer {
#define JIGSAW_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    JIGSAW_MIXER_FUNCTIONS(JIGSAW_MIXER_MEMBER)
#undef JIGSAW_MIXER_MEMBER
    std::string error; // why it could not be loaded, or ""
};

// Loaded once, on first use; never unloaded (its audio thread may outlive any one back-end).
const Mixer& mixer() {
    static Mixer m;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            m.error = std::string("SDL2_mixer cannot be loaded: ") + (e ? e : kMixerLibrary);
            return;
        }
        auto load = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && m.error.empty()) m.error = std::string("SDL2_mixer lacks ") + name;
        };
#define JIGSAW_MIXER_LOAD(name) load(m.name, "Mix_" #name);
        JIGSAW_MIXER_FUNCTIONS(JIGSAW_MIXER_LOAD)
#undef JIGSAW_MIXER_LOAD
    });
    return m;
}
#undef JIGSAW_MIXER_FUNCTIONS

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
    if (!mixer().error.empty()) {
        why = mixer().error;
        return nullptr;
    }
    snd_lib_error_set_handler(alsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    mixer().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mixer().OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
        why = Mix_GetError();
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    Uint16 format = 0;
    int channels = 0;
    mixer().QuerySpec(&b->m_freq, &format, &channels);
    b->m_frameBytes = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    for (auto& e : g_ended)
        e.store(0);
    mixer().AllocateChannels(kChannels);
    mixer().ChannelFinished(channelFinished);
    return b;
}

SdlBackend::~SdlBackend() {
    mixer().HaltChannel(-1);
    mixer().ChannelFinished(nullptr);
    if (m_music) mixer().FreeMusic(m_music);
    for (auto& [path, c] : m_chunks)
        if (c) mixer().FreeChunk(c);
    mixer().CloseAudio();
    mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Music ----------------------------------------------------------------------------------------------

void SdlBackend::playMusic(const std::string& path, bool loop) {
    if (!m_music || m_musicPath != path) {
        if (m_music) mixer().FreeMusic(m_music);
        m_music = mixer().LoadMUS(path.c_str());
        m_musicPath = path;
        if (!m_music) {
            ENGINE_LOGE("audio", "cannot decode music %s: %s", path.c_str(), Mix_GetError());
            m_musicPath.clear();
            return;
        }
    }
    if (mixer().PlayMusic(m_music, loop ? -1 : 1) != 0)
        ENGINE_LOGE("audio", "cannot play music %s: %s", path.c_str(), Mix_GetError());
}

void SdlBackend::stopMusic() {
    mixer().HaltMusic();
}
void SdlBackend::pauseMusic() {
    mixer().PauseMusic();
}
void SdlBackend::resumeMusic() {
    mixer().ResumeMusic();
}
bool SdlBackend::isMusicPlaying() {
    return mixer().PlayingMusic() && !mixer().PausedMusic();
}
void SdlBackend::setMusicVolume(float volume) {
    mixer().VolumeMusic(mixVolume(volume));
}

// Effects --------------------------------------------------------------------------------------------

Mix_Chunk* SdlBackend::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* c = mixer().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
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
    mixer().HaltChannel(channel);
    return channel;
}

bool SdlBackend::playEffect(unsigned id, const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return false;
    forgetEnded();
    int loops = loop ? -1 : 0;
    int channel = mixer().PlayChannelTimed(-1, c, loops, -1);
    if (channel < 0) {
        int stolen = stealChannel(path);
        channel = mixer().PlayChannelTimed(stolen, c, loops, -1);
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
    if (alive(it->second)) mixer().HaltChannel(it->second.channel);
    m_effects.erase(it);
}

void SdlBackend::pauseEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !alive(it->second)) return;
    mixer().Pause(it->second.channel);
    it->second.paused = true;
}

void SdlBackend::resumeEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !alive(it->second)) return;
    mixer().Resume(it->second.channel);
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
    mixer().Volume(-1, mixVolume(volume));
}

void SdlBackend::unload(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it == m_chunks.end()) return;
    // Freeing a chunk halts the channels that play it; their ends arrive through the callback.
    if (it->second) mixer().FreeChunk(it->second);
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
