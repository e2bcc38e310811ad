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

// Open with its format read from the first frame, or null.
mpg123_handle* openMp3(const std::string& path, long& rate) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return nullptr;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0) return mh;
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return nullptr;
}

void closeMp3(mpg123_handle* mh) {
    mpg123_close(mh);
    mpg123_delete(mh);
}

double mp3Duration(const std::string& path) {
    long rate = 0;
    mpg123_handle* mh = openMp3(path, rate);
    if (!mh) return -1.0;
    double seconds = -1.0;
    if (mpg123_scan(mh) == MPG123_OK) {
        off_t samples = mpg123_length(mh);
        if (samples >= 0) seconds = double(samples) / double(rate);
    }
    closeMp3(mh);
    return seconds;
}

// The first four bytes, or false when the file cannot be opened.
bool readMagic(const std::string& path, char (&magic)[4]) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (std::fread(magic, 1, sizeof magic, f) != sizeof magic) std::memset(magic, 0, sizeof magic);
    std::fclose(f);
    return true;
}

} // namespace

double probeSoundDuration(const std::string& path) {
    char magic[4] = {};
    if (!readMagic(path, magic)) return -1.0;
    if (std::memcmp(magic, "RIFF", 4) == 0) return wavDuration(path);
    return mp3Duration(path);
}

bool probeSoundReadable(const std::string& path) {
    char magic[4] = {};
    if (!readMagic(path, magic)) return false;
    if (std::memcmp(magic, "RIFF", 4) == 0) return wavDuration(path) >= 0;
    long rate = 0;
    mpg123_handle* mh = openMp3(path, rate);
    if (!mh) return false;
    closeMp3(mh);
    return true;
}

} // namespace engine
