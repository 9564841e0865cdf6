#include <algorithm>

#include "GeometryFixture.h"
#include "PhysicsFixture.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PairTests.h"
#include "platform/physics/PhysicsProxies.h"
#include "platform/physics/QueryTree.h"

namespace yf::test {
namespace {

// Stepping the world alone collects the contacts that began; no component hears them until the
// engine delivers them.
TEST_F(PhysicsFixture, AWorldStepCollectsTriggerBeginsWithoutCallingHooks) {
    GameObject& road = Box("Road", {0, 0, 0}, {4, 1, 4}, true);
    Record(road);
    GameObject& tank = KinematicBox("Tank", {0, 0, 0});
    Record(tank);
    ctx.scene().AwakeTree(road);

    world().Step(ctx.engine.deltaTime());
    std::vector<TriggerContact> begun = world().TakeTriggerBegins();
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].a, road.handle()) << "the earlier registered collider comes first";
    EXPECT_EQ(begun[0].b, tank.handle());
    EXPECT_TRUE(begun[0].aBody.IsEmpty() && begun[0].bBody.IsEmpty());
    for (const std::string& e : log()) EXPECT_EQ(e.find(":Trigger:"), std::string::npos) << e;

    EXPECT_TRUE(world().TakeTriggerBegins().empty()) << "a take empties the list";
    world().Step(ctx.engine.deltaTime());
    EXPECT_TRUE(world().TakeTriggerBegins().empty()) << "still overlapping is no new begin";
}

// Proxies made by hand: the tree and the tracker read only the proxies, not the components.
struct Parts {
    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    BodyProxy body;
    QueryTree tree;

    ColliderProxy& Sphere(GameObject& o, Vector3 centre, float radius, bool trigger, bool onBody) {
        auto p = std::make_unique<ColliderProxy>();
        p->id = colliders.size() + 1;
        p->object = &o;
        // Only its presence is read here (a removed collider leaves a null).
        p->collider = &o.AddComponent<SphereCollider>();
        p->live = true;
        p->trigger = trigger;
        p->body = onBody ? &body : nullptr;
        p->geom.shape = Collider::Shape::Sphere;
        p->geom.center = centre;
        p->geom.radius = radius;
        p->bounds = BoundsOf(p->geom);
        tree.Update(*p, true);
        colliders.push_back(std::move(p));
        return *colliders.back();
    }
    // As the sync does: the tree hears how far the bounds went.
    void Move(ColliderProxy& p, Vector3 centre) {
        p.geom.center = centre;
        ++p.geomVersion;
        const Vector3 before = p.bounds.min;
        p.bounds = BoundsOf(p.geom);
        tree.Update(p, true, p.bounds.min - before);
    }
    ~Parts() {
        for (auto& c : colliders) tree.Remove(*c);
    }
};

TEST(ColliderGeometry, BoxesOverlapWhenNoAxisSeparatesThem) {
    // Pairs around the shortcut for a centre inside the other box: each must get the answer of
    // the full separating-axis test.
    auto box = [](Vector3 centre, Vector3 half, Quaternion rotation = Quaternion::identity()) {
        return BoxGeometry(centre, half, rotation);
    };
    const Quaternion turned = Quaternion::Euler(0, 45, 0);
    const struct {
        const char* name;
        ColliderGeometry a, b;
        bool overlap;
    } cases[] = {
        {"centre inside", box({0, 0, 0}, {2, 1, 300}), box({1.5f, 0.5f, 40}, {0.8f, 0.5f, 1.2f}, turned), true},
        {"centre above a thin plate", box({0, 0, 0}, {2, 0.05f, 2}), box({0, 0.06f, 0}, {0.5f, 0.5f, 0.5f}), true},
        {"small box just beside", box({0, 0, 0}, {1, 1, 1}), box({1.02f, 0, 0}, {0.01f, 0.01f, 0.01f}), false},
        {"beyond the one thin axis", box({0, 0, 0}, {3, 3, 0.1f}), box({0, 0, 0.5f}, {0.1f, 0.1f, 0.1f}), false},
        {"inside a turned box", box({0, 0, 0}, {1, 1, 1}, turned), box({1.3f, 0, 0}, {0.05f, 0.05f, 0.05f}), true},
        {"beside a turned box", box({0, 0, 0}, {1, 1, 1}, turned), box({1.45f, 0, 0}, {0.01f, 0.01f, 0.01f}), false},
        {"small box in a big one's side", box({0, 0, 0}, {0.1f, 0.1f, 0.1f}), box({3, 0, 0}, {5, 5, 5}), true},
        // An unturned box against a turned one, its corner reaching out 1.414 along x.
        {"turned corner just in", box({0, 0, 0}, {1, 1, 1}), box({2.41f, 0, 0}, {1, 1, 1}, turned), true},
        {"turned corner just out", box({0, 0, 0}, {1, 1, 1}), box({2.42f, 0, 0}, {1, 1, 1}, turned), false},
        {"turned edge above a plate", box({0, 0, 0}, {4, 0.1f, 4}), box({1, 1.5f, 1}, {1, 1, 1}, Quaternion::Euler(45, 0, 0)), true},
    };
    for (const auto& c : cases) {
        for (bool swapped : {false, true}) {
            bool overlap = !c.overlap;
            ASSERT_TRUE(ExactOverlap(swapped ? c.b : c.a, swapped ? c.a : c.b, overlap));
            EXPECT_EQ(overlap, c.overlap) << c.name << (swapped ? " (swapped)" : "");
        }
    }
}

TEST(PairTests, KeepsEachStepsTestsForTheNextStepAlone) {
    PairTests tests;
    auto test = [](uint64_t lo, uint64_t hi) { return PairTests::Test{lo, hi, 7, 9, true, lo % 3 == 0}; };
    tests.NextStep();
    // Enough pairs to grow the table a few times within the step.
    for (uint64_t i = 1; i <= 500; ++i) tests.Add(test(i, 1000 + i * 7));
    EXPECT_EQ(tests.Last(3, 1021), nullptr) << "this step's tests are for the next";
    tests.NextStep();
    for (uint64_t i = 1; i <= 500; ++i) {
        const PairTests::Test* found = tests.Last(i, 1000 + i * 7);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->overlap, i % 3 == 0);
        EXPECT_TRUE(found->SameInput(test(i, 1000 + i * 7)));
    }
    EXPECT_EQ(tests.Last(5, 1036), nullptr);
    for (auto change : {+[](PairTests::Test& t) { ++t.loVersion; }, +[](PairTests::Test& t) { ++t.hiVersion; },
                        +[](PairTests::Test& t) { t.loFirst = false; }}) {
        PairTests::Test t = test(5, 1035);
        change(t);
        EXPECT_FALSE(tests.Last(5, 1035)->SameInput(t));
    }
    tests.Add(test(2, 1014));  // tested again; the rest are not
    tests.NextStep();
    EXPECT_NE(tests.Last(2, 1014), nullptr);
    EXPECT_EQ(tests.Last(1, 1007), nullptr);
}

// A collider in two pairs holds the first test of a step; the pairs may come in the other order
// and with their colliders' roles swapped in the next step, and each test must still be found.
TEST(PairTests, TestsHeldByTheirCollidersAreFoundInAnyOrderAndRole) {
    PairTests tests;
    PairTests::Held one{}, two{}, three{};
    auto test = [](uint64_t lo, uint64_t hi) { return PairTests::Test{lo, hi, 1, 2, true, hi == 3}; };
    tests.NextStep();
    tests.Add(test(1, 3), three);
    tests.Add(test(2, 3), three);  // three's room is taken: into the table
    EXPECT_EQ(tests.Last(1, 3, three, one), nullptr) << "this step's tests are for the next";
    tests.NextStep();
    ASSERT_NE(tests.Last(2, 3, three, two), nullptr);
    tests.Add(test(2, 3), three);
    const PairTests::Test* found = tests.Last(1, 3, one, three);
    ASSERT_NE(found, nullptr) << "a test held last step outlives this step's first one";
    EXPECT_TRUE(found->overlap);
    tests.Add(test(1, 3), one);
    tests.NextStep();
    EXPECT_NE(tests.Last(1, 3, three, one), nullptr);
    EXPECT_NE(tests.Last(2, 3, two, three), nullptr);
    EXPECT_EQ(tests.Last(1, 2, one, two), nullptr) << "never tested";
    tests.NextStep();
    EXPECT_EQ(tests.Last(1, 3, one, three), nullptr) << "not tested in the last step";
}

TEST(QueryTree, ABoxQueryFindsTheLeavesItMeetsAndNotRemovedOnes) {
    SceneTestContext ctx;
    Parts parts;
    ColliderProxy& a = parts.Sphere(ctx.Make("A"), {0, 0, 0}, 1, false, false);
    ColliderProxy& b = parts.Sphere(ctx.Make("B"), {10, 0, 0}, 1, false, false);
    auto found = parts.tree.Query({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    EXPECT_EQ(found, (std::vector<ColliderProxy*>{&a}));
    found = parts.tree.Query({{-2, -2, -2}, {12, 2, 2}});
    EXPECT_EQ(found.size(), 2u);
    parts.tree.Remove(b);
    EXPECT_EQ(parts.tree.Query({{-2, -2, -2}, {12, 2, 2}}), (std::vector<ColliderProxy*>{&a}));
}

// A kept box query gives what a fresh walk gives after every kind of change of the leaves: moves
// apart from the box, into it and out of it, a leaf put in and one taken out, and a change within
// the box followed by more changes elsewhere than the tree remembers.
TEST(QueryTree, AKeptBoxQueryFindsWhatAFreshOneFinds) {
    SceneTestContext ctx;
    Parts parts;
    ColliderProxy& a = parts.Sphere(ctx.Make("A"), {0, 0, 0}, 1, false, false);
    ColliderProxy& far = parts.Sphere(ctx.Make("Far"), {50, 0, 0}, 1, false, false);
    const Aabb box{{-2, -2, -2}, {2, 2, 2}};
    BoxQueryCache kept;
    auto sorted = [](std::vector<ColliderProxy*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto check = [&](const char* after, size_t count) {
        const std::vector<ColliderProxy*> fresh = sorted(parts.tree.Query(box));
        EXPECT_EQ(sorted(parts.tree.Query(box, kept)), fresh) << after;
        EXPECT_EQ(fresh.size(), count) << after;
    };
    check("the first query", 1);
    parts.Move(far, {60, 0, 0});
    check("a move apart from the box", 1);
    parts.Move(far, {1, 0, 0});
    check("a move into the box", 2);
    parts.Move(a, {30, 0, 0});
    check("a move out of the box", 1);
    ColliderProxy& b = parts.Sphere(ctx.Make("B"), {0, 1, 0}, 0.5f, false, false);
    check("a leaf put in", 2);
    parts.tree.Remove(far);
    check("a leaf taken out", 1);
    parts.Move(b, {0, 40, 0});
    for (int i = 0; i < 100; ++i) parts.Move(a, {30.0f + i, 0, 0});
    check("a move out, then many elsewhere", 0);
}

// A leaf reaches ahead of a collider moving steadily; what lies in that reach but off the
// collider is no hit, and a jump clear of the leaf does not stretch it along the jump.
TEST(QueryTree, AMovingCollidersLeafReachesAheadWithoutChangingAnswers) {
    SceneTestContext ctx;
    Parts parts;
    ColliderProxy& p = parts.Sphere(ctx.Make("Tank"), {0, 0, 0}, 0.5f, false, false);
    const Vector3 down{0, -1, 0};
    QueryTree::RayHit hit;
    for (int i = 1; i <= 20; ++i) {
        const float x = 0.1f * i;
        parts.Move(p, {x, 0, 0});
        EXPECT_EQ(parts.tree.Query(p.bounds), (std::vector<ColliderProxy*>{&p})) << i;
        ASSERT_TRUE(parts.tree.Raycast({x, 5, 0}, down, 100, Physics::kDefaultRaycastLayers, false, hit)) << i;
        EXPECT_EQ(hit.proxy, &p);
        EXPECT_FLOAT_EQ(hit.distance, 4.5f);
        // Just ahead of the sphere: inside its leaf once the leaf reaches ahead, yet no hit.
        if (p.leaf->volume.Maxs().x() > x + 0.7f) {
            EXPECT_FALSE(parts.tree.Raycast({x + 0.7f, 5, 0}, down, 100, Physics::kDefaultRaycastLayers, false, hit));
            EXPECT_TRUE(parts.tree.Query({{x + 0.7f, -0.1f, -0.1f}, {x + 0.8f, 0.1f, 0.1f}}).size() == 1u)
                << "the leaf reaches ahead, so a box query meets it there";
        }
    }
    EXPECT_GT(p.leaf->volume.Maxs().x(), 2.0f + 0.7f) << "a steady mover's leaf reaches ahead";
    parts.Move(p, {50, 0, 0});
    EXPECT_EQ(parts.tree.Query(p.bounds), (std::vector<ColliderProxy*>{&p}));
    EXPECT_TRUE(parts.tree.Query({{51, -0.1f, -0.1f}, {600, 0.1f, 0.1f}}).empty()) << "a jump is not led";
}

TEST(ContactTracker, ReportsABeginOncePerOverlapAndAgainAfterSeparating) {
    SceneTestContext ctx;
    Parts parts;
    GameObject& trigger = ctx.Make("Trigger");
    GameObject& tank = ctx.Make("Tank");
    GameObject& wall = ctx.Make("Wall");
    parts.Sphere(trigger, {0, 0, 0}, 1, true, false);
    ColliderProxy& moving = parts.Sphere(tank, {5, 0, 0}, 1, false, true);
    parts.Sphere(wall, {0.5f, 0, 0}, 1, false, false);  // static: never touches a static trigger
    parts.body.object = &tank;

    ContactTracker tracker;
    tracker.Update(parts.colliders, parts.tree);
    EXPECT_TRUE(tracker.TakeBegun().empty());

    parts.Move(moving, {1.5f, 0, 0});
    tracker.Update(parts.colliders, parts.tree);
    auto begun = tracker.TakeBegun();
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].a, trigger.handle());
    EXPECT_EQ(begun[0].b, tank.handle());
    EXPECT_TRUE(begun[0].bBody.IsEmpty()) << "the body sits on the collider's own object";

    tracker.Update(parts.colliders, parts.tree);
    EXPECT_TRUE(tracker.TakeBegun().empty());

    parts.Move(moving, {5, 0, 0});
    tracker.Update(parts.colliders, parts.tree);
    parts.Move(moving, {0, 0, 0});
    tracker.Update(parts.colliders, parts.tree);
    EXPECT_EQ(tracker.TakeBegun().size(), 1u);
}

}  // namespace
}  // namespace yf::test
