#include <algorithm>
#include <bit>
#include <functional>
#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/RayCache.h"
#include "platform/physics/RayGroupCache.h"

namespace yf::test {
namespace {

// A yard along +z seen from the origin: a trigger, the box the ray meets, a box behind it, and a
// box off to the side that cases move into the ray.
class RayCacheTest : public PhysicsFixture {
public:
    using PhysicsFixture::Box;
    using PhysicsFixture::ctx;

    void SetUp() override {
        PhysicsFixture::SetUp();
        trigger = &Box("Trigger", {0, 0, 3}, {1, 1, 1}, true);
        met = &Box("Met", {0, 0, 5});
        behind = &Box("Behind", {0, 0, 9});
        aside = &Box("Aside", {4, 0, 4});
        ctx.StepFrames(1);
    }

    bool Cached(RaycastHit& hit) { return world().Raycast(origin, {0, 0, 1}, hit, cache); }
    bool Plain(RaycastHit& hit) { return world().Raycast(origin, {0, 0, 1}, hit); }
    // The same ray cast in a group with one that looks the other way (and meets nothing).
    PhysicsWorld::SensorRay Grouped() {
        PhysicsWorld::SensorRay rays[2] = {{origin, {0, 0, 1}, &groupCaches[0], false, 0, {}},
                                           {origin, {0, 0, -1}, &groupCaches[1], false, 0, {}}};
        world().Raycast(std::span(rays), group);
        return rays[0];
    }

    Vector3 origin{0, 0, 0};
    RayCache cache;
    RayCache groupCaches[2];
    RayGroupCache group;
    GameObject* trigger = nullptr;
    GameObject* met = nullptr;
    GameObject* behind = nullptr;
    GameObject* aside = nullptr;
};

BoxCollider& BoxOf(GameObject* o) { return *o->GetComponent<BoxCollider>(); }

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

::testing::AssertionResult SameHit(bool gotA, const RaycastHit& a, bool gotB, const RaycastHit& b) {
    if (gotA != gotB) return ::testing::AssertionFailure() << "one hits and the other does not";
    if (!gotA) return ::testing::AssertionSuccess();
    if (a.object != b.object || a.collider != b.collider) return ::testing::AssertionFailure() << "another collider";
    if (!SameBits(a.distance, b.distance) || !SameBits(a.normal.x, b.normal.x) || !SameBits(a.normal.y, b.normal.y) ||
        !SameBits(a.normal.z, b.normal.z) || !SameBits(a.point.z, b.point.z))
        return ::testing::AssertionFailure() << "distance " << a.distance << " against " << b.distance;
    return ::testing::AssertionSuccess();
}

struct Change {
    const char* name;
    std::function<void(RayCacheTest&)> apply;
};

class RayCacheChangeTest : public RayCacheTest, public ::testing::WithParamInterface<Change> {};

// Each change alters the plain cast's answer; the kept one must follow it at once.
TEST_P(RayCacheChangeTest, TheKeptAnswerFollowsThePlainCast) {
    RaycastHit before, plainBefore, again;
    ASSERT_TRUE(Cached(before));
    ASSERT_TRUE(SameHit(true, before, Plain(plainBefore), plainBefore));
    // Twice, so that the answer before the change may come from the cache.
    ASSERT_TRUE(SameHit(true, before, Cached(again), again));
    GetParam().apply(*this);
    RaycastHit cached, plain;
    const bool gotCached = Cached(cached);
    const bool gotPlain = Plain(plain);
    EXPECT_TRUE(SameHit(gotCached, cached, gotPlain, plain));
    EXPECT_FALSE(SameHit(true, before, gotPlain, plain)) << "the case does not change the answer";
    EXPECT_TRUE(SameHit(Cached(cached), cached, gotPlain, plain)) << "once more, from the new answer";
}

::testing::AssertionResult SameHit(const PhysicsWorld::SensorRay& a, bool gotB, const RaycastHit& b) {
    if (a.met != gotB) return ::testing::AssertionFailure() << "one hits and the other does not";
    if (!a.met) return ::testing::AssertionSuccess();
    if (a.object != b.object) return ::testing::AssertionFailure() << "another object";
    if (!SameBits(a.distance, b.distance))
        return ::testing::AssertionFailure() << "distance " << a.distance << " against " << b.distance;
    return ::testing::AssertionSuccess();
}

// The same for a ray of a group, whose answers are proven together once they stand.
TEST_P(RayCacheChangeTest, TheGroupsKeptAnswerFollowsThePlainCast) {
    RaycastHit plainBefore;
    const bool gotBefore = Plain(plainBefore);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SameHit(Grouped(), gotBefore, plainBefore)) << i;
    GetParam().apply(*this);
    // The group first: a collider made since the last step is taken in by the first query.
    const PhysicsWorld::SensorRay grouped = Grouped();
    RaycastHit plain;
    const bool gotPlain = Plain(plain);
    EXPECT_TRUE(SameHit(grouped, gotPlain, plain));
    EXPECT_TRUE(SameHit(Grouped(), gotPlain, plain)) << "once more, from the new answer";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RayCacheChangeTest,
    ::testing::Values(
        Change{"MetMovesAway", [](RayCacheTest& t) { t.met->transform().SetPosition({0, 0, 7}); t.ctx.StepFrames(1); }},
        Change{"MetGrows", [](RayCacheTest& t) { BoxOf(t.met).size = {2, 2, 2}; t.ctx.StepFrames(1); }},
        Change{"MetIsDestroyed", [](RayCacheTest& t) { t.ctx.scene().Destroy(*t.met); t.ctx.StepFrames(1); }},
        Change{"MetIsSwitchedOff", [](RayCacheTest& t) { BoxOf(t.met).SetEnabled(false); }},
        Change{"MetGoesInactive", [](RayCacheTest& t) { t.met->SetActive(false); }},
        Change{"MetLeavesTheLayers", [](RayCacheTest& t) { t.met->SetLayer(GameObject::kIgnoreRaycastLayer); }},
        Change{"MetBecomesATrigger", [](RayCacheTest& t) { BoxOf(t.met).isTrigger = true; }},
        Change{"MetGainsABody",
               [](RayCacheTest& t) {
                   GameObject& parent = t.ctx.Make("Parent");
                   parent.AddComponent<Rigidbody>().isKinematic = true;
                   t.met->transform().SetParent(&parent.transform());
               }},
        Change{"AnotherMovesInFront",
               [](RayCacheTest& t) { t.aside->transform().SetPosition({0, 0, 4}); t.ctx.StepFrames(1); }},
        Change{"OneIsMadeInFront", [](RayCacheTest& t) { t.Box("New", {0, 0, 2}); }},
        Change{"TheTriggerOnTheWayStopsBeingOne", [](RayCacheTest& t) { BoxOf(t.trigger).isTrigger = false; }},
        Change{"QueriesStartToHitTriggers", [](RayCacheTest& t) { t.ctx.engine.runState().queriesHitTriggers = true; }},
        Change{"TheRayStartsFurtherOn", [](RayCacheTest& t) { t.origin.z = 0.25f; }},
        // The ray moves too, so the cast is made afresh, trying the collider met last time first.
        Change{"MetIsDestroyedAsTheRayMoves",
               [](RayCacheTest& t) {
                   t.ctx.scene().Destroy(*t.met);
                   t.ctx.StepFrames(2);
                   t.origin.z = 0.25f;
               }},
        Change{"AnotherMovesInFrontAsTheRayMoves",
               [](RayCacheTest& t) {
                   t.aside->transform().SetPosition({0, 0, 4});
                   t.ctx.StepFrames(1);
                   t.origin.z = 0.25f;
               }},
        Change{"MetMovesAmidManyChanges",
               [](RayCacheTest& t) {
                   t.met->transform().SetPosition({0, 0, 7});
                   for (int i = 0; i < 70; ++i) t.Box("Far", {100 + 3.0f * i, 0, 100});
                   t.ctx.StepFrames(1);
               }},
        // More changes than the tree remembers: the move itself is forgotten.
        Change{"MetMovesAmidMoreChangesThanKept",
               [](RayCacheTest& t) {
                   t.met->transform().SetPosition({0, 0, 7});
                   for (int i = 0; i < 300; ++i) t.Box("Far", {100 + 3.0f * i, 0, 100});
                   t.ctx.StepFrames(1);
               }},
        Change{"FramesPassUncastAfterMetMoved",
               [](RayCacheTest& t) {
                   t.met->transform().SetPosition({0, 0, 6});
                   t.ctx.StepFrames(3);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(RayCacheTest, AMissIsKeptUntilSomethingComesIntoTheRay) {
    RaycastHit hit;
    const Vector3 side{0, 0, -1};
    ASSERT_FALSE(world().Raycast(origin, side, hit, cache));
    ASSERT_FALSE(world().Raycast(origin, side, hit, cache));
    aside->transform().SetPosition({0, 0, -40});
    ctx.StepFrames(1);
    ASSERT_TRUE(world().Raycast(origin, side, hit, cache));
    EXPECT_EQ(hit.object, aside->handle());
}


// Groups proven at other change counts look at a frame's many changes through the same runs of
// them, made for the first group to look: the changes before its proof and those made after the
// runs still count for the others.
TEST_F(RayCacheTest, GroupsProvenAtOtherCountsSeeEveryChangeSinceTheirOwn) {
    RayCache caches[2];
    RayGroupCache near, far;
    auto cast = [&](RayGroupCache& group, RayCache& cache, Vector3 from) {
        PhysicsWorld::SensorRay ray{from, {0, 0, 1}, &cache, false, 0, {}};
        world().Raycast(std::span(&ray, 1), group);
        RaycastHit plain;
        const bool gotPlain = world().Raycast(from, {0, 0, 1}, plain);
        return SameHit(ray, gotPlain, plain);
    };
    const Vector3 farOrigin{60, 0, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cast(near, caches[0], origin));
        ASSERT_TRUE(cast(far, caches[1], farOrigin));
    }
    auto crowd = [&] {
        for (int i = 0; i < 20; ++i) Box("Far", {-100 - 3.0f * static_cast<float>(i), 0, 100});
        ctx.StepFrames(1);
    };
    // The near ray's answer changes before the far group's last proof.
    met->transform().SetPosition({0, 0, 7});
    ctx.StepFrames(1);
    ASSERT_TRUE(cast(far, caches[1], farOrigin));
    crowd();
    ASSERT_TRUE(cast(far, caches[1], farOrigin));
    EXPECT_TRUE(cast(near, caches[0], origin)) << "a change before the runs";
    // And after the runs are made.
    crowd();
    ASSERT_TRUE(cast(far, caches[1], farOrigin));
    Box("InFront", {0, 0, 2});
    EXPECT_TRUE(cast(near, caches[0], origin)) << "a change after the runs";
}

// A yard in motion: boxes move, turn, switch off, go inactive, change layer and trigger flag,
// come and go, while sensor-like rays (some standing, some moving) are cast every frame; each
// kept answer must be the plain one. The same rays are also cast together, six at a time and all
// at once, with some of their caches proven at other changes in between. A few changes a frame,
// and as many as a yard with soldiers marching makes.
class BusyYardTest : public RayCacheTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusyYardTest, KeptAnswersMatchPlainCasts) {
    const int changesPerFrame = GetParam();
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 60; ++i)
        boxes.push_back(&Box("B" + std::to_string(i), {uniform(-20, 20), 0, uniform(-20, 20)}, {1.6f, 1, 2.4f}));
    struct Sensor {
        Vector3 origin, direction;
        bool moves;
        RayCache cache;
        RayCache sixCache;
        RayCache allCache;
        RayCache groupCache;
    };
    std::vector<Sensor> sensors;
    for (int i = 0; i < 24; ++i) {
        const Vector3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.6f, 0, 0.8f}};
        sensors.push_back({{uniform(-20, 20), 0.2f, uniform(-20, 20)}, directions[i % 4], i % 3 == 0, {}, {}, {}, {}});
    }
    // Every third sensor moves: the groups of six are made so that some hold only standing ones.
    std::stable_partition(sensors.begin(), sensors.end(), [](const Sensor& s) { return !s.moves; });
    RayGroupCache groups[4];
    for (int frame = 0; frame < 120; ++frame) {
        for (int k = 0; k < changesPerFrame; ++k) {
            GameObject& b = *boxes[rng() % boxes.size()];
            switch (rng() % 7) {
                case 0: b.transform().SetPosition(b.transform().position() + Vector3{uniform(-1, 1), 0, uniform(-1, 1)}); break;
                case 1: b.transform().SetRotation(Quaternion::Euler(0, uniform(0, 360), 0)); break;
                case 2: BoxOf(&b).SetEnabled(!BoxOf(&b).enabled()); break;
                case 3: b.SetActive(!b.activeSelf()); break;
                case 4: b.SetLayer(b.layer() == 0 ? GameObject::kIgnoreRaycastLayer : 0); break;
                case 5: BoxOf(&b).isTrigger = !BoxOf(&b).isTrigger; break;
                case 6: boxes.push_back(&Box("New", {uniform(-20, 20), 0, uniform(-20, 20)})); break;
            }
        }
        if (frame % 10 == 9 && boxes.size() > 1) {
            const size_t i = rng() % boxes.size();
            ctx.scene().Destroy(*boxes[i]);
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (Sensor& sensor : sensors) {
            if (sensor.moves) sensor.origin.z += 0.05f;
            RaycastHit cached, plain;
            const bool gotCached = world().Raycast(sensor.origin, sensor.direction, cached, sensor.cache);
            const bool gotPlain = world().Raycast(sensor.origin, sensor.direction, plain);
            ASSERT_TRUE(SameHit(gotCached, cached, gotPlain, plain)) << "frame " << frame;
            if (frame % 4 == 1 && &sensor - sensors.data() < 8) {
                RaycastHit alone;
                world().Raycast(sensor.origin, sensor.direction, alone, sensor.sixCache);
            }
        }
        std::vector<PhysicsWorld::SensorRay> six, all;
        for (Sensor& sensor : sensors) {
            six.push_back({sensor.origin, sensor.direction, &sensor.sixCache, false, 0, {}});
            all.push_back({sensor.origin, sensor.direction, &sensor.allCache, false, 0, {}});
        }
        for (size_t first = 0; first < six.size(); first += 6)
            world().Raycast(std::span(six).subspan(first, std::min<size_t>(6, six.size() - first)));
        world().Raycast(std::span(all));
        // Groups of six in turn, some of standing sensors only, whose answers stand while nothing
        // near them changes; now and then a ray's cache is given another ray to cast between
        // two casts of its group, at the change its group was proven at.
        std::vector<PhysicsWorld::SensorRay> grouped;
        for (Sensor& sensor : sensors) grouped.push_back({sensor.origin, sensor.direction, &sensor.groupCache, false, 0, {}});
        for (size_t first = 0; first < grouped.size(); first += 6)
            world().Raycast(std::span(grouped).subspan(first, std::min<size_t>(6, grouped.size() - first)),
                            groups[first / 6]);
        for (size_t i = 0; i < sensors.size(); ++i) {
            RaycastHit plain;
            const bool gotPlain = world().Raycast(sensors[i].origin, sensors[i].direction, plain);
            for (const PhysicsWorld::SensorRay* r : {&six[i], &all[i], &grouped[i]}) {
                ASSERT_EQ(r->met, gotPlain) << "frame " << frame << " ray " << i;
                if (!gotPlain) continue;
                EXPECT_TRUE(SameBits(r->distance, plain.distance)) << "frame " << frame << " ray " << i;
                EXPECT_EQ(r->object, plain.object) << "frame " << frame << " ray " << i;
            }
        }
        if (frame % 5 == 3) {
            RaycastHit other;
            world().Raycast(sensors[1].origin, sensors[1].direction * -1.0f, other, sensors[1].groupCache);
        }
        ctx.StepFrames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(ChangesPerFrame, BusyYardTest, ::testing::Values(4, 40));

}  // namespace
}  // namespace yf::test
