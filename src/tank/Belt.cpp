#include "tank/Belt.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"

namespace yf {

Belt::Belt(ObjectHandle segment, Vector3 fromPos, Quaternion fromRot, Vector3 toPos, Quaternion toRot)
    : beltTransform(segment),
      originalLocalPos(fromPos),
      originalLocalRot(fromRot),
      nextLocalPos(toPos),
      nextLocalRot(toRot),
      posStep_(toPos - fromPos) {
    Quaternion b = toRot;
    if (Quaternion::Dot(fromRot, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    rotStep_ = {b.x - fromRot.x, b.y - fromRot.y, b.z - fromRot.z, b.w - fromRot.w};
}

void Belt::Move(float speed, float deltaTime) {
    float v = value + deltaTime * speed;
    // One correction each way: a step of more than a whole unit leaves value above 1 for a frame,
    // and exactly 1 rests on the next pose.
    if (v > 1) v -= 1;
    if (v < 0) v += 1;
    // A tank standing still leaves the value as it is: the segment already has the pose it
    // would be given, and only belts pose their segments.
    if (posed && std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(value)) return;
    value = v;
    GameObject* segment = beltTransform.Get();
    if (!segment) return;
    // Quaternion::Lerp's arithmetic with the steps taken at construction: the same floats.
    const float t = std::clamp(v, 0.0f, 1.0f);
    const float u = Mathf::Clamp01(value);
    const Quaternion& a = originalLocalRot;
    const Quaternion r{a.x + rotStep_.x * u, a.y + rotStep_.y * u, a.z + rotStep_.z * u, a.w + rotStep_.w * u};
    segment->transform().SetLocalPositionAndRotation(originalLocalPos + posStep_ * t, r.normalized());
    posed = true;
}

}  // namespace yf
