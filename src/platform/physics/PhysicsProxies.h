#pragma once

// Private to the physics layer: what the world keeps per registered body and collider.

#include <cstdint>
#include <memory>

#include <LinearMath/btVector3.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/BoxQueryCache.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/PairTests.h"

class btRigidBody;
class btCompoundShape;
class btConvexShape;
class btCollisionObject;
struct btDbvtNode;

namespace yf {

class Rigidbody;
class Collider;
class GameObject;

struct BodyProxy {
    BodyProxy();
    ~BodyProxy();

    uint64_t id = 0;
    Rigidbody* body = nullptr;  // null once removed
    GameObject* object = nullptr;
    bool dynamic = false;
    bool dirty = true;
    float mass = 1;
    bool useGravity = true;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    bool inWorld = false;
    // Centre of mass relative to the object's origin, in the object's rotated frame.
    Vector3 com;
    btVector3 inertia{1, 1, 1};
    // The pose last written to the object, to notice when the game moves it.
    Vector3 writtenPosition;
    Quaternion writtenRotation;
};

// A collider's own settings that its geometry is made from, to notice when they change.
struct ColliderSettings {
    Vector3 center;
    Vector3 size;  // box
    float radius = 0;
    float height = 0;
    int direction = 0;

    // Bit for bit against the settings `c` has now, so that a changed sign of zero or a NaN
    // counts as a change too; read in place: only its shape's own fields, the others being the
    // defaults in both.
    bool Same(const Collider& c) const;
};

struct ColliderProxy {
    enum class Role { None, Fixed, Part };

    ColliderProxy();
    ~ColliderProxy();

    // What the sync reads of every collider in every frame, first and together, so that a
    // standing collider's check touches two cache lines of its proxy instead of six.
    Collider* collider = nullptr;  // null once removed
    GameObject* object = nullptr;
    BodyProxy* body = nullptr;
    btDbvtNode* leaf = nullptr;
    std::unique_ptr<btConvexShape> shape;
    // The scene's lineage version and the sync's body count when `body` was looked up.
    uint64_t bodyLineage = 0;
    uint64_t bodyEpoch = 0;
    // The sync's dynamics count when its role and obstacle were last settled; 0 for never.
    uint64_t dynamicsEpoch = 0;
    // What `geom` was made from: the object's pose version and the settings; while both are the
    // same, making it again would give the same bits.
    uint32_t geomPoseVersion = 0;
    // The pose version when `body` was looked up.
    uint32_t bodyPoseVersion = 0;
    bool live = false;  // enabled and active: in the query tree
    // Live with a leaf, a shape and a made geometry, and its body looked up at the pose version
    // the geometry was made at, as the last refresh left it.
    bool settled = false;
    bool trigger = false;
    bool geomMade = false;
    bool bodyFound = false;
    bool fixedInWorld = false;
    bool extentKept = false;  // see `extent`
    Role role = Role::None;
    // Moves whenever `geom` changes to the bit (and may move when it does not), so that a test
    // made on two geometries can be kept while both versions stay.
    uint32_t geomVersion = 0;
    ColliderSettings geomSettings;
    uint64_t id = 0;
    ColliderGeometry geom;
    // The world scale `geom` was made with; with its rotation and the settings, all it hangs on
    // but the centre.
    Vector3 geomScale;
    // ExtentOf(geom), while `extentKept`: kept as long as `geom` changes nothing but its centre.
    Vector3 extent;
    Aabb bounds;
    // A trigger's query for the colliders its bounds meet, kept from step to step.
    BoxQueryCache contactQuery;
    // Trigger pair tests kept in place, as the contact tracker's pair tests hold them.
    PairTests::Held pairTests;
    std::unique_ptr<btCollisionObject> fixed;
};

}  // namespace yf
