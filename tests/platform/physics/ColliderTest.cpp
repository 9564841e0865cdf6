/*
 * Checks what a collider answers about itself and through the physics world: closest points on
 * boxes, spheres and capsules, registration, and the rigidbody it belongs to. The tests build
 * objects with the fixture's helpers, change them, then ask the collider directly or the world by
 * raycast and counts. Moves and parent changes are followed by no stepped frame, so those answers
 * must be current at once, while each destruction gets one frame before its effects are checked.
 */
#include "PhysicsFixture.h"

namespace yf::test {
namespace {

using ColliderTest = PhysicsFixture;

TEST_F(ColliderTest, ClosestPointLiesOnTheSurfaceOrIsThePointItselfInside) {
    // Box 2 x 2 x 4 on an object turned 90 degrees about y and scaled 1.5 on local x, with its centre
    // offset 1 along local z: in the world it spans x [-1, 3] (offset turned onto +x), y [-1, 1],
    // z [-1.5, 1.5].
    GameObject& b = ctx.Make("Box");
    b.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // Scale works on the local axes before the turn, so 1.5 on local x widens the box along world
    // z: 1 * 1.5 = 1.5 either way. The length of 4 on local z ends up on world x, 1 - 2 to 1 + 2.
    b.transform().SetLocalScale({1.5f, 1, 1});
    auto& box = b.AddComponent<BoxCollider>();
    box.size = {2, 2, 4};
    box.center = {0, 0, 1};
    // Sphere r 0.5 at (10, 0, 0), scaled (1, 3, 2): the radius takes the largest axis, 1.5.
    GameObject& s = ctx.Make("Sphere");
    s.transform().SetPosition({10, 0, 0});
    s.transform().SetLocalScale({1, 3, 2});
    auto& sphere = s.AddComponent<SphereCollider>();
    // Capsule along x, r 0.5, height 3, child of a parent at (0, 10, 0): segment x [-1, 1].
    GameObject& parent = ctx.Make("Parent");
    parent.transform().SetPosition({0, 10, 0});
    GameObject& c = ctx.Make("Capsule", &parent);
    auto& capsule = c.AddComponent<CapsuleCollider>();
    // Half the height less the radius is the segment's half length, 3 / 2 - 0.5 = 1, so the caps
    // end at x = -1.5 and 1.5. The radius is left at its default.
    capsule.height = 3;
    capsule.direction = 0;

    struct Case {
        const char* name;
        const Collider& collider;
        Vector3 point, expected;
    };
    // In the diagonal case the nearest segment end is (1, 10, 0) and the point lies (1, 1) from
    // it; a step of 0.5 along that direction is 0.5 / sqrt(2) = sqrt(0.125) on each axis.
    const Case cases[] = {
        {"box face", box, {5, 0.5f, 0}, {3, 0.5f, 0}},
        {"box corner", box, {-4, 3, -7}, {-1, 1, -1.5f}},
        {"box inside", box, {2.9f, -0.3f, 1.1f}, {2.9f, -0.3f, 1.1f}},
        {"sphere outside", sphere, {10, 0, 5}, {10, 0, 1.5f}},
        {"sphere inside", sphere, {10.2f, 1.2f, 0.1f}, {10.2f, 1.2f, 0.1f}},
        {"capsule side", capsule, {0.3f, 13, 0}, {0.3f, 10.5f, 0}},
        {"capsule cap", capsule, {4, 10, 0}, {1.5f, 10, 0}},
        {"capsule cap diagonal", capsule, {2, 11, 0}, {1 + std::sqrt(0.125f), 10 + std::sqrt(0.125f), 0}},
        {"capsule inside", capsule, {-1.2f, 10.1f, 0.2f}, {-1.2f, 10.1f, 0.2f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vector3 q = k.collider.ClosestPoint(k.point);
        EXPECT_NEAR(q.x, k.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, k.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, k.expected.z, 1e-5f);
        if (k.point == k.expected) {
            EXPECT_EQ(q, k.point) << "inside: exactly the point";
        }
    }
}

TEST_F(ColliderTest, ClosestPointFollowsTheObjectAtOnce) {
    GameObject& b = Box("Box", {0, 0, 0});
    b.transform().SetPosition({0, 0, 10});
    // The unit box's near face is at 10 - 0.5 = 9.5. An answer taken from the place before the
    // move would be the point itself, which lay inside the box.
    EXPECT_EQ(b.GetComponent<BoxCollider>()->ClosestPoint({0, 0, 0}), (Vector3{0, 0, 9.5f}));
}

TEST_F(ColliderTest, RegistersWithTheWorldAndLeavesWhenDestroyed) {
    GameObject& tank = KinematicBox("Tank", {0, 0, 0});
    // The turret has a collider but no body of its own, so it counts as a second collider on the
    // tank's one body.
    Box("Turret", {0, 1, 0}, Vector3::one(), false, &tank);
    EXPECT_EQ(world().colliderCount(), 2u);
    EXPECT_EQ(world().bodyCount(), 1u);
    EXPECT_EQ(ctx.scene().FindByName("Turret")->GetComponent<BoxCollider>()->attachedRigidbody(),
              tank.GetComponent<Rigidbody>());
    ctx.scene().Destroy(tank);
    ctx.StepFrames(1);
    EXPECT_EQ(world().colliderCount(), 0u);
    EXPECT_EQ(world().bodyCount(), 0u);
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({0, 0, -5}, {0, 0, 1}, hit));
}

// The answer is kept between asks, so every change of the parents or their components must show.
TEST_F(ColliderTest, AttachedRigidbodyFollowsParentsAndAddedBodies) {
    GameObject& grand = ctx.Make("Grand");
    GameObject& parent = ctx.Make("Parent", &grand);
    GameObject& box = Box("Box", {0, 0, 0}, Vector3::one(), false, &parent);
    const Collider& c = *box.GetComponent<BoxCollider>();
    RaycastHit hit;
    // Yields the object a ray through the origin reports: that of the attached body if there is
    // one, otherwise the collider's own.
    auto hitObject = [&] {
        EXPECT_TRUE(world().Raycast({0, 0, -5}, {0, 0, 1}, hit));
        return hit.object.Get();
    };
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    EXPECT_EQ(hitObject(), &box);
    Rigidbody& far = grand.AddComponent<Rigidbody>();
    far.isKinematic = true;
    EXPECT_EQ(c.attachedRigidbody(), &far);
    EXPECT_EQ(hitObject(), &grand);
    // The nearer ancestor's body wins over the one found before.
    Rigidbody& near = parent.AddComponent<Rigidbody>();
    near.isKinematic = true;
    EXPECT_EQ(c.attachedRigidbody(), &near);
    box.transform().SetParent(nullptr);
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    EXPECT_EQ(hitObject(), &box);
    // Skips the parent, so its body no longer counts and destroying it below must change nothing.
    box.transform().SetParent(&grand.transform());
    EXPECT_EQ(c.attachedRigidbody(), &far);
    ctx.scene().Destroy(parent);
    ctx.StepFrames(1);
    EXPECT_EQ(c.attachedRigidbody(), &far);
    EXPECT_EQ(hitObject(), &grand);
}

}  // namespace
}  // namespace yf::test
