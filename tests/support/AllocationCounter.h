#pragma once

#include <cstdint>

namespace yf::test {

// Heap allocations made by the whole program since it started: every operator new of this
// program counts (the replacement lives in AllocationCounter.cpp).
uint64_t AllocationCount();

}  // namespace yf::test
