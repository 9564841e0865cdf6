#pragma once

#include <bit>
#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace yf {

// One track segment: glides from its own pose towards the next segment's pose and jumps back.
struct Belt {
    // The two poses are fixed for the belt's life: the steps between them are taken once here.
    Belt(ObjectHandle segment, Vector3 fromPos, Quaternion fromRot, Vector3 toPos, Quaternion toRot);

    ObjectHandle beltTransform;
    Vector3 originalLocalPos;
    Quaternion originalLocalRot;
    Vector3 nextLocalPos;
    Quaternion nextLocalRot;
    float value = 0;
    // The segment has been given the pose of `value`.
    bool posed = false;

    // Advances by speed times the frame duration.
    void Move(float speed, float deltaTime);
    // A step of zero (either sign) would leave it as it is: it holds the pose of a value in
    // [+0, 1], which adding a zero keeps to the bit and no correction touches. Those are the
    // floats whose bits, read as an unsigned number, are at most 1.0f's (a sign or a NaN is more).
    bool AtRest() const { return posed && std::bit_cast<uint32_t>(value) <= std::bit_cast<uint32_t>(1.0f); }

private:
    // The differences a lerp between the two poses multiplies by its factor, the next rotation
    // taken on the near side first, as Quaternion::Lerp takes it.
    Vector3 posStep_;
    Quaternion rotStep_{0, 0, 0, 0};
};

}  // namespace yf
