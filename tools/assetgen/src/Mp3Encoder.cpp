// Mp3Encoder: the settings of `lame --quiet -m m -b 64 -q 7 - -` on a pipe; a pipe cannot be rewound,
// so that never wrote an Info frame, and neither do we.
#include "Mp3Encoder.h"

#include "SoundGenerator.h"

#include <lame/lame.h>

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
}

Mp3Encoder::~Mp3Encoder() {
    if (m_lame) lame_close(m_lame);
}

std::string Mp3Encoder::encode(const std::vector<int16_t>& pcm, std::string& mp3) {
    if (!m_error.empty()) return m_error;
    if (m_used) return "this encoder has already encoded a sound";
    m_used = true;
    if (pcm.empty()) return "no audio to encode";
    // lame's own bound for the worst case: 1.25 times the samples and 7200 bytes.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 7200);
    const int n = lame_encode_buffer(m_lame, const_cast<short*>(pcm.data()), nullptr,
                                     static_cast<int>(pcm.size()), out.data(), static_cast<int>(out.size()));
    if (n < 0) return "lame failed with " + std::to_string(n);
    const int tail = lame_encode_flush(m_lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (tail < 0) return "lame failed with " + std::to_string(tail);
    if (n + tail == 0) return "lame wrote nothing";
    mp3.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n + tail));
    return {};
}

} // namespace assetgen
