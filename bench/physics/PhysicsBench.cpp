// Physics costs: one closest-hit ray cast among 1,000 boxes, one physics frame with 1,000 moving
// kinematic boxes and 10 triggers, and closest-point queries.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"

namespace yf {
namespace {

// The grid makes 40 x 25 = 1,000 tanks, the count that the benchmark names state, so a change here
// needs new names there.
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr float kSpacing = 3.0f;
constexpr float kDt = 1.0f / 240.0f;

// A yard of 40 x 25 tanks (2 x 1 x 3 boxes on kinematic bodies), 3 units apart.
std::vector<GameObject*> BuildYard(Engine& engine) {
    std::vector<GameObject*> boxes;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            GameObject& o = engine.scene().CreateObject("Tank");
            // Columns run along x and rows along z, so the last tank stands at x = 117, z = 72.
            o.transform().SetPosition({c * kSpacing, 0.5f, r * kSpacing});
            // Spreads four headings over the yard in quarter turns: row 1, column 2 gives 7 + 26 =
            // 33, 33 % 4 = 1, so 90 degrees.
            o.transform().SetRotation(Quaternion::Euler(0, (r * 7 + c * 13) % 4 * 90.0f, 0));
            o.AddComponent<BoxCollider>().size = {2, 1, 2};
            o.AddComponent<Rigidbody>().isKinematic = true;
            boxes.push_back(&o);
        }
    return boxes;
}

// Counts trigger entries for all strips together: the count is static, so it outlives an engine
// and PhysicsFrame must zero it before each measurement.
struct ContactCounter : Component {
    YF_COMPONENT(ContactCounter)
    static inline int64_t count = 0;
    void OnTriggerEnter(GameObject&) override { ++count; }
};

void BM_RaycastClosestAmong1000Boxes(benchmark::State& state) {
    Engine engine;
    BuildYard(engine);
    // No Step runs in this benchmark, so the poses set by BuildYard are synced by hand before the
    // first ray.
    engine.physics().SyncTransforms();
    // Sensor-like rays from random points in the yard, along the four horizontal axes.
    std::vector<Ray> rays;
    Random& random = engine.random();
    const Vector3 axes[] = {Vector3::forward(), Vector3::back(), Vector3::right(), Vector3::left()};
    for (int i = 0; i < 256; ++i) {
        // Origins reach 5 units past the grid extents (x from -5 to 125, z from -5 to 80) at the
        // height of the tanks' centres, so a level ray can meet them.
        Vector3 origin{random.Range(-5.0f, kColumns * kSpacing + 5), 0.5f, random.Range(-5.0f, kRows * kSpacing + 5)};
        rays.push_back({origin, axes[i % 4]});
    }
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        // The mask works as a modulo only because there are 256 rays, a power of two; another
        // count needs another mask.
        const Ray& ray = rays[i++ & 255];
        hits += engine.physics().Raycast(ray, hit);
        benchmark::DoNotOptimize(hit);
    }
    // The share of casts that hit something, between 0 and 1, which shows what mix of hits and
    // misses the time stands for.
    state.counters["hitRate"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaycastClosestAmong1000Boxes);

// One physics frame: the 1,000 tanks drive along x at 10 units per second, wrapping round the
// yard, across 10 trigger strips; contacts begin every frame. With `dynamic`, one falling body
// makes Bullet step against all of them.
void PhysicsFrame(benchmark::State& state, bool dynamic) {
    Engine engine;
    std::vector<GameObject*> boxes = BuildYard(engine);
    for (int k = 0; k < 10; ++k) {
        GameObject& strip = engine.scene().CreateObject("Road");
        // Cuts the 120-unit width into ten 12-unit bands with a strip in the middle of each: x =
        // 6, 18, up to 114. Each strip spans z from 0 to 75, so it crosses all the rows.
        strip.transform().SetPosition({(k + 0.5f) * kColumns * kSpacing / 10, 0.5f, kRows * kSpacing / 2});
        auto& box = strip.AddComponent<BoxCollider>();
        box.size = {1, 2, kRows * kSpacing};
        box.isTrigger = true;
        strip.AddComponent<ContactCounter>();
    }
    if (dynamic) {
        GameObject& ground = engine.scene().CreateObject("Ground");
        // The ground is 1 thick and centred at -0.5, so its top lies at y = 0, level with the
        // undersides of the tanks.
        ground.transform().SetPosition({kColumns * kSpacing / 2, -0.5f, kRows * kSpacing / 2});
        ground.AddComponent<BoxCollider>().size = {kColumns * kSpacing + 10, 1, kRows * kSpacing + 10};
        GameObject& falling = engine.scene().CreateObject("Falling");
        falling.transform().SetPosition({1.5f, 30, 1.5f});
        falling.AddComponent<SphereCollider>();
        // Left non-kinematic, unlike the tanks; this is the one body that differs between the two
        // benchmarks.
        falling.AddComponent<Rigidbody>();
    }
    PhysicsWorld& world = engine.physics();
    // The first step runs untimed and takes in the new bodies and the overlaps present at the
    // start, such as the column at x = 6 inside the first strip. The count is zeroed after it, so
    // those entries stay out of contactsPerFrame.
    world.Step(kDt);
    ContactCounter::count = 0;
    const float width = kColumns * kSpacing;
    for (auto _ : state) {
        // Moving the 1,000 transforms is kept out of the measured time, which then covers the Step
        // alone.
        state.PauseTiming();
        for (GameObject* o : boxes) {
            Vector3 p = o->transform().position();
            p.x += 10 * kDt;
            // Subtracting the width rather than setting 0 keeps the overshoot, so 120.02 becomes
            // 0.02 and the columns stay 3 units apart across the seam.
            if (p.x > width) p.x -= width;
            o->transform().SetPosition(p);
        }
        state.ResumeTiming();
        world.Step(kDt);
    }
    state.counters["contactsPerFrame"] =
        benchmark::Counter(static_cast<double>(ContactCounter::count) / static_cast<double>(state.iterations()));
}

void BM_PhysicsFrame1000KinematicBoxes10Triggers(benchmark::State& state) { PhysicsFrame(state, false); }
BENCHMARK(BM_PhysicsFrame1000KinematicBoxes10Triggers)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFrameSameWithOneDynamicBody(benchmark::State& state) { PhysicsFrame(state, true); }
BENCHMARK(BM_PhysicsFrameSameWithOneDynamicBody)->Unit(benchmark::kMicrosecond);

// One body for all three shapes: C is the collider type, added with its default dimensions to an
// object that is both moved and turned.
template <class C>
void ClosestPoint(benchmark::State& state) {
    Engine engine;
    GameObject& o = engine.scene().CreateObject("Tank");
    o.transform().SetPosition({1, 2, 3});
    o.transform().SetRotation(Quaternion::Euler(10, 30, 0));
    C& collider = o.AddComponent<C>();
    Vector3 p{4, 5, -2};
    for (auto _ : state) {
        benchmark::DoNotOptimize(collider.ClosestPoint(p));
        // Flips the point between x = 4 and x = -4, so successive queries differ and come from
        // both sides of the collider.
        p.x = -p.x;
    }
}
BENCHMARK(ClosestPoint<BoxCollider>)->Name("BM_ClosestPoint/Box");
BENCHMARK(ClosestPoint<SphereCollider>)->Name("BM_ClosestPoint/Sphere");
BENCHMARK(ClosestPoint<CapsuleCollider>)->Name("BM_ClosestPoint/Capsule");

}  // namespace
}  // namespace yf

BENCHMARK_MAIN();
