// Each call forwards to the page's jigsawAudio object; ids are the engine's own.
#include "web_audio_backend.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(int, jsAudioOpen, (), { return Module.jigsawAudio && Module.jigsawAudio.open() ? 1 : 0; });
// UTF8ToString copies the text into a JS string during the call, so a pointer from c_str() need
// only stay valid until the call returns. `!!` turns the C++ int into a JS boolean.
EM_JS(void, jsPlayMusic, (const char* path, int loop), { Module.jigsawAudio.playMusic(UTF8ToString(path), !!loop); });
EM_JS(void, jsMusicOp, (const char* op), { Module.jigsawAudio.music(UTF8ToString(op)); });
EM_JS(int, jsMusicPlaying, (), { return Module.jigsawAudio.musicPlaying() ? 1 : 0; });
EM_JS(void, jsSetVolume, (const char* which, float v), { Module.jigsawAudio.setVolume(UTF8ToString(which), v); });
// An id crosses into JS as a signed 32-bit number; `>>> 0` makes it unsigned again, so 4294967295,
// which arrives as -1, gets its value back.
EM_JS(int, jsPlayEffect, (unsigned id, const char* path, int loop), {
    return Module.jigsawAudio.playEffect(id >>> 0, UTF8ToString(path), !!loop) ? 1 : 0;
});
EM_JS(void, jsEffectOp, (unsigned id, const char* op), { Module.jigsawAudio.effect(id >>> 0, UTF8ToString(op)); });
EM_JS(int, jsEffectState, (unsigned id), { return Module.jigsawAudio.effectState(id >>> 0); });
// The ids travel as one comma-separated string. It is sized in UTF-8 bytes plus one for the
// terminator and lives in memory from _malloc, which the caller must free.
EM_JS(char*, jsAliveEffects, (), {
    var text = Module.jigsawAudio.aliveEffects().join(",");
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, jsPathOp, (const char* path, const char* op), { Module.jigsawAudio.sound(UTF8ToString(path), UTF8ToString(op)); });
EM_JS(double, jsDuration, (const char* path), { return Module.jigsawAudio.duration(UTF8ToString(path)); });
// clang-format on

// jsEffectState's answers besides 1, playing.
constexpr int kGone = 0, kPaused = 2;

} // namespace

namespace engine {

// Must succeed before any other call here: this step alone tests that jigsawAudio exists, and the
// other bridge functions take it as present. `why` is written only on failure.
std::unique_ptr<WebAudioBackend> WebAudioBackend::open(std::string& why) {
    if (!jsAudioOpen()) {
        why = "the page has no Web Audio";
        return nullptr;
    }
    return std::unique_ptr<WebAudioBackend>(new WebAudioBackend());
}

void WebAudioBackend::playMusic(const std::string& path, bool loop) {
    jsPlayMusic(path.c_str(), loop);
}
void WebAudioBackend::stopMusic() {
    jsMusicOp("stop");
}
void WebAudioBackend::pauseMusic() {
    jsMusicOp("pause");
}
void WebAudioBackend::resumeMusic() {
    jsMusicOp("resume");
}
bool WebAudioBackend::isMusicPlaying() {
    return jsMusicPlaying() != 0;
}
void WebAudioBackend::setMusicVolume(float volume) {
    jsSetVolume("music", volume);
}

bool WebAudioBackend::playEffect(unsigned id, const std::string& path, bool loop) {
    return jsPlayEffect(id, path.c_str(), loop) != 0;
}
void WebAudioBackend::stopEffect(unsigned id) {
    jsEffectOp(id, "stop");
}
void WebAudioBackend::pauseEffect(unsigned id) {
    jsEffectOp(id, "pause");
}
void WebAudioBackend::resumeEffect(unsigned id) {
    jsEffectOp(id, "resume");
}
bool WebAudioBackend::isEffectAlive(unsigned id) {
    // A paused effect still counts as alive, since only kGone gives false.
    return jsEffectState(id) != kGone;
}
bool WebAudioBackend::isEffectPaused(unsigned id) {
    return jsEffectState(id) == kPaused;
}
std::vector<unsigned> WebAudioBackend::aliveEffects() {
    std::vector<unsigned> ids;
    char* text = jsAliveEffects();
    // For "3,7,12" strtoul reads 3 and stops at the comma, p steps past it, and after 12 p rests
    // on the terminator, which ends the loop. With no effects the text is empty and the body never
    // runs.
    for (char* p = text; *p;) {
        char* end = nullptr;
        unsigned long id = std::strtoul(p, &end, 10);
        // No digits were read, so p would not move and the loop would never end.
        if (end == p) break;
        ids.push_back(unsigned(id));
        p = *end == ',' ? end + 1 : end;
    }
    // Pairs with the _malloc in jsAliveEffects.
    std::free(text);
    return ids;
}
void WebAudioBackend::setEffectsVolume(float volume) {
    jsSetVolume("effects", volume);
}

void WebAudioBackend::preload(const std::string& path) {
    jsPathOp(path.c_str(), "preload");
}
void WebAudioBackend::unload(const std::string& path) {
    jsPathOp(path.c_str(), "unload");
}
double WebAudioBackend::duration(const std::string& path) {
    return jsDuration(path.c_str());
}

} // namespace engine
