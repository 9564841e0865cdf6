#pragma once

#include <cstddef>
#include <vector>

#include "tank/Belt.h"

namespace yf {

class TrackBelt;

// One side's belts in chain order, read like a vector. Handing a belt out for writing to anyone
// but the side's TrackBelt marks the list for good, since a belt so handed out may be written at
// any later time: while a list is unmarked its belts change only through its TrackBelt, which may
// then tell a standing side by its first belt alone.
class BeltList {
public:
    BeltList() = default;
    BeltList(const BeltList&) = default;
    // Setting the belts from outside is writing them.
    BeltList& operator=(const BeltList& other) {
        belts_ = other.belts_;
        handedOut_ = true;
        return *this;
    }

    size_t size() const { return belts_.size(); }
    bool empty() const { return belts_.empty(); }
    const Belt& operator[](size_t i) const { return belts_[i]; }
    const Belt& front() const { return belts_.front(); }
    const Belt* begin() const { return belts_.data(); }
    const Belt* end() const { return belts_.data() + belts_.size(); }

    Belt& operator[](size_t i) { return HandOut()[i]; }
    Belt& front() { return HandOut().front(); }
    Belt* begin() { return HandOut().data(); }
    Belt* end() { return HandOut().data() + belts_.size(); }

    // Whether a belt was ever handed out for writing (or the list set) from outside.
    bool handedOut() const { return handedOut_; }

private:
    friend class TrackBelt;
    std::vector<Belt>& HandOut() {
        handedOut_ = true;
        return belts_;
    }

    std::vector<Belt> belts_;
    bool handedOut_ = false;
};

}  // namespace yf
