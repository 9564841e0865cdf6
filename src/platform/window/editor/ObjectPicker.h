#pragma once

#include "platform/math/Ray.h"
#include "platform/scene/Handle.h"

namespace yf {

class Scene;

// Finds the object a click in the editor view means: the nearest active object whose renderer's
// box the ray passes through. It reads transforms only (no physics query), so picking can never
// change what the game's own queries see.
class ObjectPicker {
public:
    static ObjectHandle Pick(const Scene& scene, const Ray& ray);
};

}  // namespace yf
