#pragma once

#include <cstdint>
#include <vector>

#include "tank/Belt.h"

namespace yf {

struct ObjectSlot;
class Transform;

// The fixed poses of one side's belts laid out four to a block, one lane a belt, so that a side
// moving in step (every belt at the same value) is posed four belts at a time, by the same float
// operations on each lane as Belt::MoveTo takes for one belt: the same poses to the bit.
//
// It also keeps each belt's segment as resolved from its handle. A segment resolves to the same
// object for as long as no object has left the scene (which moves the scene's order version) and
// the run still reads this scene's object table; either change resolves them all again, and a
// side with segments of more than one run resolves them on every use. A belt whose handle is not
// the one the lanes were made with moves by itself, by Belt::MoveTo.
class BeltLanes {
public:
    // Lays out the belts' poses; the belts' poses are fixed for their life (see Belt).
    void Build(const std::vector<Belt>& side);
    // Moves every belt of `side` as Belt::Move would, for a side whose first belt does not stay
    // put: those in step with the first take its step and are posed from the lanes.
    // `orderVersion` is the scene's. `handsOff` says the side's belts were moved only by these
    // lanes and their TrackBelt since the lanes were built (no belt was handed out for writing):
    // their belts then stay at the first one's value and keep the handles the lanes were made
    // with, so only a belt's posed flag is looked at.
    void Move(std::vector<Belt>& side, float speed, float deltaTime, uint64_t orderVersion, bool handsOff = false);

private:
    static constexpr size_t kLanes = 4;
    static constexpr size_t kChunk = 16;  // belts posed before their stores
    // A block of four belts' first poses and steps; lanes past the side's last belt are zeros.
    struct Block {
        alignas(16) float px[kLanes], py[kLanes], pz[kLanes];
        alignas(16) float dx[kLanes], dy[kLanes], dz[kLanes];
        alignas(16) float rx[kLanes], ry[kLanes], rz[kLanes], rw[kLanes];
        alignas(16) float sx[kLanes], sy[kLanes], sz[kLanes], sw[kLanes];
    };
    // Poses of the belts of `blocks` blocks from `firstBlock`, a belt's position and rotation
    // to a row (x, y, z, 0, x, y, z, w).
    void Pose(size_t firstBlock, size_t blocks, float t, float u, float (*out)[8]) const;
    // Resolves every belt's segment again.
    void Resolve(uint64_t orderVersion, const ObjectSlot* table);

    std::vector<Block> blocks_;
    std::vector<ObjectHandle> handles_;
    std::vector<Transform*> segments_;
    uint64_t orderVersion_ = 0;
    bool mixedRuns_ = false;
    const ObjectSlot* table_ = nullptr;
};

}  // namespace yf
