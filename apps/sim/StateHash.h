#pragma once

#include <cstdint>
#include <vector>

namespace yf {
class Scene;
}

namespace yf::app {

// The simulator's per-frame state hash: it folds the previous frame's value, the game time and,
// for every object in scene order, its name (by the object's cached name hash), its own active
// flag and the exact bits of its local position, rotation and scale. The words of a frame are laid
// out in one flat array and mixed 64 bits at a time in four independent lanes. Not for security;
// it only has to tell two runs apart that differ anywhere, to the bit.
class StateHash {
public:
    uint64_t Frame(uint64_t previous, double time, const Scene& scene);

private:
    std::vector<uint64_t> words_;
};

}  // namespace yf::app
