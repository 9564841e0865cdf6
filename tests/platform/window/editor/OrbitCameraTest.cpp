/*
 * Checks the orbit camera's arithmetic without a window: taking over another view, turning,
 * zooming, focusing and panning. The camera's state is a pivot, a yaw, a pitch and a distance, and
 * position() and view() are worked out from these.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/window/editor/OrbitCamera.h"

namespace yf::test {
namespace {

// Angles are in degrees, and a positive x angle looks down.
ViewCamera Looking(Vector3 position, Vector3 euler) {
    ViewCamera v;
    v.position = position;
    v.rotation = Quaternion::Euler(euler);
    return v;
}

TEST(OrbitCamera, TakesOverAViewWithoutAJump) {
    // The game's camera, a view from the side, one looking up past the horizon.
    for (const ViewCamera& game : {Looking({0, 22, -13}, {59.4f, 0, 0}), Looking({10, 5, 3}, {20, -70, 0}),
                                   Looking({0, 1, 0}, {-10, 30, 0})}) {
        OrbitCamera orbit;
        orbit.LookAs(game);
        const ViewCamera v = orbit.view();
        EXPECT_TRUE(Near(v.position, game.position, 1e-3f));
        EXPECT_TRUE(Near(v.forward(), game.forward(), 1e-4f));
        // A view that looks up has no ground ahead to pivot on, so only its position and direction
        // are checked.
        if (game.forward().y < 0) {
            EXPECT_NEAR(orbit.pivot.y, 0, 1e-3f) << "pivots where the view meets the ground";
        }
    }
}

TEST(OrbitCamera, TurnsAboutThePivotAndZoomsWithinLimits) {
    OrbitCamera orbit;
    orbit.pivot = {3, 0, 4};
    orbit.distance = 10;
    orbit.Orbit(150, 0);
    EXPECT_NEAR(Vector3::Distance(orbit.position(), orbit.pivot), 10, 1e-3f);
    EXPECT_TRUE(Near(orbit.view().forward(), (orbit.pivot - orbit.position()).normalized(), 1e-4f));
    orbit.Orbit(0, 10000);
    EXPECT_LT(orbit.pitch, 90) << "never straight down, where yaw would be lost";
    // Starts from the upper limit reached just before, so this drag is long enough to run into the
    // lower one.
    orbit.Orbit(0, -20000);
    EXPECT_GT(orbit.pitch, -90);
    orbit.Zoom(1);
    EXPECT_LT(orbit.distance, 10);
    orbit.Zoom(1000);
    // Exact equality holds because an overshooting zoom lands on the limit itself.
    EXPECT_EQ(orbit.distance, OrbitCamera::kMinDistance);
    orbit.Zoom(-1000);
    EXPECT_EQ(orbit.distance, OrbitCamera::kMaxDistance);
    const Vector3 forward = orbit.view().forward();
    // The distance is at its maximum here, so Focus has to change it to pass.
    orbit.Focus({-3.5f, 0, 6.5f});
    EXPECT_TRUE(Near(orbit.pivot, {-3.5f, 0, 6.5f}));
    EXPECT_EQ(orbit.distance, OrbitCamera::kFocusDistance) << "focus comes close";
    EXPECT_TRUE(Near(orbit.view().forward(), forward, 1e-5f)) << "and looks the same way";
}

TEST(OrbitCamera, PanningMovesTheSceneWithTheMouse) {
    OrbitCamera orbit;
    orbit.pivot = {0, 0, 0};
    // A tilted and turned view, so a pan along world axes would not follow the mouse.
    orbit.pitch = 50;
    orbit.yaw = 30;
    orbit.distance = 15;
    const Vector2 screen{540, 960};
    // A copy, because Pan moves the pivot while the mark must stay where it was in the world.
    const Vector3 mark = orbit.pivot;
    const Vector3 before = orbit.view().WorldToScreen(mark, screen);
    // SDL's y grows downwards, the screen's upwards: dragging 40 px down moves the mark down.
    orbit.Pan(25, 40, screen.y);
    const Vector3 after = orbit.view().WorldToScreen(mark, screen);
    EXPECT_NEAR(after.x - before.x, 25, 0.05f);
    EXPECT_NEAR(after.y - before.y, -40, 0.05f);
}

}  // namespace
}  // namespace yf::test
