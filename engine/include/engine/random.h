// The one source of randomness: uniform 32-bit numbers, seedable so that a run can be replayed.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : m_gen(seed) {}

    void seed(uint32_t s) { m_gen.seed(s); }
    /// A uniform number in [0, 2^32).
    uint32_t next() { return static_cast<uint32_t>(m_gen()); }
    /// next() / 2^32, a fraction in [0, 1).
    double fraction() { return next() / 4294967296.0; }

    /// The process-wide source.
    static Random& shared();

private:
    std::mt19937 m_gen;
};

} // namespace engine
