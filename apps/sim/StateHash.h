#pragma once

#include <cstdint>
#include <vector>

namespace yf {
class GameObject;
class Scene;
}  // namespace yf

namespace yf::app {

// The simulator's per-frame state hash: it folds the previous frame's value, the game time and,
// for every object in scene order, its name (by the object's cached name hash), its own active
// flag and the exact bits of its local position, rotation and scale. The words of a frame are laid
// out in one flat array and mixed 64 bits at a time in four independent lanes. Not for security;
// it only has to tell two runs apart that differ anywhere, to the bit.
//
// The array is kept from frame to frame: while the scene order stays, only the words of the
// objects in the scene's change journal are written again; any other object's words are what
// they were, since every setter of what they hold feeds that journal.
class StateHash {
public:
    uint64_t Frame(uint64_t previous, double time, Scene& scene);

private:
    void Rebuild(const Scene& scene);
    void Write(uint32_t position, const GameObject& o);

    std::vector<uint64_t> words_;
    // The object's place in scene order, by its slot index (ObjectHandle::index).
    std::vector<uint32_t> positionOfSlot_;
    // What the words were last made from: a scene, its order and its journal.
    uint64_t sceneSerial_ = 0;
    uint64_t orderVersion_ = 0;
    uint64_t changesCleared_ = 0;
};

}  // namespace yf::app
