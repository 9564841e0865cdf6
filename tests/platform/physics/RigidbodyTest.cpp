/*
 * Checks how rigid bodies behave in the physics step: free fall and landing, forces, switching
 * between dynamic and kinematic, objects moved by the game, and repeatable results. The tests
 * build a small scene, advance it with ctx.Step or ctx.StepFrames, and then read transforms,
 * velocities, raycasts or the count of simulated bodies. A velocity change can be read from the
 * body at once, while poses and the simulated set follow in the next step, so the order of
 * setting, stepping and reading matters. The mass test and the pile build their own contexts, so
 * that nothing carries over between runs.
 */
#include <cstring>
#include <limits>

#include "PhysicsFixture.h"

namespace yf::test {
namespace {

using RigidbodyTest = PhysicsFixture;

// The box is 1 high and centred at -0.5, which puts its top face at y = 0. A unit box at rest on
// it therefore has its centre at 0.5.
GameObject& Ground(SceneTestContext& ctx) {
    GameObject& g = ctx.Make("Ground");
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size = {40, 1, 40};
    return g;
}

TEST_F(RigidbodyTest, ADynamicBodyFallsAndLandsOnStaticGround) {
    Ground(ctx);
    GameObject& box = Box("Box", {0, 10, 0});
    auto& body = box.AddComponent<Rigidbody>();
    ctx.Step(0.5);
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.5f, 1e-3f);
    // The formula gives 10 - 1.23 = 8.77 for continuous motion. Adding up discrete steps strays a
    // little from that, so the tolerance is wider than the one for velocity.
    EXPECT_NEAR(box.transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.03f);
    // Falling the 9.5 units to rest takes about 1.4 s, so 3.5 s in all leaves time to settle.
    ctx.Step(3.0);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "rests on the ground";
    EXPECT_NEAR(body.velocity().magnitude(), 0, 0.05f);

    box.GetComponent<BoxCollider>()->SetEnabled(false);
    ctx.Step(1.0);
    // One second of free fall from 0.5 ends near -4.4, well past the limit of -2.
    EXPECT_LT(box.transform().position().y, -2) << "with its collider off it meets nothing";
}

// Queries made after a step (a sensor's, in the update) meet a falling body's collider where
// the step left it, not where it was before.
TEST_F(RigidbodyTest, AFallingBodysColliderIsWhereTheStepLeftIt) {
    GameObject& box = Box("Box", {0, 10, 0});
    box.AddComponent<Rigidbody>();
    for (int frame = 0; frame < 30; ++frame) {
        ctx.StepFrames(1);
        RaycastHit hit;
        ASSERT_TRUE(world().Raycast({0, 20, 0}, {0, -1, 0}, hit)) << frame;
        // The box falls without turning, so the ray from above meets its top face half a unit over
        // the centre.
        EXPECT_NEAR(hit.point.y, box.transform().position().y + 0.5f, 1e-4f) << frame;
    }
}

TEST_F(RigidbodyTest, WithoutGravityOrWhenKinematicItStaysPut) {
    GameObject& floating = Box("Floating", {0, 5, 0});
    floating.AddComponent<Rigidbody>().useGravity = false;
    GameObject& kinematic = KinematicBox("Kinematic", {5, 5, 0});
    // If this counted, the body would be 100 units higher after the one second below.
    kinematic.GetComponent<Rigidbody>()->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    ctx.Step(1.0);
    // The comparison is exact: a body with nothing acting on it must not pick up even a rounding
    // error.
    EXPECT_EQ(floating.transform().position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(kinematic.transform().position(), (Vector3{5, 5, 0})) << "forces on a kinematic body are ignored";
}

// Forces and velocities given to a body that is not simulated (its object inactive) are dropped
// at the next step, as for any body, and do not wait for it to be simulated again.
TEST_F(RigidbodyTest, WhatABodyIsGivenWhileNotSimulatedIsDroppedAtTheNextStep) {
    GameObject& o = Box("Body", {0, 5, 0});
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    ctx.StepFrames(1);
    o.SetActive(false);
    // This step passes with the object inactive, so the forces below reach a body that has already
    // left the simulation.
    ctx.StepFrames(1);
    body.AddForce({0, 1000, 0});
    body.AddTorque({0, 1000, 0});
    body.SetAngularVelocity({0, 0, 50});
    ctx.StepFrames(1);
    o.SetActive(true);
    ctx.Step(0.5);
    // Gravity is off, so any movement or turn here could come only from something kept from the
    // inactive time.
    EXPECT_EQ(o.transform().position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(o.transform().rotation(), Quaternion::identity());
}

TEST_F(RigidbodyTest, VelocityChangesIgnoreMassAndImpulsesDivideByIt) {
    for (float mass : {0.5f, 1.0f, 20.0f}) {
        SCOPED_TRACE(mass);
        // Each mass gets its own scene, since the bodies start at the same place and would
        // otherwise collide.
        SceneTestContext local;
        GameObject& o = local.Make("Body");
        o.AddComponent<BoxCollider>();
        auto& body = o.AddComponent<Rigidbody>();
        body.mass = mass;
        body.useGravity = false;
        body.AddForce({0, 5, 2}, ForceMode::VelocityChange);
        body.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
        EXPECT_EQ(body.velocity(), (Vector3{0, 5, 2})) << "at once";
        EXPECT_EQ(body.angularVelocity(), (Vector3{0, 3, 0}));
        local.Step(0.5);
        EXPECT_NEAR(o.transform().position().y, 2.5f, 1e-4f);
        EXPECT_NEAR(o.transform().position().z, 1.0f, 1e-4f);
        EXPECT_NEAR(body.angularVelocity().y, 3.0f, 0.1f) << "only light angular damping";
        // 3 rad/s for 0.5 s is 1.5 rad, about 86 degrees; the limit of 60 leaves room for damping.
        EXPECT_GT(Quaternion::Angle(Quaternion::identity(), o.transform().rotation()), 60.0f);

        // The impulse is scaled by the mass, so each body changes by -4 and goes from 2 to -2. For
        // mass 20 that is an impulse of -80.
        body.AddForce({0, 0, -4 * mass}, ForceMode::Impulse);
        EXPECT_NEAR(body.velocity().z, -2.0f, 1e-5f);
    }
}

TEST_F(RigidbodyTest, ABodyAddedAtRunTimeTakesTheCollidersOfItsObject) {
    // The dying tank: the turret is detached and gets its own body; the hull turns dynamic.
    Ground(ctx);
    GameObject& tank = KinematicBox("Tank", {0, 0.5f, 0}, {2, 1, 3});
    GameObject& turret = Box("Turret", {0, 1.5f, 0}, {1, 1, 1}, false, &tank);
    ctx.StepFrames(2);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 1.5f, -10}, {0, 0, 1}, hit));
    // The ray at y = 1.5 passes over the hull, whose top is at 1, and strikes the turret's
    // collider. The hit names the tank because the turret has no body of its own yet and belongs
    // to its parent's.
    EXPECT_EQ(hit.object, tank.handle());

    turret.transform().SetParent(nullptr);
    auto& turretBody = turret.AddComponent<Rigidbody>();
    turretBody.AddForce({0, 10, 0}, ForceMode::VelocityChange);
    turretBody.AddTorque({0, 0, 7}, ForceMode::VelocityChange);
    auto& hull = *tank.GetComponent<Rigidbody>();
    hull.SetKinematic(false);
    hull.AddForce({7, 5, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(turretBody.velocity(), (Vector3{0, 10, 0}));
    ctx.Step(0.25);

    // 2.5 - 0.31 = 2.19, so the turret should be near y = 3.69.
    float turretRise = 10 * 0.25f - 0.5f * 9.81f * 0.25f * 0.25f;
    EXPECT_NEAR(turret.transform().position().y, 1.5f + turretRise, 0.05f);
    EXPECT_NEAR(tank.transform().position().x, 7 * 0.25f, 0.05f);
    EXPECT_GT(tank.transform().position().y, 0.9f);
    Vector3 at = turret.transform().position();
    // Aimed at the turret's present centre, which its spin about z does not move out of the ray's
    // path.
    ASSERT_TRUE(world().Raycast(at + Vector3{0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, turret.handle()) << "its collider flies with it and reports the turret now";
}

// The last simulated body turning kinematic leaves the dynamics world in that frame's step, as
// any body does, though no body is left to simulate.
TEST_F(RigidbodyTest, TheLastDynamicBodyTurningKinematicLeavesTheDynamicsWorld) {
    Ground(ctx);
    GameObject& box = Box("Box", {0, 0.5f, 0});
    auto& body = box.AddComponent<Rigidbody>();
    ctx.StepFrames(2);
    // The static ground has no body and is not counted.
    EXPECT_EQ(world().simulatedBodyCount(), 1u);
    body.SetKinematic(true);
    ctx.StepFrames(1);
    EXPECT_EQ(world().simulatedBodyCount(), 0u);
    body.SetKinematic(false);
    ctx.StepFrames(1);
    EXPECT_EQ(world().simulatedBodyCount(), 1u);
}

TEST_F(RigidbodyTest, TheGameMovingADynamicBodysObjectMovesTheBody) {
    GameObject& box = Box("Box", {0, 0, 0});
    auto& body = box.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    ctx.StepFrames(1);
    // Moving the object must carry the body along without clearing its velocity: one second at 1
    // unit/s then ends at x = 1, still at height 20.
    box.transform().SetPosition({0, 20, 0});
    ctx.Step(1.0);
    EXPECT_NEAR(box.transform().position().y, 20, 1e-4f);
    EXPECT_NEAR(box.transform().position().x, 1, 0.01f);
}

TEST_F(RigidbodyTest, FarOrNonFiniteObjectsStayOutOfThePhysicsUntilTheyComeBack) {
    Ground(ctx);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A huge finite x, a y close to the float limit, and a NaN, which fails every ordered
    // comparison and so slips past a naive range test.
    for (Vector3 far : {Vector3{1e18f, 0, 0}, Vector3{0, -3e38f, 0}, Vector3{nan, 0, 0}}) {
        GameObject& tank = Box("Tank", far, {2, 1, 3});
        tank.AddComponent<Rigidbody>();
        KinematicBox("Wall", far);
        // Here the position is ordinary and the size alone is out of range.
        Box("Huge", {0, 5, 0}, {1e30f, 1, 1}, true);
        ctx.Step(0.5);
        RaycastHit hit;
        EXPECT_TRUE(world().Raycast({0, 10, 0}, {0, -1, 0}, hit)) << "the rest of the world still works";
        tank.transform().SetPosition({0, 3, 0});
        ctx.Step(2.0);
        EXPECT_NEAR(tank.transform().position().y, 0.5f, 0.05f) << "back in range it falls onto the ground";
        // This takes the ground away too, so it is built again for the next value.
        ctx.engine.scene().DestroyAll();
        Ground(ctx);
    }
}

std::vector<float> RunPile() {
    SceneTestContext ctx;
    GameObject& ground = ctx.Make("Ground");
    ground.AddComponent<BoxCollider>().size = {40, 1, 40};
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 6; ++i) {
        GameObject& o = ctx.Make("Body");
        // Each body is shifted and turned a little more than the one below, so the pile topples
        // and makes many uneven contacts, where a difference in order would show.
        o.transform().SetPosition({0.3f * i, 1.5f + 1.1f * i, 0.2f * i});
        o.transform().SetRotation(Quaternion::Euler(10.0f * i, 20.0f * i, 0));
        if (i % 2) o.AddComponent<SphereCollider>().radius = 0.6f;
        else o.AddComponent<BoxCollider>();
        auto& rb = o.AddComponent<Rigidbody>();
        rb.mass = 1 + i;
        rb.AddTorque({1.0f * i, -2, 0.5f}, ForceMode::VelocityChange);
        bodies.push_back(&o);
    }
    ctx.Step(2.0);
    std::vector<float> poses;
    for (GameObject* o : bodies) {
        Vector3 p = o->transform().position();
        Quaternion q = o->transform().rotation();
        // Seven floats a body, 42 in all; index 1 is the height of the first body.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST(PhysicsDeterminism, TheSameRunGivesTheSamePosesToTheBit) {
    std::vector<float> a = RunPile();
    std::vector<float> b = RunPile();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes allows no tolerance and, unlike ==, tells 0 from -0. The sizes are asserted
    // first because the length comes from a alone.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // Two runs that went wrong in the same way would still match, so this also asks for a sensible
    // height; a NaN fails it.
    EXPECT_GT(a[1], 0.0f) << "the pile stands on the ground";
}

}  // namespace
}  // namespace yf::test
