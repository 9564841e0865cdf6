#include <functional>

#include "PhysicsFixture.h"

namespace yf::test {
namespace {

// A collider that moves without turning or scaling keeps its axes, dimensions and bounds' size
// from step to step; these are the changes made in the same frame as a move that must still
// reach its geometry and bounds.
using MovingColliderTest = PhysicsFixture;

bool HitsDownAt(PhysicsWorld& world, float x, float z) {
    RaycastHit hit;
    return world.Raycast({x, 5, z}, {0, -1, 0}, hit);
}

TEST_F(MovingColliderTest, ATurnResizeOrRescaleWithAMoveReachesTheGeometry) {
    struct Case {
        const char* name;
        std::function<void(GameObject& holder, GameObject& bar)> change;
    };
    const Case cases[] = {
        {"turned", [](GameObject&, GameObject& bar) { bar.transform().SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"resized", [](GameObject&, GameObject& bar) { bar.GetComponent<BoxCollider>()->size = {0.2f, 0.2f, 4}; }},
        {"rescaled", [](GameObject& holder, GameObject&) { holder.transform().SetLocalScale({0.05f, 1, 20}); }},
    };
    // Each case in its own lane; the bar rides on the holder, as a tank's parts ride on the tank.
    float x = 0;
    for (const Case& k : cases) {
        x += 20;
        GameObject& holder = ctx.Make(k.name);
        GameObject& bar = Box("Bar", {0, 0, 0}, {4, 0.2f, 0.2f}, false, &holder);  // long along x
        for (int i = 1; i <= 3; ++i) {
            const float z = static_cast<float>(i);
            holder.transform().SetPosition({x, 0, z});
            ctx.StepFrames(1);
            ASSERT_TRUE(HitsDownAt(world(), x + 1.5f, z)) << k.name << ": moved along, step " << i;
            ASSERT_FALSE(HitsDownAt(world(), x, z + 1.5f)) << k.name << ": step " << i;
        }
        holder.transform().SetPosition({x, 0, 4});
        k.change(holder, bar);
        ctx.StepFrames(1);
        // Long along z now: both the shape and its bounds must be the new ones.
        EXPECT_TRUE(HitsDownAt(world(), x, 5.5f)) << k.name;
        EXPECT_FALSE(HitsDownAt(world(), x + 1.5f, 4)) << k.name;
    }
}

// A turning capsule keeps its bounds' size while its own axis keeps its bits (a soldier turning
// about its upright axis) and takes new ones when the axis turns.
TEST_F(MovingColliderTest, ATurningCapsulesBoundsFollowItsAxis) {
    GameObject& holder = ctx.Make("Holder");
    GameObject& rod = ctx.Make("Rod", &holder);
    auto& capsule = rod.AddComponent<CapsuleCollider>();
    capsule.direction = 0;  // along x
    capsule.radius = 0.1f;
    capsule.height = 4;
    for (int i = 1; i <= 3; ++i) {
        const float z = static_cast<float>(i);
        holder.transform().SetPositionAndRotation({0, 0, z}, Quaternion::Euler(30.0f * i, 0, 0));
        ctx.StepFrames(1);
        ASSERT_TRUE(HitsDownAt(world(), 1.5f, z)) << "turned about its own axis, step " << i;
        ASSERT_FALSE(HitsDownAt(world(), 0, z + 1.5f)) << "step " << i;
    }
    holder.transform().SetPositionAndRotation({0, 0, 4}, Quaternion::Euler(0, 90, 0));
    ctx.StepFrames(1);
    EXPECT_TRUE(HitsDownAt(world(), 0, 5.5f)) << "along z now";
    EXPECT_FALSE(HitsDownAt(world(), 1.5f, 4));
}

}  // namespace
}  // namespace yf::test
