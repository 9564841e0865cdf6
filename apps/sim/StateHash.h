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
// The array is kept from frame to frame, and only the words of the objects in the scene's change
// journal are made again: every setter of what they hold feeds that journal, so any other
// object's words are what they were. When the order changes, the kept words are laid out in the
// new order; only objects made since are read whole.
class StateHash {
public:
    uint64_t Frame(uint64_t previous, double time, Scene& scene);

private:
    // Where an object's words are, by its slot index (ObjectHandle::index), and the serial of the
    // object they are of.
    struct Place {
        uint32_t position = 0;
        uint32_t serial = 0;
    };
    // Lays the words out in the scene's order. With `reuse`, the run of objects that kept their
    // places keeps its words and the rest are taken from where they were.
    void Relayout(const Scene& scene, bool reuse);
    void Write(uint32_t position, const GameObject& o);

    std::vector<uint64_t> words_;
    std::vector<Place> places_;
    // The order the words are laid out in (Scene::OrderKeys), and the words of its changed tail
    // while a relayout reads them.
    std::vector<uint64_t> keys_;
    std::vector<uint64_t> tail_;
    // What the words were last made from: a scene, its order and its journal.
    uint64_t sceneSerial_ = 0;
    uint64_t orderVersion_ = 0;
    uint64_t changesCleared_ = 0;
};

}  // namespace yf::app
