/*
 * Checks ray casts against a small physics world, comparing the reported distance, point, normal,
 * collider and object with values worked out by hand or by brute force. The tests place colliders
 * through the fixture, cast through world(), and read the RaycastHit filled in by the call. When a
 * change becomes visible matters: switching a collider off counts at the next query, while a move
 * counts only after SyncTransforms or a stepped frame. Several tests therefore depend on the exact
 * order of edits, steps and casts.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/math/Mathf.h"

namespace yf::test {
namespace {

using RaycastTest = PhysicsFixture;

TEST_F(RaycastTest, ReportsTheNearestHitWithDistancePointAndNormal) {
    GameObject& nearBox = Box("Near", {0, 0, 5});
    Box("Far", {0, 0, 9});
    Box("Behind", {0, 0, -5});
    RaycastHit hit;
    // A unit box centred at z = 5 has its near face at 5 - 0.5 = 4.5. The direction has length 2,
    // so a distance left in units of the direction would come out as 2.25 instead.
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 2}, hit)) << "the direction need not be unit length";
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.object, nearBox.handle());
    EXPECT_EQ(hit.collider, nearBox.GetComponent<BoxCollider>()->handle());
    EXPECT_FLOAT_EQ(hit.point.z, 4.5f);
    EXPECT_FLOAT_EQ(hit.normal.z, -1.0f);

    // The near face lies at 4.5, just past the limit of 4, so the same ray that hit above must now
    // miss.
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f)) << "beyond maxDistance";
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 1, 0}, hit));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction hits nothing";
}

// The near face is at 150 - 0.5 = 149.5, far enough out to expose a finite default range that the
// short yards of the other tests would not.
TEST_F(RaycastTest, HasNoLengthLimitByDefault) {
    GameObject& far = Box("Far", {0, 0, 150});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, far.handle());
    EXPECT_FLOAT_EQ(hit.distance, 149.5f);
}

TEST_F(RaycastTest, SkipsTriggersUnlessTheProjectSettingOrTheCallAsks) {
    GameObject& road = Box("Road", {0, 0, 3}, {1, 1, 1}, true);
    GameObject& tank = Box("Tank", {0, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, tank.handle());

    // The trigger stands in front of the solid box, so the object reported tells which rule
    // applied. Here the argument of the call overrides the setting, which still skips triggers.
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.object, road.handle());

    ctx.engine.runState().queriesHitTriggers = true;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, road.handle());
    // The opposite override: the setting now admits triggers, yet Ignore in the call still leaves
    // them out.
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.object, tank.handle());
}

// Three boxes stand in line at z = 2, 4 and 6, so each mask is judged by which one is met first:
// the default mask passes over the first, clearing bit 5 also passes over the second, and the full
// mask stops at the first.
TEST_F(RaycastTest, SkipsTheIgnoreRaycastLayerAndLayersOutsideTheMask) {
    Box("Ignored", {0, 0, 2}).SetLayer(GameObject::kIgnoreRaycastLayer);
    GameObject& other = Box("Layer5", {0, 0, 4});
    other.SetLayer(5);
    GameObject& plain = Box("Default", {0, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, other.handle());
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, ~(1u << 5) & Physics::kDefaultRaycastLayers));
    EXPECT_EQ(hit.object, plain.handle());
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kAllLayers));
    EXPECT_EQ(hit.object, ctx.scene().FindByName("Ignored")->handle());
}

TEST_F(RaycastTest, ReportsTheObjectOfTheCollidersRigidbody) {
    GameObject& tank = KinematicBox("Tank", {0, 0, 10}, {2, 1, 2});
    GameObject& turret = Box("Turret", {0, 2, 10}, {1, 1, 1}, false, &tank);
    RaycastHit hit;
    // The ray runs at y = 2, above the tank's own box, which reaches only y = 0.5. The hit can
    // therefore come only from the turret, which makes the collider and the reported object
    // differ.
    ASSERT_TRUE(world().Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, turret.GetComponent<BoxCollider>()->handle());
    EXPECT_EQ(hit.object, tank.handle()) << "the turret's collider moves with the tank's body";

    GameObject& post = Box("Post", {0, 0, 4}, {1, 1, 1}, false, &tank);
    // Detaching the post takes it out from under the tank's body. It stands nearer than the tank,
    // so it is the one met.
    post.transform().SetParent(nullptr);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, post.handle()) << "a collider without a body reports its own object";
}

TEST_F(RaycastTest, ARayStartingInsideAColliderDoesNotHitIt) {
    // A sensor point inside its own tank sees the tank ahead, not itself.
    GameObject& ahead = KinematicBox("Ahead", {0, 0, 5}, {2, 1, 2});
    KinematicBox("Self", {0, 0, 0}, {2, 1, 2});
    RaycastHit hit;
    // Self spans z from -1 to 1, so the start at 0.9 is inside it. Ahead begins at 5 - 1 = 4,
    // giving 4 - 0.9 = 3.1; the far face of Self at 1 must not count as a hit.
    ASSERT_TRUE(world().Raycast({0, 0, 0.9f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, ahead.handle());
    EXPECT_FLOAT_EQ(hit.distance, 3.1f);
}

TEST_F(RaycastTest, SkipsSwitchedOffCollidersAndInactiveObjects) {
    GameObject& a = Box("A", {0, 0, 2});
    GameObject& b = Box("B", {0, 0, 4});
    GameObject& c = Box("C", {0, 0, 6});
    // The two nearer boxes are left out by different means, the collider's own switch and the
    // object's activity, so the ray reaches C only if both are honoured.
    a.GetComponent<BoxCollider>()->SetEnabled(false);
    b.SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "takes effect at once, before any step";
    EXPECT_EQ(hit.object, c.handle());
    // The step lets the world take in the switched-off state, and the answer must stay the same
    // afterwards.
    ctx.StepFrames(1);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, c.handle());
    a.GetComponent<BoxCollider>()->SetEnabled(true);
    ctx.StepFrames(1);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, a.handle());
}

TEST_F(RaycastTest, SeesPosesAsOfTheLastStep) {
    GameObject& box = Box("Box", {0, 0, 5});
    // The move comes before any query or step, so the first cast already reads the box at 8 and
    // gives 8 - 0.5 = 7.5.
    box.transform().SetPosition({0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 7.5f) << "a new collider is read at the first query";
    box.transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 7.5f) << "moves reach the world in the physics phase";
    // An explicit sync brings the pending move in without stepping a frame: 3 - 0.5 = 2.5.
    world().SyncTransforms();
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);
    box.transform().SetPosition({0, 0, 10});
    ctx.StepFrames(1);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
}

// The sync keeps a collider's geometry while its pose and settings stand still: each change of
// its own settings, of an ancestor's pose, of its body or of its activity must still arrive.
TEST_F(RaycastTest, SeesEveryChangeOfAStandingColliderAtTheNextSync) {
    GameObject& base = ctx.Make("Base");
    GameObject& box = Box("Box", {0, 0, 10}, Vector3::one(), false, &base);
    auto& collider = *box.GetComponent<BoxCollider>();
    RaycastHit hit;
    // Syncs before each cast, so every edit below is seen by the next call. A miss returns -1,
    // which no real hit can give, and the shared hit lets later checks read the object too.
    auto distance = [&] {
        world().SyncTransforms();
        return world().Raycast({0, 0, 0}, {0, 0, 1}, hit) ? hit.distance : -1.0f;
    };
    EXPECT_FLOAT_EQ(distance(), 9.5f);
    EXPECT_FLOAT_EQ(distance(), 9.5f) << "nothing changed";
    // The depth of 3 puts the near face at 10 - 1.5 = 8.5; moving the centre by -1 next brings it
    // to 7.5.
    collider.size = {1, 1, 3};
    EXPECT_FLOAT_EQ(distance(), 8.5f) << "its size";
    collider.center = {0, 0, -1};
    EXPECT_FLOAT_EQ(distance(), 7.5f) << "its centre";
    // Negative zero compares equal to zero and places the box the same way, so the distance
    // returns to 8.5.
    collider.center = {0, 0, -0.0f};
    EXPECT_FLOAT_EQ(distance(), 8.5f);
    base.transform().SetPosition({0, 0, -2});
    EXPECT_FLOAT_EQ(distance(), 6.5f) << "its parent's position";
    (void)box.transform().position();  // a reader between syncs refreshes the cached pose
    base.transform().SetPosition({0, 0, -4});
    EXPECT_FLOAT_EQ(distance(), 4.5f) << "a move after another reader's read";
    // The scale stretches both the child's offset and its depth: the centre lies at -4 + 2 * 10 =
    // 16 and half the depth is 2 * 1.5 = 3, so the near face is at 13.
    base.transform().SetLocalScale({1, 1, 2});
    EXPECT_FLOAT_EQ(distance(), 13.0f) << "its parent's scale";
    base.transform().SetLocalRotation(Quaternion::Euler({0, 90, 0}));
    EXPECT_FLOAT_EQ(distance(), -1.0f) << "its parent's rotation swings it off the ray";
    base.transform().SetLocalRotation(Quaternion::identity());
    EXPECT_FLOAT_EQ(distance(), 13.0f);

    EXPECT_EQ(hit.object, box.handle());
    base.AddComponent<Rigidbody>().isKinematic = true;
    // Called for its sync and cast alone; the check that follows reads the object left in hit.
    distance();
    EXPECT_EQ(hit.object, base.handle()) << "a body added to its parent";
    GameObject& tank = KinematicBox("Tank", {0, 5, 0});
    // The box keeps its place in the world when it changes parent, as the 13 expected further down
    // shows. The tank's own collider sits at y = 5, off the ray, so only the body reported
    // changes.
    box.transform().SetParent(&tank.transform());
    distance();
    EXPECT_EQ(hit.object, tank.handle()) << "re-parented to another body";
    tank.SetActive(false);
    EXPECT_FLOAT_EQ(distance(), -1.0f) << "its parent switched off";
    tank.SetActive(true);
    EXPECT_FLOAT_EQ(distance(), 13.0f);
    box.transform().SetParent(nullptr);
    distance();
    EXPECT_EQ(hit.object, box.handle()) << "out of every body";
}

TEST_F(RaycastTest, MeetsEachShapeWhereItsSurfaceIs) {
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float distance;
        Vector3 normal;
    };
    // Sphere r 1 at (0,0,10); capsule along x, r 0.5, height 4, at (10,0,0); box 2x2x2 turned 45
    // degrees about y at (0,0,-10), scaled by 2 on y.
    GameObject& s = ctx.Make("Sphere");
    s.transform().SetPosition({0, 0, 10});
    s.AddComponent<SphereCollider>().radius = 1;
    GameObject& c = ctx.Make("Capsule");
    c.transform().SetPosition({10, 0, 0});
    auto& cap = c.AddComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    cap.height = 4;
    cap.direction = 0;
    GameObject& b = ctx.Make("Box");
    b.transform().SetPosition({0, 0, -10});
    b.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    b.transform().SetLocalScale({1, 2, 1});
    b.AddComponent<BoxCollider>().size = {2, 2, 2};

    const float r2 = std::sqrt(2.0f);
    // The expected distances follow from the shapes. Off-centre at y = 0.6, half the sphere's
    // chord is sqrt(1 - 0.36) = 0.8, so the surface is at 10 - 0.8 = 9.2. The capsule's height of
    // 4 includes its caps, so it spans x from 8 to 12. The turned box points an edge at the
    // origin, sqrt(2) from its centre, and at x = 0.3 its face lies 0.3 further back. Doubling y
    // puts the box's top at 2, which is 8 below the start.
    const Case cases[] = {
        {"sphere head-on", {0, 0, 0}, {0, 0, 1}, 9, {0, 0, -1}},
        {"sphere off-centre", {0, 0.6f, 0}, {0, 0, 1}, 10 - 0.8f, {0, 0.6f, -0.8f}},
        {"capsule side", {10, 5, 0}, {0, -1, 0}, 4.5f, {0, 1, 0}},
        {"capsule cap", {0, 0, 0}, {1, 0, 0}, 8, {-1, 0, 0}},
        {"turned box face", {0.3f, 0, 0}, {0, 0, -1}, 10 - r2 + 0.3f, {1 / r2, 0, 1 / r2}},
        {"scaled box top", {0, 10, -10}, {0, -1, 0}, 8, {0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        ASSERT_TRUE(world().Raycast(k.origin, k.direction, hit));
        EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.x, k.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, k.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, k.normal.z, 1e-4f);
    }
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({0, 1.01f, 0}, {0, 0, 1}, hit, 20)) << "passes just over the sphere";
    // The capsule ends at x = 12, so a ray falling at 12.6 would hit only if the caps were added
    // on top of the height.
    EXPECT_FALSE(world().Raycast({12.6f, 5, 0}, {0, -1, 0}, hit)) << "passes just beyond the capsule's cap";
}

TEST_F(RaycastTest, FindsTheNearestAmongManyColliders) {
    // Checks the tree search against brute force over a field of boxes.
    for (int i = 0; i < 200; ++i) {
        // The multipliers share no factor with 41 and 47, so the pairs do not repeat within 200
        // boxes and no two centres coincide. Centres are whole numbers and boxes 0.8 wide, which
        // leaves gaps of at least 0.2 between neighbouring columns and rows.
        float x = static_cast<float>((i * 37) % 41) - 20;
        float z = static_cast<float>((i * 53) % 47) - 23;
        Box("B" + std::to_string(i), {x, 0, z}, {0.8f, 1, 0.8f});
    }
    // Before the first step the tree is as built leaf by leaf; the step rebuilds it.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) ctx.StepFrames(1);
        for (int k = 0; k < 50; ++k) {
            float angle = k * 7.3f * Mathf::Deg2Rad;
            // Half a unit from the nearest centre on both axes, against a half width of 0.4, so
            // the start is outside every box and the rule about starting inside a collider never
            // comes into play.
            Vector3 origin{0.5f, 0.1f, 0.5f};  // in a gap between boxes
            Vector3 dir{std::cos(angle), 0, std::sin(angle)};
            float best = Physics::kInfinity;
            // Each object visited is taken for a box 0.8 wide, so an object of another size or
            // without a collider added to this scene would falsify the reference answer.
            ctx.scene().ForEachObject([&](GameObject& o) {
                Vector3 p = o.transform().position();
                // Slab test in the plane y = 0.1, which every box spans.
                float lo = 0, hi = Physics::kInfinity;
                for (int axis : {0, 2}) {
                    float oa = axis == 0 ? origin.x : origin.z, da = axis == 0 ? dir.x : dir.z;
                    float pa = axis == 0 ? p.x : p.z;
                    // A ray parallel to the slab would divide by almost zero. It either stays
                    // within the slab and is not limited by it, or misses the box, which hi = -1
                    // records because lo is never below 0. For k = 0 the ray runs along x at z =
                    // 0.5, in the gap between rows, so it misses everything.
                    if (std::fabs(da) < 1e-9f) {
                        if (std::fabs(oa - pa) > 0.4f) hi = -1;
                        continue;
                    }
                    // The direction has unit length, so these parameters are distances. Along x
                    // from 0.5, a box centred at x = 5 is entered at 4.1 and left at 4.9.
                    float t1 = (pa - 0.4f - oa) / da, t2 = (pa + 0.4f - oa) / da;
                    lo = std::max(lo, std::min(t1, t2));
                    hi = std::min(hi, std::max(t1, t2));
                }
                // Starting lo at 0 drops boxes behind the origin, whose exit is negative.
                if (lo <= hi) best = std::min(best, lo);
            });
            RaycastHit hit;
            bool any = world().Raycast(origin, dir, hit);
            // Hit or miss must agree first, since best is still infinite when nothing is met and
            // no distance could be compared.
            ASSERT_EQ(any, best < Physics::kInfinity) << "ray " << k;
            if (any) {
                EXPECT_NEAR(hit.distance, best, 1e-3f) << "ray " << k;
            }
        }
    }
}

}  // namespace
}  // namespace yf::test
