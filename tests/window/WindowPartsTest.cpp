#include <gtest/gtest.h>

#include "platform/window/AnimatorPose.h"
#include "platform/window/FrameClock.h"
#include "platform/window/WindowInput.h"

namespace yf {
namespace {

constexpr double kStep = 1.0 / 240.0;

TEST(FrameClock, RunsTheStepsRealTimeOwesAndKeepsTheRest) {
    FrameClock clock(kStep, 16);
    // A 60 Hz display: four steps a frame, nothing lost over many frames.
    int total = 0;
    for (int i = 0; i < 600; ++i) total += clock.Advance(1.0 / 60.0);
    EXPECT_EQ(total, 2400);
    // Frames shorter than a step run none until the owed time adds up to one.
    FrameClock fast(kStep, 16);
    EXPECT_EQ(fast.Advance(kStep * 0.6), 0);
    EXPECT_EQ(fast.Advance(kStep * 0.6), 1);
    EXPECT_NEAR(fast.owed(), kStep * 0.2, 1e-9);
}

TEST(FrameClock, ASlowMachineSlowsTheGameInsteadOfFallingBehind) {
    FrameClock clock(kStep, 16);
    // Frames of 100 ms owe 24 steps each; only 16 run and the rest is dropped, every frame.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(clock.Advance(0.1), 16);
        EXPECT_TRUE(clock.behind());
        EXPECT_EQ(clock.owed(), 0);
    }
    // A stall (a dragged window) counts as a quarter second at most.
    FrameClock stalled(kStep, 1000);
    EXPECT_EQ(stalled.Advance(30.0), 60);
}

TEST(FrameClock, PauseSingleStepAndSpeed) {
    FrameClock clock(kStep, 16);
    clock.SetPaused(true);
    EXPECT_EQ(clock.Advance(1.0), 0);
    clock.StepOnce();
    EXPECT_EQ(clock.Advance(1.0), 1);
    EXPECT_EQ(clock.Advance(1.0), 0);
    clock.SetPaused(false);
    struct Case {
        int doublings;
        float speed;
        int steps;  // for a 60 Hz frame
    } cases[] = {{-3, 0.25f, 1}, {-1, 0.5f, 2}, {0, 1, 4}, {1, 2, 8}, {2, 4, 16}, {5, 4, 16}};
    for (const Case& c : cases) {
        FrameClock k(kStep, 64);
        for (int i = 0; i < c.doublings; ++i) k.Faster();
        for (int i = 0; i > c.doublings; --i) k.Slower();
        EXPECT_FLOAT_EQ(k.speed(), c.speed) << c.doublings;
        int total = 0;
        for (int i = 0; i < 60; ++i) total += k.Advance(1.0 / 60.0);
        EXPECT_EQ(total, c.steps * 60) << c.doublings;
    }
    FrameClock k(kStep, 64);
    for (int i = 0; i < 6; ++i) k.Slower();
    EXPECT_FLOAT_EQ(k.speed(), FrameClock::kMinSpeed);
}

TEST(ScreenMapping, LetterboxesTheGameScreenAndMapsBothWays) {
    // The phone shape in a wide window: a centred column, pointer pixels on the game's screen.
    ScreenMapping m = ScreenMapping::Fit({1000, 960}, {1000, 960}, {540, 960});
    EXPECT_EQ(m.viewport.x, 230);
    EXPECT_EQ(m.viewport.width, 540);
    EXPECT_EQ(m.viewport.height, 960);
    Vector2 s = m.ToScreen(230, 0);
    EXPECT_FLOAT_EQ(s.x, 0);
    EXPECT_FLOAT_EQ(s.y, 960);
    Vector2 w = m.ToWindow({270, 480});
    EXPECT_FLOAT_EQ(w.x, 500);
    EXPECT_FLOAT_EQ(w.y, 480);
    // A high-density display: window units are half the drawable's pixels.
    ScreenMapping hi = ScreenMapping::Fit({540, 960}, {1080, 1920}, {1080, 1920});
    Vector2 p = hi.ToScreen(135, 240);
    EXPECT_FLOAT_EQ(p.x, 270);
    EXPECT_FLOAT_EQ(p.y, 1440);
    Vector2 back = hi.ToWindow(p);
    EXPECT_FLOAT_EQ(back.x, 135);
    EXPECT_FLOAT_EQ(back.y, 240);
}

TEST(AnimatorPose, WalkingFiringAndDeadLookDifferent) {
    auto pose = [](const char* name, float t) { return AnimatorPose::For({name, t, 1, true}); };
    // Standing still is the object as it is, give or take a breath.
    AnimatorPose idle = pose("Idle", 0);
    EXPECT_FLOAT_EQ(idle.local.MultiplyPoint({0, 1, 0}).y, 1);
    // Walking bobs up; firing kicks back and flashes; dead lies down and darkens.
    EXPECT_GT(pose("Walk", 0.125f).local.MultiplyPoint({0, 0, 0}).y, 0.05f);
    AnimatorPose fire = pose("Fire", 0.125f);
    EXPECT_LT(fire.local.MultiplyPoint({0, 0, 0}).z, -0.05f);
    EXPECT_GT(fire.brightness, 1.2f);
    AnimatorPose dead = pose("Death", 1);
    EXPECT_LT(dead.local.MultiplyPoint({0, 1.8f, 0}).y, 0.5f);
    EXPECT_LT(dead.brightness, 0.7f);
    // Names are matched as words in any case.
    EXPECT_LT(pose("soldier_dead_loop", 1).brightness, 0.7f);
}

}  // namespace
}  // namespace yf
