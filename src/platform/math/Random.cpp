#include "platform/math/Random.h"

namespace yf {

// PCG32 (O'Neill): small state, good quality, identical results everywhere.
void Random::SetSeed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out exactly.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float lo, float hi) {
    float v = lo + (hi - lo) * Value();
    // Rounding can step just outside; the bounds are a promise.
    if (lo <= hi) {
        if (v < lo) v = lo;
        if (v > hi) v = hi;
    }
    return v;
}

}  // namespace yf
