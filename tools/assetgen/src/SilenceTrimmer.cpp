// SilenceTrimmer: only exact zeros count as silence, so a decaying sound is never cut; the zeros
// held back are passed on from a shared buffer of zeros rather than kept.
#include "SilenceTrimmer.h"

#include <algorithm>

namespace assetgen {

namespace {

constexpr size_t kZeroBlock = 1024;
const int16_t kZeros[kZeroBlock] = {};

} // namespace

bool SilenceTrimmer::zeros(size_t count) {
    while (count > 0) {
        const size_t n = std::min(count, kZeroBlock);
        if (!m_sink(kZeros, n)) return false;
        count -= n;
    }
    return true;
}

bool SilenceTrimmer::add(const int16_t* pcm, size_t count) {
    size_t end = count;
    while (end > 0 && pcm[end - 1] == 0)
        --end;
    if (end == 0) {
        m_heldZeros += count;
        return true;
    }
    // A sound after the zeros: they were a pause within the phrase, not its end.
    const size_t held = m_heldZeros;
    m_heldZeros = count - end;
    return zeros(held) && m_sink(pcm, end);
}

bool SilenceTrimmer::finish() {
    const size_t kept = std::min(m_heldZeros, kKept);
    m_heldZeros = 0;
    return zeros(kept);
}

void SilenceTrimmer::trim(std::vector<int16_t>& pcm) {
    size_t end = pcm.size();
    while (end > 0 && pcm[end - 1] == 0)
        --end;
    pcm.resize(std::min(pcm.size(), end + kKept));
}

} // namespace assetgen
