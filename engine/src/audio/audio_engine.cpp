// The audio engine: ids, names, volumes and the trace live here; the back-end makes the sound.
// Main thread only, like the rest of the engine's game-facing API.
#include "engine/audio.h"

#include "audio_backend.h"
#include "silent_backend.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_audio_backend.h"
#else
#include "sdl_backend.h"
#endif

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <future>
#include <map>

namespace engine {

namespace {
// How many issued ids remember their file, so that a late stop still names it in the trace.
constexpr size_t kRememberedIds = 4096;

std::string& preferredBackend() {
    static std::string name = "sdl";
    return name;
}
std::unique_ptr<AudioEngine>& instance() {
    static std::unique_ptr<AudioEngine> p;
    return p;
}
// Process-wide, so that ids stay unique across end() and a new engine.
unsigned g_lastId = 0;

unsigned nextId() {
    if (++g_lastId == 0) ++g_lastId; // 0 means "no effect" to callers
    return g_lastId;
}

float clampVolume(float v) {
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
} // namespace

struct AudioEngine::Impl {
    std::unique_ptr<AudioBackend> backend;
    float musicVolume = 1.f;
    float effectsVolume = 1.f;
    std::string musicFile;
    // The music as last asked for, so that it carries over to a device that opens late.
    std::string musicPath;
    bool musicLoop = false;

    // The device opening on a thread of its own, and why it failed.
    struct Opened {
        std::unique_ptr<AudioBackend> backend;
        std::string why;
    };
    std::future<Opened> opening;

    enum class Music { None, Playing, Paused } music = Music::None;
    // The silent back-end the game played on before the device was ready: effects started there end
    // there (their ids stay known), silently.
    std::unique_ptr<AudioBackend> previous;

    // Takes the opened device when it is ready: the volumes and the music move over to it.
    AudioBackend& live() {
        if (!opening.valid() || opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return *backend;
        Opened o = opening.get();
        if (!o.backend) {
            ENGINE_LOGW("audio", "no audio device (%s); sounds are silent from now on", o.why.c_str());
            return *backend;
        }
        o.backend->setMusicVolume(musicVolume);
        o.backend->setEffectsVolume(effectsVolume);
        const bool paused = music == Music::Paused;
        if (!musicPath.empty() && (paused || (music == Music::Playing && backend->isMusicPlaying()))) {
            o.backend->playMusic(musicPath, musicLoop);
            if (paused) o.backend->pauseMusic();
        }
        backend->stopMusic();
        previous = std::move(backend);
        backend = std::move(o.backend);
        return *backend;
    }
    // The back-end an effect plays on.
    AudioBackend& of(unsigned id) {
        AudioBackend& now = live();
        return previous && previous->isEffectAlive(id) ? *previous : now;
    }
    std::vector<unsigned> aliveEffects() {
        std::vector<unsigned> ids = previous ? previous->aliveEffects() : std::vector<unsigned>{};
        const std::vector<unsigned> more = live().aliveEffects();
        ids.insert(ids.end(), more.begin(), more.end());
        return ids;
    }

    // The director's frame drives the silent back-end's clock. Director::reset() drops every hook; the
    // token then dies with it, which tells us to hook in again.
    std::weak_ptr<int> hookToken;
    int hookHandle = 0;

    // Name -> full path ("" when missing), valid while the folders stay the same.
    std::map<std::string, std::string> paths;
    std::vector<std::string> pathsFor;
    std::string pathsWritable;

    std::deque<unsigned> idOrder;
    std::map<unsigned, std::string> idFiles;

    void attachClock(AudioEngine* engine) {
        if (!hookToken.expired()) return;
        auto token = std::make_shared<int>(0);
        hookToken = token;
        hookHandle =
            Director::getInstance()->addUpdateHook([engine, token](float dt) { engine->update(dt); });
    }

    std::string resolve(const std::string& file) {
        auto* fu = FileUtils::getInstance();
        if (fu->getSearchPaths() != pathsFor || fu->getWritablePath() != pathsWritable) {
            paths.clear();
            pathsFor = fu->getSearchPaths();
            pathsWritable = fu->getWritablePath();
        }
        auto it = paths.find(file);
        if (it != paths.end()) return it->second;
        // fullPathForFilename writes the one log line for a missing or unsafe name.
        std::string full = fu->fullPathForFilename(file);
        paths.emplace(file, full);
        return full;
    }

    void rememberId(unsigned id, const std::string& file) {
        idOrder.push_back(id);
        idFiles[id] = file;
        if (idOrder.size() > kRememberedIds) {
            idFiles.erase(idOrder.front());
            idOrder.pop_front();
        }
    }
    std::string fileOf(unsigned id) const {
        auto it = idFiles.find(id);
        return it == idFiles.end() ? std::string() : it->second;
    }
    void traceEffect(const char* op, unsigned id) const {
        if (Trace::isOpen()) Trace::record("effect", {{"op", op}, {"file", fileOf(id)}, {"id", id}});
    }
    void traceMusic(const char* op) const {
        if (Trace::isOpen())
            Trace::record("music", {{"op", op}, {"file", musicFile}, {"volume", musicVolume}});
    }
};

AudioEngine* AudioEngine::getInstance() {
    auto& p = instance();
    if (!p) p.reset(new AudioEngine());
    p->m_impl->attachClock(p.get());
    return p.get();
}

void AudioEngine::end() {
    instance().reset();
}

void AudioEngine::setPreferredBackend(const std::string& name) {
    if (name != "sdl" && name != "silent") {
        ENGINE_LOGW("audio", "unknown audio back-end '%s'; keeping '%s'", name.c_str(),
                    preferredBackend().c_str());
        return;
    }
    preferredBackend() = name;
}

AudioEngine::AudioEngine() : m_impl(std::make_unique<Impl>()) {
    if (preferredBackend() == "sdl") {
#ifdef __EMSCRIPTEN__
        std::string why;
        m_impl->backend = WebAudioBackend::open(why); // a browser's sound device is Web Audio
        if (!m_impl->backend)
            ENGINE_LOGW("audio", "no audio device (%s); sounds are silent from now on", why.c_str());
#else
        // Off the engine's thread: a slow or failing audio server costs the first frames nothing.
        m_impl->opening = std::async(std::launch::async, [] {
            Impl::Opened o;
            o.backend = SdlBackend::open(o.why);
            return o;
        });
#endif
    }
    if (!m_impl->backend) m_impl->backend = std::make_unique<SilentBackend>();
}

AudioEngine::~AudioEngine() {
    if (!m_impl->hookToken.expired()) Director::getInstance()->removeUpdateHook(m_impl->hookHandle);
    if (m_impl->opening.valid()) m_impl->opening.wait(); // the device it brings closes with us
}

bool AudioEngine::isDeviceSettled() const {
    m_impl->live();
    return !m_impl->opening.valid();
}

void AudioEngine::waitForDevice() {
    if (m_impl->opening.valid()) m_impl->opening.wait();
    m_impl->live();
}

// Music ----------------------------------------------------------------------------------------------

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    m_impl->attachClock(this);
    m_impl->musicFile = file;
    m_impl->traceMusic("play");
    m_impl->live().stopMusic();
    std::string path = m_impl->resolve(file);
    m_impl->musicPath = path;
    m_impl->musicLoop = loop;
    m_impl->music = path.empty() ? Impl::Music::None : Impl::Music::Playing;
    if (!path.empty()) m_impl->backend->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    m_impl->traceMusic("stop");
    m_impl->music = Impl::Music::None;
    m_impl->live().stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    m_impl->traceMusic("pause");
    if (m_impl->music == Impl::Music::Playing) m_impl->music = Impl::Music::Paused;
    m_impl->live().pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    m_impl->traceMusic("resume");
    if (m_impl->music == Impl::Music::Paused) m_impl->music = Impl::Music::Playing;
    m_impl->live().resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return m_impl->live().isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    m_impl->musicVolume = clampVolume(volume);
    if (Trace::isOpen())
        Trace::record("volume", {{"music", m_impl->musicVolume}, {"value", m_impl->musicVolume}});
    m_impl->live().setMusicVolume(m_impl->musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() const {
    return m_impl->musicVolume;
}

// Effects --------------------------------------------------------------------------------------------

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    m_impl->attachClock(this);
    unsigned id = nextId();
    m_impl->rememberId(id, file);
    m_impl->traceEffect("play", id);
    // Always started, whatever the volume: a silent effect must still be there to be stopped.
    std::string path = m_impl->resolve(file);
    if (!path.empty()) m_impl->live().playEffect(id, path, loop);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    m_impl->traceEffect("stop", id);
    m_impl->of(id).stopEffect(id);
}

void AudioEngine::pauseEffect(unsigned id) {
    m_impl->traceEffect("pause", id);
    m_impl->of(id).pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
    m_impl->traceEffect("resume", id);
    m_impl->of(id).resumeEffect(id);
}

void AudioEngine::stopAllEffects() {
    for (unsigned id : m_impl->aliveEffects())
        stopEffect(id);
}

void AudioEngine::pauseAllEffects() {
    for (unsigned id : m_impl->aliveEffects())
        if (!m_impl->of(id).isEffectPaused(id)) pauseEffect(id);
}

void AudioEngine::resumeAllEffects() {
    for (unsigned id : m_impl->aliveEffects())
        if (m_impl->of(id).isEffectPaused(id)) resumeEffect(id);
}

void AudioEngine::setEffectsVolume(float volume) {
    m_impl->effectsVolume = clampVolume(volume);
    if (Trace::isOpen())
        Trace::record("volume", {{"effects", m_impl->effectsVolume}, {"value", m_impl->effectsVolume}});
    m_impl->live().setEffectsVolume(m_impl->effectsVolume);
    if (m_impl->previous) m_impl->previous->setEffectsVolume(m_impl->effectsVolume);
}

float AudioEngine::getEffectsVolume() const {
    return m_impl->effectsVolume;
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    AudioBackend& b = m_impl->of(id);
    return b.isEffectAlive(id) && !b.isEffectPaused(id);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
    return m_impl->of(id).isEffectPaused(id);
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path = m_impl->resolve(file);
    if (!path.empty()) m_impl->live().preload(path);
}

void AudioEngine::unloadEffect(const std::string& file) {
    std::string path = m_impl->resolve(file);
    if (!path.empty()) m_impl->live().unload(path);
}

std::vector<AudioEngine::EffectInfo> AudioEngine::activeEffects() const {
    std::vector<EffectInfo> out;
    for (unsigned id : m_impl->aliveEffects()) {
        out.push_back({id, m_impl->fileOf(id), m_impl->of(id).isEffectPaused(id)});
    }
    return out;
}

std::string AudioEngine::backendName() const {
    return m_impl->live().name();
}

double AudioEngine::durationOf(const std::string& file) {
    std::string path = m_impl->resolve(file);
    if (path.empty()) return 0.0;
    return std::max(0.0, m_impl->live().duration(path));
}

void AudioEngine::update(float dt) {
    m_impl->live().update(dt);
    if (m_impl->previous) m_impl->previous->update(dt);
}

} // namespace engine
