/*
 * Checks how a particle system emits, ages, caps and seeds its particles, by stepping a scene
 * through time and reading the particle count, positions and velocities. A fixture helper attaches
 * each system and applies its settings before waking the object, because a system that plays on
 * awake has already emitted its burst when the helper returns. The systems a test makes share one
 * scene and one engine.
 */
#include <gtest/gtest.h>

#include <climits>

#include "SceneTestContext.h"
#include "platform/render/ParticleSystem.h"

namespace yf::test {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Settings are filled before Awake, as content does.
    ParticleSystem& System(const std::function<void(ParticleSystem&)>& settings) {
        GameObject& o = ctx.Make("Effect");
        auto& p = static_cast<ParticleSystem&>(o.Attach(std::make_unique<ParticleSystem>()));
        settings(p);
        ctx.scene().AwakeTree(o);
        return p;
    }
    SceneTestContext ctx;
};

TEST_F(ParticleSystemTest, PlayEmitsAtTheRateAndStopLetsLiveParticlesFinish) {
    ParticleSystem& p = System([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.emissionRate = 100;
        s.startLifetime = 1;
    });
    ctx.Step(0.5);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);

    p.Play();
    ctx.Step(0.5);
    EXPECT_TRUE(p.isPlaying());
    // A rate of 100 over half a second gives 50, and the margin of one allows for rounding at the
    // step edges.
    EXPECT_NEAR(p.particleCount(), 50, 1);

    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    int live = p.particleCount();
    // The oldest particle reaches an age of 0.75 here, under its lifetime of 1. The next step
    // takes even the youngest to 1.25.
    ctx.Step(0.25);
    EXPECT_EQ(p.particleCount(), live) << "no new particles, none old enough to die";
    ctx.Step(1);
    EXPECT_EQ(p.particleCount(), 0);

    p.Play();
    ctx.Step(0.1);
    EXPECT_GT(p.particleCount(), 0);
    p.Stop(true);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleSystemTest, AOneShotBurstEndsAfterItsCycleAndLastParticle) {
    ParticleSystem& p = System([](ParticleSystem& s) {
        s.looping = false;
        s.duration = 1;
        s.emissionRate = 0;
        s.burstCount = 20;
        s.startLifetime = 0.5f;
    });
    EXPECT_TRUE(p.isPlaying()) << "plays on awake";
    EXPECT_EQ(p.particleCount(), 20);
    // 0.6 is past the lifetime of 0.5 but inside the duration of 1. The step after it ends at 1.1,
    // past both.
    ctx.Step(0.6);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isPlaying()) << "its cycle is not over";
    ctx.Step(0.5);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, LiveParticlesStayWithinTheirBound) {
    struct Case {
        int maxParticles;
        int expected;
    };
    // A negative maximum acts as zero and a huge one is cut to the ceiling. The rate is high
    // enough to fill each bound within three frames.
    for (Case c : {Case{30, 30}, Case{-5, 0}, Case{INT_MAX, ParticleSystem::kParticleCeiling}}) {
        ParticleSystem& p = System([&](ParticleSystem& s) {
            s.emissionRate = 1e30f;
            s.maxParticles = c.maxParticles;
        });
        ctx.StepFrames(3);
        EXPECT_EQ(p.particleCount(), c.expected) << "maxParticles " << c.maxParticles;
        p.Stop(true);
    }
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongForwardAndLeaveTheEngineGeneratorAlone) {
    ParticleSystem& p = System([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.emissionRate = 0;
        s.burstCount = 1;
        s.spreadAngle = 0;
        s.startSpeed = 2;
    });
    p.transform().SetPosition({1, 0, 0});
    // A quarter turn about y takes forward from +z to +x, so speed 2 for half a second moves the
    // particle from x 1 to x 2.
    p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    p.Play();
    ctx.Step(0.5);
    ASSERT_EQ(p.particleCount(), 1);
    Vector3 at = p.particles()[0].position;
    EXPECT_NEAR(at.x, 2, 1e-3f);
    EXPECT_NEAR(at.z, 0, 1e-3f);

    auto spray = [&] {
        return &System([](ParticleSystem& s) {
            s.emissionRate = 240;
            s.seed = 7;
        });
    };
    ParticleSystem* a = spray();
    ParticleSystem* b = spray();
    ctx.Step(0.25);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity) << "particle " << i;

    // A new default generator matches the engine's next number only while nothing has drawn from
    // the engine's.
    Random fresh;
    EXPECT_EQ(ctx.engine.random().NextU32(), fresh.NextU32()) << "emitting drew nothing from the engine";
}

}  // namespace
}  // namespace yf::test
