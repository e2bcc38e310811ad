// Sound lengths without a device. WAV headers are read by SDL (no audio subsystem needed); MP3 lengths
// come from mpg123's frame scan, which reads frame headers only.
#include "sound_probe.h"

#include <SDL.h>
#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

double wavDuration(const std::string& path) {
    SDL_AudioSpec format;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) return -1.0;
    SDL_FreeWAV(buf);
    const int frameBytes = int(SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
    if (frameBytes <= 0 || format.freq <= 0) return -1.0;
    return double(len) / frameBytes / format.freq;
}

double mp3Duration(const std::string& path) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return -1.0;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    double seconds = -1.0;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
            mpg123_scan(mh) == MPG123_OK) {
            off_t samples = mpg123_length(mh);
            if (samples >= 0) seconds = double(samples) / double(rate);
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return seconds;
}

} // namespace

double probeSoundDuration(const std::string& path) {
    char magic[4] = {};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        size_t n = std::fread(magic, 1, sizeof magic, f);
        std::fclose(f);
        if (n == sizeof magic && std::memcmp(magic, "RIFF", 4) == 0) return wavDuration(path);
    } else {
        return -1.0;
    }
    return mp3Duration(path);
}

} // namespace engine
