// Silent sound on the director's clock: an effect ends once the frame time that has passed while it was
// not paused reaches its sound's length.
#include "silent_backend.h"

#include "sound_probe.h"

#include "engine/log.h"

namespace engine {

double SilentBackend::duration(const std::string& path) {
    auto it = m_lengths.find(path);
    if (it != m_lengths.end()) return it->second;
    double seconds = probeSoundDuration(path);
    if (seconds < 0)
        ENGINE_LOGW("audio", "cannot read the length of %s; it counts as ended at once", path.c_str());
    m_lengths.emplace(path, seconds);
    return seconds;
}

void SilentBackend::playMusic(const std::string& path, bool loop) {
    // A loop never ends by itself: it needs no length, only a file that reads. The launch starts its
    // music this way, and a scan of the whole track held up its first frame.
    const bool known = m_lengths.count(path) != 0;
    double seconds = loop && !known && probeSoundReadable(path) ? 0.0 : duration(path);
    m_music = Voice{path, seconds > 0 ? seconds : 0.0, 0.0, loop, false};
    m_musicOn = seconds >= 0;
}

void SilentBackend::stopMusic() {
    m_musicOn = false;
}
void SilentBackend::pauseMusic() {
    m_music.paused = true;
}
void SilentBackend::resumeMusic() {
    m_music.paused = false;
}
bool SilentBackend::isMusicPlaying() {
    return m_musicOn && !m_music.paused && !m_music.ended();
}

bool SilentBackend::playEffect(unsigned id, const std::string& path, bool loop) {
    double seconds = duration(path);
    if (seconds < 0) return false;
    // A sound of zero length has ended as soon as it starts, unless it loops.
    if (seconds == 0 && !loop) return true;
    m_effects[id] = Voice{path, seconds, 0.0, loop, false};
    return true;
}

void SilentBackend::stopEffect(unsigned id) {
    m_effects.erase(id);
}

void SilentBackend::pauseEffect(unsigned id) {
    if (auto it = m_effects.find(id); it != m_effects.end()) it->second.paused = true;
}

void SilentBackend::resumeEffect(unsigned id) {
    if (auto it = m_effects.find(id); it != m_effects.end()) it->second.paused = false;
}

bool SilentBackend::isEffectAlive(unsigned id) {
    return m_effects.count(id) != 0;
}

bool SilentBackend::isEffectPaused(unsigned id) {
    auto it = m_effects.find(id);
    return it != m_effects.end() && it->second.paused;
}

std::vector<unsigned> SilentBackend::aliveEffects() {
    std::vector<unsigned> ids;
    ids.reserve(m_effects.size());
    for (const auto& [id, v] : m_effects)
        ids.push_back(id);
    return ids;
}

void SilentBackend::unload(const std::string& path) {
    std::erase_if(m_effects, [&](const auto& e) { return e.second.path == path; });
    m_lengths.erase(path);
}

void SilentBackend::update(float dt) {
    if (dt <= 0) return;
    for (auto& [id, v] : m_effects)
        if (!v.paused) v.played += dt;
    std::erase_if(m_effects, [](const auto& e) { return e.second.ended(); });
    if (m_musicOn && !m_music.paused) {
        m_music.played += dt;
        if (m_music.ended()) m_musicOn = false;
    }
}

} // namespace engine
