#pragma once

#include <cstdint>
#include <vector>

namespace yf {
class GameObject;
class Scene;
}  // namespace yf

namespace yf::app {

// The simulator's per-frame state hash. Every object in scene order gives a 64-bit term made
// from its place in that order and its words: its name (by the object's cached name hash), its
// own active flag and the exact bits of its local position, rotation and scale. A frame folds the
// previous frame's value, the game time, the object count and the sum of all terms (modulo 2^64).
// Not for security; it only has to tell two runs apart that differ anywhere, to the bit.
//
// Terms are kept from frame to frame, and only those of the objects in the scene's change
// journal are made again (the sum loses the old term and gains the new one): every setter of
// what they hold feeds that journal, so any other object's term is what it was. When the order
// changes, the objects before the first that moved keep their terms; the rest are made again.
//
// Why a sum does not cancel in practice: a term is a chain of steps, each a bijection of the
// chain so far and of the word it takes, ended by an avalanche, so a change of any one word or of
// the place always changes that object's term, and a frame that differs in one object always
// differs in the sum. Differences in several objects (a reorder moves several places) cancel
// only if their terms' changes add up to zero modulo 2^64; terms behave as unrelated random
// values, so for states that a game run produces that is a chance of about 2^-64 per pair of
// frames compared. The chained previous value keeps a difference once it has shown. Someone
// choosing states on purpose could make a collision; that is not what the hash is for.
class StateHash {
public:
    uint64_t Frame(uint64_t previous, double time, Scene& scene);

private:
    // Makes the terms again from the first object whose place changed since the order they were
    // made in, or (without `reuse`) of every object.
    void Relayout(const Scene& scene, bool reuse);
    // Makes the terms of the objects in the journal again, and clears it.
    void Rewrite(Scene& scene);

    // Each object's term, by its place in scene order, and their sum.
    std::vector<uint64_t> terms_;
    // By place too, the chain of each term before its pose words and the flag and name hash it
    // was made from: a moving object's term is made again from its pose alone.
    struct HeadAt {
        uint64_t chain = 0;
        uint64_t name = 0;
        bool active = false;
    };
    std::vector<HeadAt> heads_;
    uint64_t sum_ = 0;
    // Where each object's term is, by its slot index (ObjectHandle::index); right for every
    // object of the order the terms were made in.
    std::vector<uint32_t> places_;
    // That order (Scene::OrderKeys).
    std::vector<uint64_t> keys_;
    // What the terms were last made from: a scene, its order and its journal.
    uint64_t sceneSerial_ = 0;
    uint64_t orderVersion_ = 0;
    uint64_t changesCleared_ = 0;
};

}  // namespace yf::app
