#pragma once

#include <cstdint>
#include <limits>

#include "platform/math/Vector3.h"
#include "platform/math/Ray.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"

namespace yf {

class Collider;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    float distance = 0;
    Vector3 point;
    Vector3 normal;
    // The collider met.
    ComponentHandle collider;
    // The object of the collider's Rigidbody, or the collider's own object when it has none.
    ObjectHandle object;

    Collider* colliderComponent() const;
    GameObject* gameObject() const { return object.Get(); }
};

// The constants of physics queries. The queries themselves are on the scene's physics world
// (`scene().physics().Raycast(...)`); the run-wide switches (gravity, whether queries hit
// triggers) are in the run state (`scene().runState()`).
struct Physics {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << GameObject::kIgnoreRaycastLayer);
};

}  // namespace yf
