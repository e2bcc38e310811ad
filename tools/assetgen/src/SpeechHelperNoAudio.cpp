// Stand-ins for libpcaudio, the sound output libespeak-ng's static archive refers to. The speech
// helper only synthesises into a callback and never plays a sound, so every call to play fails here;
// linking them instead of the real library keeps the helper from mapping the sound servers' ~30
// libraries (PulseAudio, ALSA, D-Bus, X11, codecs), whose mappings every phrase's fork used to copy.
#include <cstddef>
#include <cstdint>

extern "C" {

struct audio_object;

audio_object* create_audio_device_object(const char*, const char*, const char*) {
    return nullptr;
}
int audio_object_open(audio_object*, int, uint32_t, uint8_t) {
    return -1;
}
void audio_object_close(audio_object*) {}
void audio_object_destroy(audio_object*) {}
int audio_object_write(audio_object*, const void*, size_t) {
    return -1;
}
int audio_object_drain(audio_object*) {
    return -1;
}
int audio_object_flush(audio_object*) {
    return -1;
}
const char* audio_object_strerror(audio_object*, int) {
    return "the speech helper plays no sound";
}
}
