#pragma once

// Private to the physics layer: the exact tests of collider pairs made in the last step, found by
// pair in constant time, and those of this step, kept for the next.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yf {

class PairTests {
public:
    // One pair's answer and what it was made on: the colliders' ids, their geometry versions and
    // which of them went first into the test.
    struct Test {
        uint64_t lo = 0, hi = 0;
        uint32_t loVersion = 0, hiVersion = 0;
        bool loFirst = false;
        bool overlap = false;
        // Made on the same geometry versions in the same order as `o`.
        bool SameInput(const Test& o) const {
            return loVersion == o.loVersion && hiVersion == o.hiVersion && loFirst == o.loFirst;
        }
    };

    // A test and the step it was made in.
    struct Slot {
        Test test;
        uint32_t step = 0;
    };
    // A collider's own room for a test of each of the last two steps (by the step's parity): the
    // first test it held in that step. Most colliders are in one pair (a tank on the road), whose
    // test then needs no table.
    using Held = Slot[2];

    // This step's tests become the last step's; the step before goes.
    void NextStep();
    // Last step's test of the pair, or null when it was not tested then.
    const Test* Last(uint64_t lo, uint64_t hi) const;
    // The same, where the pair's two colliders hold `a` and `b`: a test was kept either in the
    // room of the collider that held it or in the table.
    const Test* Last(uint64_t lo, uint64_t hi, const Held& a, const Held& b) const {
        const uint32_t last = step_ - 1;
        for (const Held* held : {&a, &b}) {
            const Slot& s = (*held)[last & 1];
            if (s.step == last && s.test.lo == lo && s.test.hi == hi) return &s.test;
        }
        return Last(lo, hi);
    }
    // Keeps a test of this step; a pair is tested at most once a step.
    void Add(const Test& test);
    // The same, in `held` while it holds none of this step yet. Last step's tests stay where they
    // are: this step writes only the other parity's room and its own table.
    void Add(const Test& test, Held& held) {
        Slot& s = held[step_ & 1];
        if (s.step == step_) {
            Add(test);
        } else {
            s = {test, step_};
        }
    }

private:
    // Open addressing with linear probes. A slot belongs to the step it was written in, so a
    // table is emptied by moving the step on, and its storage stays for the step after next.
    struct Table {
        std::vector<Slot> slots;
        size_t count = 0;
    };
    static size_t Hash(uint64_t lo, uint64_t hi);
    void Grow();  // the current table

    Table tables_[2];
    int current_ = 0;
    uint32_t step_ = 1;  // no slot was written in step 1 or before it
};

}  // namespace yf
