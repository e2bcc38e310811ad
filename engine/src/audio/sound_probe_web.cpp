// Sound lengths in a browser without Web Audio: unknown (the browser is the only MP3 decoder the page
// has), so the silent back-end lets such effects run until they are stopped.
#include "audio/sound_probe.h"

namespace engine {

double probeSoundDuration(const std::string&) {
    return -1.0;
}

bool probeSoundReadable(const std::string&) {
    return false;
}

} // namespace engine
