#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace yf {

class MeshRenderer;
class GameObject;

// The box a renderer draws in, in its object's space: its primitive's unit box scaled by `size`,
// or the box around its custom mesh's vertices.
struct RendererBounds {
    Vector3 center;
    Vector3 size;

    static RendererBounds Of(const MeshRenderer& renderer);
    // Distance along the world ray to where it enters the box on `object`, or a negative value
    // when it misses.
    float Hit(const GameObject& object, const Ray& ray) const;
};

}  // namespace yf
