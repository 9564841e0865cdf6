// Cost per tween of the tween library's frame update, of tweening transforms and of making and
// completing a tween, with Debian's tweeny on the same float workload for comparison.
//
// Every figure is reported per tween in the counter "per_tween" (seconds; "2.1n" is 2.1 ns), and
// the library's runs report the heap allocations per tween in "allocs".

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>  // tweeny's header uses the fixed-width types without including it
#include <cstdlib>
#include <new>
#include <vector>

#include <tweeny/tweeny.h>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Kept out of line, both ways: inlined, the compiler would see malloc() meet operator delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace yf {
namespace {

constexpr float kFrame = 1.0f / 240.0f;
constexpr float kLong = 1e6f;  // long enough that no tween ends during a run

void PerTween(benchmark::State& state, int64_t tweens, long allocations) {
    state.SetItemsProcessed(state.iterations() * tweens);
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(tweens), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations() * tweens);
}

// One frame's update of n running float tweens, out-quad, each writing its own float.
void FloatUpdate(benchmark::State& state) {
    const int64_t n = state.range(0);
    Engine engine;
    std::vector<float> values(static_cast<size_t>(n));
    for (float& v : values) tween::To(engine.tweens(), [p = &v] { return *p; }, [p = &v](float x) { *p = x; }, 1, kLong);
    TweenManager& tweens = engine.tweens();
    tweens.Update(kFrame);  // starts them
    long before = gAllocations.load();
    for (auto _ : state) {
        tweens.Update(kFrame);
        benchmark::ClobberMemory();
    }
    PerTween(state, n, gAllocations.load() - before);
}

// The same workload on tweeny: step each tween by a frame and store its value.
void TweenyFloatUpdate(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::vector<float> values(static_cast<size_t>(n));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(60000).via(tweeny::easing::quadraticOut));
    const int32_t frameMs = 4;
    int steps = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(frameMs);
        benchmark::ClobberMemory();
        // tweeny's durations are 16-bit milliseconds; rewind before the tweens could end.
        if (++steps == 10000) {
            state.PauseTiming();
            for (auto& t : tweens) t.seek(0.0f);
            steps = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(values.data());
    PerTween(state, n, 0);
}

// One frame's update of n world moves, each on its own object.
void MoveUpdate(benchmark::State& state) {
    const int64_t n = state.range(0);
    Engine engine;
    for (int64_t i = 0; i < n; ++i) {
        GameObject& o = engine.scene().CreateObject("O");
        tween::Move(o.transform(), {1, 2, 3}, kLong);
    }
    TweenManager& tweens = engine.tweens();
    tweens.Update(kFrame);
    long before = gAllocations.load();
    for (auto _ : state) {
        tweens.Update(kFrame);
        benchmark::ClobberMemory();
    }
    PerTween(state, n, gAllocations.load() - before);
}

// Making a float tween with a completion callback and running it to its end, 1000 at a time.
void CreateAndComplete(benchmark::State& state) {
    const int64_t batch = 1000;
    Engine engine;
    TweenManager& tweens = engine.tweens();
    float value = 0;
    int completed = 0;
    auto round = [&] {
        for (int64_t i = 0; i < batch; ++i)
            tween::To(engine.tweens(), [&value] { return value; }, [&value](float x) { value = x; }, 1, 0).OnComplete([&completed] {
                ++completed;
            });
        tweens.Update(kFrame);
    };
    round();  // grows the pool
    long before = gAllocations.load();
    for (auto _ : state) round();
    benchmark::DoNotOptimize(completed);
    PerTween(state, batch, gAllocations.load() - before);
}

BENCHMARK(FloatUpdate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(TweenyFloatUpdate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(MoveUpdate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(CreateAndComplete);

}  // namespace
}  // namespace yf

BENCHMARK_MAIN();
