// Projection onto a long road: from scattered points (a tank entering the road from anywhere in
// the yard) and from points that move a little each frame with the previous answer as the hint (a
// tank's projector while it drives on or beside the road).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/path/Path.h"
#include "platform/scene/GameObject.h"

namespace yf {
namespace {

// 200 control points 1.5 units apart along x with a gentle slope. The winding road bends with a
// radius of curvature down to about 10 units; the twisty one adds a short wiggle that brings it
// down to about 3.
std::vector<Vector3> RoadPoints(bool twisty) {
    std::vector<Vector3> p;
    for (int i = 0; i < 200; ++i) {
        float t = static_cast<float>(i);
        float wiggle = twisty ? 3.0f * std::sin(t * 0.41f) : 1.0f * std::sin(t * 0.23f);
        p.push_back({t * 1.5f, 0.8f * std::sin(t * 0.07f), 12.0f * std::sin(t * 0.09f) + wiggle});
    }
    return p;
}

struct Road {
    Engine engine;
    Path* path = nullptr;
    explicit Road(bool twisty = false) {
        GameObject& level = engine.scene().CreateObject("Level");
        level.transform().SetPosition({40, 0, -25});  // a moved level clone, as in the game
        path = &engine.scene().CreateObject("Road", &level).AddComponent<Path>();
        path->SetPoints(RoadPoints(twisty));
    }
};

// Within 15 units of the road (sideways and along), anywhere along it.
void BM_ProjectScattered(benchmark::State& state) {
    Road road;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0, 1), side(-15, 15), height(-2, 2);
    std::vector<Vector3> points;
    for (int i = 0; i < 4096; ++i)
        points.push_back(road.path->EvaluatePosition(along(rng)) + Vector3{side(rng), height(rng), side(rng)});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.path->Project(points[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ProjectScattered);

// Uniform over the road's bounding area, most points far from the road.
void BM_ProjectAnywhere(benchmark::State& state) {
    Road road;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(30, 350), z(-45, -5), y(-2, 3);
    std::vector<Vector3> points;
    for (int i = 0; i < 4096; ++i) points.push_back({x(rng), y(rng), z(rng)});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.path->Project(points[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ProjectAnywhere);

// A point driving along at 10 units per second, 240 frames per second, `side` units to the right
// of the road and 0.5 above it (a tank's centre).
std::vector<Vector3> DrivingPoints(const Path& path, float side) {
    std::vector<Vector3> out;
    const double step = 10.0 / 240.0 / path.length();
    for (int f = 0; f < 8000; ++f) {
        double p = std::fmod(f * step, 1.0);
        out.push_back(path.EvaluatePosition(p) + path.EvaluateRotation(p) * Vector3{side, 0.5f, 0});
    }
    return out;
}

// Arguments: twisty road (0 or 1), sideways offset in tenths of a unit, hint (0 or 1).
void BM_ProjectDriving(benchmark::State& state) {
    Road road(state.range(0) != 0);
    std::vector<Vector3> points = DrivingPoints(*road.path, static_cast<float>(state.range(1)) / 10.0f);
    const bool hinted = state.range(2) != 0;
    size_t i = 0;
    double last = road.path->Project(points[0]);
    for (auto _ : state) {
        last = hinted ? road.path->Project(points[i], last) : road.path->Project(points[i]);
        benchmark::DoNotOptimize(last);
        if (++i == points.size()) i = 0;
    }
}
BENCHMARK(BM_ProjectDriving)
    ->ArgNames({"twisty", "side10", "hinted"})
    ->Args({0, 0, 1})
    ->Args({0, 12, 1})
    ->Args({0, 30, 1})
    ->Args({1, 0, 1})
    ->Args({1, 12, 1})
    ->Args({0, 0, 0})
    ->Args({0, 12, 0});

// Eight tanks driving on the road at once, each projector hinted by its own last answer, taken
// in turn as a frame's Update pass does: the cost per projection within a frame.
void BM_ProjectDrivingGroup(benchmark::State& state) {
    Road road;
    std::vector<Vector3> points = DrivingPoints(*road.path, 0);
    constexpr size_t kTanks = 8;
    double last[kTanks];
    size_t at[kTanks];
    for (size_t t = 0; t < kTanks; ++t) {
        at[t] = t * points.size() / kTanks;
        last[t] = road.path->Project(points[at[t]]);
    }
    for (auto _ : state) {
        for (size_t t = 0; t < kTanks; ++t) {
            last[t] = road.path->Project(points[at[t]], last[t]);
            if (++at[t] == points.size()) at[t] = 0;
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTanks));
}
BENCHMARK(BM_ProjectDrivingGroup);

// Building the curve and its search data, which a level clone pays once.
void BM_SetPoints(benchmark::State& state) {
    Road road;
    std::vector<Vector3> points = RoadPoints(false);
    for (auto _ : state) road.path->SetPoints(points);
}
BENCHMARK(BM_SetPoints)->Unit(benchmark::kMicrosecond);

void BM_EvaluatePositionAndRotation(benchmark::State& state) {
    Road road;
    double p = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.path->EvaluatePosition(p));
        benchmark::DoNotOptimize(road.path->EvaluateRotation(p));
        p += 0.000123;
        if (p > 1) p -= 1;
    }
}
BENCHMARK(BM_EvaluatePositionAndRotation);

}  // namespace
}  // namespace yf

BENCHMARK_MAIN();
