// Mp3Encoder: libmp3lame set up with the pack's settings (mono, CBR 64 kb/s, no Info frame, no tags)
// for one sound. Setting an encoder up costs about as much as encoding a short phrase, so the speech
// helpers set one up once and use a fresh fork of it per phrase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lame_global_struct;

namespace assetgen {

class Mp3Encoder {
public:
    Mp3Encoder();
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    /// Encodes one whole sound of 16-bit mono samples at the pack's rate; "" or a failure line. An
    /// encoder carries state from one sound into the next, so a second call on the same one fails.
    [[nodiscard]] std::string encode(const std::vector<int16_t>& pcm, std::string& mp3);
    /// The same sound fed in pieces as they are made (the same bytes as `encode` of the whole): appends
    /// the frames completed so far to `mp3`. "" or a failure line.
    [[nodiscard]] std::string add(const int16_t* pcm, size_t count, std::string& mp3);
    /// Ends the sound fed by `add`: appends its last frames. "" or a failure line.
    [[nodiscard]] std::string finish(std::string& mp3);

private:
    [[nodiscard]] static size_t bufferFor(size_t samples);

    lame_global_struct* m_lame = nullptr;
    std::string m_error;
    bool m_used = false;
    bool m_finished = false;
    size_t m_samples = 0;
    std::vector<unsigned char> m_buffer;
};

} // namespace assetgen
