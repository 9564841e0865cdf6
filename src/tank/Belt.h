#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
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

    // Advances by speed times the frame duration. Inline: a tank's sides pose a dozen or more
    // segments each frame.
    void Move(float speed, float deltaTime) {
        float v = value + deltaTime * speed;
        // One correction each way: a step of more than a whole unit leaves value above 1 for a
        // frame, and exactly 1 rests on the next pose.
        if (v > 1) v -= 1;
        if (v < 0) v += 1;
        // A tank standing still leaves the value as it is: the segment already has the pose it
        // would be given, and only belts pose their segments.
        if (posed && std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(value)) return;
        value = v;
        if (GameObject* segment = beltTransform.Get()) Pose(*segment);
    }
    // A step of zero (either sign) would leave it as it is: it holds the pose of a value in
    // [+0, 1], which adding a zero keeps to the bit and no correction touches. Those are the
    // floats whose bits, read as an unsigned number, are at most 1.0f's (a sign or a NaN is more).
    bool AtRest() const { return posed && std::bit_cast<uint32_t>(value) <= std::bit_cast<uint32_t>(1.0f); }

private:
    // Gives the segment the pose of `value`, by Quaternion::Lerp's arithmetic with the steps
    // taken at construction: the same floats.
    void Pose(GameObject& segment) {
        const float t = std::clamp(value, 0.0f, 1.0f);
        const float u = Mathf::Clamp01(value);
        const Quaternion& a = originalLocalRot;
        const Quaternion r{a.x + rotStep_.x * u, a.y + rotStep_.y * u, a.z + rotStep_.z * u, a.w + rotStep_.w * u};
        segment.transform().SetLocalPositionAndRotation(originalLocalPos + posStep_ * t, r.normalized());
        posed = true;
    }

    // The differences a lerp between the two poses multiplies by its factor, the next rotation
    // taken on the near side first, as Quaternion::Lerp takes it.
    Vector3 posStep_;
    Quaternion rotStep_{0, 0, 0, 0};
};

}  // namespace yf
