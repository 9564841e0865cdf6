#pragma once

#include <cstdint>

namespace yf {

// The engine's seeded generator. A fixed seed gives the same sequence on every machine, which is
// what makes a headless run repeatable to the bit.
class Random {
public:
    explicit Random(uint64_t seed = 1) { SetSeed(seed); }

    void SetSeed(uint64_t seed);
    uint32_t NextU32();
    // Uniform in [lo, hi], both bounds included.
    float Range(float lo, float hi);
    // Uniform in [0, 1], both bounds included.
    float Value();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace yf
