#pragma once

// Private to the physics layer: the Bullet dynamics world. Dynamic bodies move in it; static and
// kinematic colliders are fixed obstacles in it. Made on the first sync that finds a dynamic body.

#include <memory>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/physics/ColliderGeometry.h"

class btConvexShape;

namespace yf {

struct BodyProxy;
struct ColliderProxy;

class DynamicsBridge {
public:
    DynamicsBridge();
    ~DynamicsBridge();
    DynamicsBridge(const DynamicsBridge&) = delete;
    DynamicsBridge& operator=(const DynamicsBridge&) = delete;

    // The Bullet shape of a collider's world-space geometry.
    static std::unique_ptr<btConvexShape> MakeShape(const ColliderGeometry& g);

    bool active() const { return dyn_ != nullptr; }
    void Ensure(Vector3 gravity);

    // A fixed collider's shape was replaced.
    void ReshapeFixed(ColliderProxy& p);
    // Puts a fixed collider in the world, or moves it there when `moved`.
    void PlaceFixed(ColliderProxy& p, bool moved);
    void RemoveFixed(ColliderProxy& p);
    void RemoveBody(BodyProxy& b);
    // Makes a dynamic body's compound and mass from its part colliders (taking a body that is no
    // longer dynamic out of the world).
    void RebuildBody(BodyProxy& b, const std::vector<std::unique_ptr<ColliderProxy>>& colliders);
    // A dynamic body whose object the game moved since the last write jumps there.
    void FollowObject(BodyProxy& b);

    // Applies the forces and velocity changes waiting on every body, steps the dynamic ones by dt
    // and writes their pose and velocity back. False when nothing was stepped. `dynamic` are the
    // dynamic ones of `bodies`, in their order; unless `given`, no other body has anything waiting.
    bool Simulate(const std::vector<std::unique_ptr<BodyProxy>>& bodies, const std::vector<BodyProxy*>& dynamic,
                  bool given, float dt, Vector3 gravity);

private:
    struct World;
    void ApplyPending(BodyProxy& b, float dt);

    std::unique_ptr<World> dyn_;
    Vector3 gravity_;
};

}  // namespace yf
