// Measures a sound file without an audio device: WAV through SDL's reader, MP3 through mpg123's frame
// scan (no decoding). The silent back-end uses it to know when an effect would have ended.
#pragma once

#include <string>

namespace engine {

/// Length in seconds, or a negative number when the file cannot be read as WAV or MP3.
double probeSoundDuration(const std::string& path);

/// Whether the file reads as WAV or MP3, from its header and first frame only: what a sound that never
/// ends needs, without a scan of the whole file for its length.
bool probeSoundReadable(const std::string& path);

} // namespace engine
