// SilenceTrimmer: cuts the digital silence espeak-ng writes after every phrase (its end pause, ~0.49 s
// of zero samples) down to a short natural pause, before the phrase is encoded. A fifth of the pack's
// spoken audio was that silence, and encoding it cost as much as encoding speech.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

class SilenceTrimmer {
public:
    /// The pause kept after the last sound: 0.1 s at the pack's 22050 Hz.
    static constexpr size_t kKept = 2205;
    /// Where the samples go on; false stops the stream.
    using Sink = std::function<bool(const int16_t*, size_t)>;

    explicit SilenceTrimmer(Sink sink) : m_sink(std::move(sink)) {}

    /// Passes the samples on as they come, holding back a run of zeros until a sound follows it.
    [[nodiscard]] bool add(const int16_t* pcm, size_t count);
    /// Ends the stream: passes on at most `kKept` of the zeros held back.
    [[nodiscard]] bool finish();

    /// The same cut on a whole sound, for samples that did not come as a stream.
    static void trim(std::vector<int16_t>& pcm);

private:
    [[nodiscard]] bool zeros(size_t count);

    Sink m_sink;
    size_t m_heldZeros = 0;
};

} // namespace assetgen
