/*
 * Remembers pair tests for one step in two hash tables that swap roles, so last step's answers
 * stay readable while this step's are written.
 */
#include "platform/physics/PairTests.h"

#include <algorithm>

namespace yf {

size_t PairTests::Hash(uint64_t lo, uint64_t hi) {
    uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
}

void PairTests::NextStep() {
    current_ ^= 1;
    ++step_;
    tables_[current_].count = 0;
}

const PairTests::Test* PairTests::Last(uint64_t lo, uint64_t hi) const {
    const Table& last = tables_[current_ ^ 1];
    if (last.count == 0) return nullptr;
    const size_t mask = last.slots.size() - 1;
    for (size_t i = Hash(lo, hi) & mask;; i = (i + 1) & mask) {
        const Slot& s = last.slots[i];
        // A slot from an older step counts as empty and ends the probe.
        if (s.step != step_ - 1) return nullptr;
        if (s.test.lo == lo && s.test.hi == hi) return &s.test;
    }
}

void PairTests::Add(const Test& test) {
    Table& now = tables_[current_];
    // Kept at most half full, so probes end: 64 slots hold 32 tests, the 33rd doubles them.
    if (2 * (now.count + 1) > now.slots.size()) Grow();
    const size_t mask = now.slots.size() - 1;
    size_t i = Hash(test.lo, test.hi) & mask;
    while (now.slots[i].step == step_) i = (i + 1) & mask;
    now.slots[i] = {test, step_};
    ++now.count;
}

void PairTests::Grow() {
    Table& table = tables_[current_];
    std::vector<Slot> old;
    old.swap(table.slots);
    table.slots.assign(std::max<size_t>(64, 2 * old.size()), Slot{});
    table.count = 0;
    // Positions depend on the size, so this step's tests are hashed again.
    for (const Slot& s : old)
        if (s.step == step_) Add(s.test);
}

}  // namespace yf
