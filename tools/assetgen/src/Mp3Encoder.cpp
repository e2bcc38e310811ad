// Mp3Encoder: the settings of `lame --quiet -m m -b 64 -q 7 - -` on a pipe; a pipe cannot be rewound,
// so that never wrote an Info frame, and neither do we.
#include "Mp3Encoder.h"

#include "SoundGenerator.h"

#include <lame/lame.h>

#include <algorithm>

namespace assetgen {

Mp3Encoder::Mp3Encoder() : m_lame(lame_init()) {
    if (!m_lame) {
        m_error = "lame could not be started";
        return;
    }
    lame_set_num_channels(m_lame, 1);
    lame_set_in_samplerate(m_lame, SoundGenerator::kRate);
    lame_set_mode(m_lame, MONO);
    lame_set_brate(m_lame, 64);
    lame_set_VBR(m_lame, vbr_off);
    lame_set_bWriteVbrTag(m_lame, 0);
    // lame's fast search (-q 7) instead of its default (-q 3): encoding was most of the pack's build
    // time, and at 64 kb/s for a 22 kHz mono voice the default's finer noise shaping buys nothing a
    // child would hear (measured against the samples, the fast search's error is no larger).
    lame_set_quality(m_lame, 7);
    if (lame_init_params(m_lame) < 0) m_error = "lame refused its settings";
    // Room for a second of samples at once, from the start: the speech helper's phrase processes then
    // encode into a buffer their parent already made instead of each growing (and zeroing) its own.
    m_buffer.resize(bufferFor(SoundGenerator::kRate));
}

size_t Mp3Encoder::bufferFor(size_t samples) {
    // lame's own bound for the worst case: 1.25 times the samples and 7200 bytes.
    return samples * 5 / 4 + 7200;
}

Mp3Encoder::~Mp3Encoder() {
    if (m_lame) lame_close(m_lame);
}

std::string Mp3Encoder::encode(const std::vector<int16_t>& pcm, std::string& mp3) {
    if (!m_error.empty()) return m_error;
    if (m_used) return "this encoder has already encoded a sound";
    if (pcm.empty()) return "no audio to encode";
    std::string out;
    std::string err = add(pcm.data(), pcm.size(), out);
    if (err.empty()) err = finish(out);
    if (err.empty()) mp3 = std::move(out);
    return err;
}

std::string Mp3Encoder::add(const int16_t* pcm, size_t count, std::string& mp3) {
    if (!m_error.empty()) return m_error;
    if (m_finished) return "this encoder has already encoded a sound";
    m_used = true;
    if (count == 0) return {};
    if (m_buffer.size() < bufferFor(count)) m_buffer.resize(bufferFor(count));
    const int n = lame_encode_buffer(m_lame, const_cast<short*>(pcm), nullptr, static_cast<int>(count),
                                     m_buffer.data(), static_cast<int>(m_buffer.size()));
    if (n < 0) return "lame failed with " + std::to_string(n);
    m_samples += count;
    mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<size_t>(n));
    return {};
}

std::string Mp3Encoder::finish(std::string& mp3) {
    if (!m_error.empty()) return m_error;
    if (m_finished) return "this encoder has already encoded a sound";
    m_used = m_finished = true;
    if (m_samples == 0) return "no audio to encode";
    // The flush writes at most the frames lame still holds: 7200 bytes is its documented bound.
    m_buffer.resize(std::max<size_t>(m_buffer.size(), 7200));
    const int tail = lame_encode_flush(m_lame, m_buffer.data(), static_cast<int>(m_buffer.size()));
    if (tail < 0) return "lame failed with " + std::to_string(tail);
    mp3.append(reinterpret_cast<const char*>(m_buffer.data()), static_cast<size_t>(tail));
    if (mp3.empty()) return "lame wrote nothing";
    return {};
}

} // namespace assetgen
