/*
 * Shows that two engines in one process do not influence each other. Wandering objects write a
 * text log of frame numbers, events and positions that depends on the seed and on the order of
 * random draws. Each set-up is first run alone, then both are stepped in turn, and the logs must
 * match character for character.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "SceneTestContext.h"
#include "platform/engine/Routine.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

namespace yf::test {
namespace {

// Uses every service a component reaches through its scene: random numbers, time, tweens,
// routines and trigger contacts of the physics world, and logs what it sees.
class Wanderer : public Component {
    YF_COMPONENT(Wanderer)
public:
    // Borrowed, and written through without a null check, so it has to be set before Start can
    // run.
    std::ostringstream* log = nullptr;
    void Start() override {
        const float x = scene().random().Range(-1.0f, 1.0f);
        // The draw decides the path: 0.5 leads to x = 4, across the strip at x = 3, while -0.5
        // leads to -4, away from it.
        tween::Move(transform(), {x * 8, 0, 0}, 0.5f).OnComplete([this] { Note("moved"); });
        StartRoutine(Ticks());
    }
    void OnTriggerEnter(GameObject& other) override { Note("enter " + other.name()); }

private:
    Routine Ticks() {
        for (int i = 0; i < 3; ++i) {
            // Drawing again for each tick makes a single draw taken by the other engine shift the
            // ticks that follow.
            co_await WaitSeconds(scene().random().Range(0.05f, 0.2f));
            Note("tick");
        }
    }
    void Note(const std::string& what) {
        *log << scene().time().frameCount << ' ' << what << ' ' << transform().position().x << '\n';
    }
};

// A run with `count` wanderers on kinematic bodies and a trigger strip across their paths.
struct WanderRun {
    explicit WanderRun(uint32_t seed, int count) {
        ctx.engine.random().SetSeed(seed);
        GameObject& strip = ctx.Make("Strip");
        strip.transform().SetPosition({3, 0, 0});
        auto& box = strip.AddComponent<BoxCollider>();
        box.size = {0.5f, 2, 2};
        box.isTrigger = true;
        for (int i = 0; i < count; ++i) {
            GameObject& o = ctx.Make("W" + std::to_string(i));
            o.AddComponent<BoxCollider>();
            o.AddComponent<Rigidbody>().isKinematic = true;
            o.AddComponent<Wanderer>().log = &log;
        }
    }
    SceneTestContext ctx;
    std::ostringstream log;
};

std::string Alone(uint32_t seed, int count, int frames) {
    WanderRun run(seed, count);
    run.ctx.StepFrames(frames);
    return run.log.str();
}

TEST(TwoEngines, StepAlternatelyEachAsIfAlone) {
    constexpr int kFrames = 200;
    const std::string aloneA = Alone(7, 3, kFrames);
    const std::string aloneB = Alone(99, 5, kFrames);
    // Without a contact in the log, the comparison would say nothing about the physics world.
    ASSERT_NE(aloneA.find("enter"), std::string::npos) << aloneA;
    ASSERT_NE(aloneA, aloneB);

    WanderRun a(7, 3);
    WanderRun b(99, 5);
    // Alternating after each frame lets state shared by the engines leak in at once, which running
    // them one after the other could hide.
    for (int i = 0; i < kFrames; ++i) {
        a.ctx.engine.Step();
        b.ctx.engine.Step();
    }
    EXPECT_EQ(a.log.str(), aloneA);
    EXPECT_EQ(b.log.str(), aloneB);
}

TEST(TwoEngines, HandlesResolveInTheirOwnRunOnly) {
    SceneTestContext a;
    SceneTestContext b;
    GameObject& inA = a.Make("A");
    GameObject& inB = b.Make("B");
    EXPECT_EQ(inA.handle().Get(), &inA);
    EXPECT_EQ(inB.handle().Get(), &inB);
    a.scene().Destroy(inA);
    a.StepFrames(1);
    EXPECT_EQ(inB.handle().Get(), &inB) << "a frame of the other run changes nothing here";
}

}  // namespace
}  // namespace yf::test
