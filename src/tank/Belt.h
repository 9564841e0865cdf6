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

    // What a frame reads of every belt first, together at the record's start: a tank's sides
    // are read belt by belt, and at a thousand tanks every record read is a cache miss.
    ObjectHandle beltTransform;
    float value = 0;
    // The segment has been given the pose of `value`.
    bool posed = false;
    Vector3 originalLocalPos;
    Quaternion originalLocalRot;
    Vector3 nextLocalPos;
    Quaternion nextLocalRot;

    // Advances by speed times the frame duration. Inline: a tank's sides pose a dozen or more
    // segments each frame.
    void Move(float speed, float deltaTime) {
        const float v = Stepped(value, speed, deltaTime);
        // A tank standing still leaves the value as it is: the segment already has the pose it
        // would be given, and only belts pose their segments.
        if (posed && SameBits(v, value)) return;
        MoveTo(v, std::clamp(v, 0.0f, 1.0f), Mathf::Clamp01(v));
    }
    // The value a step of speed times the frame duration takes `from` to. One correction each
    // way: a step of more than a whole unit leaves value above 1 for a frame, and exactly 1 rests
    // on the next pose.
    static float Stepped(float from, float speed, float deltaTime) {
        float v = from + deltaTime * speed;
        if (v > 1) v -= 1;
        if (v < 0) v += 1;
        return v;
    }
    // Takes the value `v` and poses the segment at it; `t` and `u` are v's clamps to [0, 1] by
    // std::clamp and Mathf::Clamp01, which a side moving in step takes once for all its belts.
    [[gnu::always_inline]] void MoveTo(float v, float t, float u) {
        value = v;
        if (GameObject* segment = beltTransform.Get()) Pose(*segment, t, u);
    }
    static bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
    // What a pose adds to the first pose, times the clamped value (BeltLanes poses by them too).
    Vector3 posStep() const { return posStep_; }
    Quaternion rotStep() const { return rotStep_; }

private:
    // Gives the segment the pose of value's clamps, by Quaternion::Lerp's arithmetic with the
    // steps taken at construction: the same floats.
    [[gnu::always_inline]] void Pose(GameObject& segment, float t, float u) {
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
