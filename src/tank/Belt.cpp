#include "tank/Belt.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/scene/GameObject.h"

namespace yf {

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
    const float t = std::clamp(v, 0.0f, 1.0f);
    segment->transform().SetLocalPosition(originalLocalPos + (nextLocalPos - originalLocalPos) * t);
    segment->transform().SetLocalRotation(Quaternion::Lerp(originalLocalRot, nextLocalRot, value));
    posed = true;
}

}  // namespace yf
