#include "PhysicsFixture.h"

namespace yf::test {
namespace {

// Colliders that stand still between steps keep what the sync made of them; these are the
// changes that must still reach the world although the collider's own pose is the same.
using StandingColliderTest = PhysicsFixture;

int TriggerEntries(const std::vector<std::string>& log) {
    int n = 0;
    for (const std::string& e : log) n += e.find(":Trigger:") != std::string::npos;
    return n;
}

TEST_F(StandingColliderTest, AParentGoingInactiveTakesAStandingTriggerOut) {
    GameObject& holder = ctx.Make("Holder");
    GameObject& road = Box("Road", {0, 0, 0}, {4, 1, 4}, true, &holder);
    Record(road);
    GameObject& tank = KinematicBox("Tank", {-4, 0, 0});
    ctx.StepFrames(2);
    holder.SetActive(false);
    ctx.StepFrames(2);
    tank.transform().SetPosition({0, 0, 0});
    ctx.StepFrames(2);
    EXPECT_EQ(TriggerEntries(log()), 0) << "an inactive trigger makes no contact";
    holder.SetActive(true);
    ctx.StepFrames(1);
    EXPECT_EQ(TriggerEntries(log()), 1) << "and makes it once active again";
}

TEST_F(StandingColliderTest, ABodyTurningDynamicTakesItsStandingColliderAlong) {
    GameObject& ground = ctx.Make("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
    GameObject& box = KinematicBox("Box", {0, 2, 0});
    ctx.Step(0.5);
    box.GetComponent<Rigidbody>()->isKinematic = false;
    ctx.Step(3.0);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "falls and lands on its own collider";
}

TEST_F(StandingColliderTest, ABodyTurningKinematicLeavesItsStandingColliderAnObstacle) {
    GameObject& ground = ctx.Make("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
    // The ball waits aside from the start, so that no body is added once the shelf turns.
    GameObject& ball = ctx.Make("Ball");
    ball.transform().SetPosition({10, 0.5f, 0});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    ball.AddComponent<Rigidbody>();
    GameObject& shelf = Box("Shelf", {0, 2, 0}, {4, 1, 4});
    Rigidbody& held = shelf.AddComponent<Rigidbody>();
    held.useGravity = false;
    ctx.Step(0.5);
    held.isKinematic = true;
    ctx.Step(0.5);
    ball.transform().SetPosition({0, 5, 0});
    ctx.Step(3.0);
    EXPECT_NEAR(ball.transform().position().y, 3.0f, 0.05f) << "lands on the shelf, not through it";
}

}  // namespace
}  // namespace yf::test
