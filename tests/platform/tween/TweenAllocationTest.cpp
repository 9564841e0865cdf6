#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "SceneTestContext.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

// Counts every allocation of this test program, so the tween library's promise of no heap use
// per tween can be checked instead of assumed.
namespace {
std::atomic<long> gAllocations{0};
}

// Kept out of line, both ways: inlined, the compiler would see malloc() meet operator delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace yf::test {
namespace {

// One round of the kinds of work the game gives the library: value tweens, moves with
// callbacks, shakes and sequences with intervals, run until they are all done.
void Round(SceneTestContext& ctx, std::vector<GameObject*>& objects, std::vector<float>& values, int& callbacks) {
    for (size_t i = 0; i < values.size(); ++i)
        tween::To(ctx.engine.tweens(), [&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1, 0.5f);
    for (GameObject* o : objects) {
        Transform& t = o->transform();
        tween::Move(t, t.position() + Vector3(1, 0, 0), 0.25f).OnComplete([&callbacks] { ++callbacks; });
        tween::ShakeRotation(t, 0.4f, {5, 0, 0}, 10, 90, true, ShakeRandomness::Harmonic);
        tween::NewSequence(ctx.engine.tweens())
            .Append(tween::LocalMove(t, {0, 1, 0}, 0.1f))
            .Join(tween::LocalRotate(t, {0, 90, 0}, 0.1f))
            .AppendInterval(0.2f)
            .AppendCallback([&callbacks] { ++callbacks; })
            .OnComplete([&callbacks] { ++callbacks; });
    }
    for (int frame = 0; frame < 200; ++frame) ctx.engine.tweens().Update(ctx.engine.deltaTime());
}

TEST(TweenAllocation, MakingAndRunningTweensAllocatesNothingOnceThePoolHasGrown) {
    SceneTestContext ctx;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(&ctx.Make("O" + std::to_string(i)));
    std::vector<float> values(2000);
    int callbacks = 0;
    Round(ctx, objects, values, callbacks);  // grows the pool to its peak
    ASSERT_EQ(ctx.engine.tweens().activeCount(), 0u);
    ASSERT_EQ(callbacks, 150);

    long before = gAllocations.load();
    Round(ctx, objects, values, callbacks);
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_EQ(callbacks, 300);
}

}  // namespace
}  // namespace yf::test
