// Measures a sound file without an audio device: WAV through SDL's reader, MP3 through mpg123's frame
// scan (no decoding). The silent back-end uses it to know when an effect would have ended.
#pragma once

#include <string>

namespace engine {

/// Length in seconds, or a negative number when the file cannot be read as WAV or MP3.
double probeSoundDuration(const std::string& path);

} // namespace engine
