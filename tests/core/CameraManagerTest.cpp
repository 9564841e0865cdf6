/*
 * Checks how the camera target reaches a destination, either within one call or by a timed glide.
 * The tests run on the core scene, whose CameraManager holds a handle to the target, and place the
 * destination under a moved parent. A glide advances and calls back while the engine steps, so a
 * test steps time first and then reads the target's world position and the callback count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CoreScene.h"

namespace yf::test {
namespace {

class CameraGlide : public CoreSceneTest {
protected:
    CameraManager& cam() { return *CameraManager::Instance(); }
    // Follows the cameraTarget handle on each call, so it cannot be used while a test has that
    // handle reset.
    Transform& target() { return cam().cameraTarget.Get()->transform(); }
    // A destination below a moved parent, so world and local positions differ.
    Transform& MakeDestination() {
        GameObject& level = ctx.Make("Level");
        level.transform().SetPosition({5, 0, 0});
        GameObject& point = ctx.Make("CameraPoint", &level);
        // In world space this is (5, 0, 0) + (5, 2, 0) = (10, 2, 0), the end point the tests
        // expect.
        point.transform().SetLocalPosition({5, 2, 0});
        return point.transform();
    }
};

TEST_F(CameraGlide, DirectMovePlacesTheTargetAtOnceAndKeepsItsRotation) {
    const Quaternion turned = Quaternion::Euler({30, 45, 0});
    target().SetRotation(turned);
    Transform& point = MakeDestination();

    cam().MoveDirecktTarget(point);
    EXPECT_EQ(target().position(), (Vector3{10, 2, 0}));
    EXPECT_EQ(target().rotation(), turned);

    // With the parent's offset the new world position is (5, 0, 0) + (0, 0, 7) = (5, 0, 7).
    point.SetLocalPosition({0, 0, 7});
    cam().MoveDirecktTarget(point.handle());
    EXPECT_EQ(target().position(), (Vector3{5, 0, 7}));
}

TEST_F(CameraGlide, GlideEasesInAndOutToTheEndPointReadAtTheStartAndCallsBackOnce) {
    Transform& point = MakeDestination();
    const Vector3 end{10, 2, 0};
    int calls = 0;
    cam().MoveCameraTarget(point, [&] { ++calls; });
    point.SetLocalPosition({-50, 0, 0});  // not followed

    // Progress along the way at each eighth of the glide: slow at both ends, fastest halfway.
    const int framesPerEighth = static_cast<int>(std::lround(CameraManager::kGlideSeconds / 8 / ctx.engine.deltaTime()));
    float previous = 0, fastestStep = 0;
    int fastestAt = 0;
    for (int eighth = 1; eighth <= 7; ++eighth) {
        ctx.StepFrames(framesPerEighth);
        const float progress = target().position().x / end.x;
        // Half a cosine wave: about 0.038 after one eighth, 0.146 after two and 0.5 after four.
        // The target starts at the origin, so its x divided by 10 is the measured progress.
        const float expected = 0.5f - 0.5f * std::cos(static_cast<float>(std::numbers::pi) * eighth / 8);
        EXPECT_NEAR(progress, expected, 0.02f) << "eighth " << eighth;
        EXPECT_NEAR(target().position().y, end.y * progress, 1e-3f);
        if (progress - previous > fastestStep) {
            fastestStep = progress - previous;
            fastestAt = eighth;
        }
        previous = progress;
    }
    // The steps from 3/8 to 4/8 and from 4/8 to 5/8 both cover about 0.191 of the way, so small
    // frame differences decide which one is larger.
    EXPECT_TRUE(fastestAt == 4 || fastestAt == 5) << fastestAt;
    EXPECT_EQ(calls, 0);
    // The extra 10 ms covers the rounding of each eighth to whole frames.
    ctx.Step(CameraManager::kGlideSeconds / 8 + 0.01);
    EXPECT_TRUE(Vector3::Approximately(target().position(), end));
    EXPECT_EQ(calls, 1);
    ctx.Step(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Vector3::Approximately(target().position(), end));
}

TEST_F(CameraGlide, EmptyCallbackAndMissingTargetsAreHarmless) {
    Transform& point = MakeDestination();
    cam().MoveCameraTarget(point, {});
    ctx.Step(0.6);
    EXPECT_TRUE(Vector3::Approximately(target().position(), {10, 2, 0}));

    // Without a camera target or a destination nothing moves, yet the callback still comes.
    struct Case {
        bool clearTarget;
        bool missingDestination;
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        const Vector3 before = target().position();
        // Kept so that the handle can be put back before target() is read again and before the
        // next case.
        ObjectHandle keep = cam().cameraTarget;
        if (c.clearTarget) cam().cameraTarget.Reset();
        int calls = 0;
        auto done = [&] { ++calls; };
        if (c.missingDestination) {
            cam().MoveCameraTarget(ObjectHandle{}, done);
            cam().MoveDirecktTarget(ObjectHandle{});
        } else {
            cam().MoveCameraTarget(point, done);
            cam().MoveDirecktTarget(point);
        }
        // The callback must come between 0.45 s and 0.55 s, so a missing target does not make it
        // fire early.
        ctx.Step(0.45);
        EXPECT_EQ(calls, 0);
        ctx.Step(0.1);
        EXPECT_EQ(calls, 1);
        cam().cameraTarget = keep;
        EXPECT_EQ(target().position(), before);
    }
}

}  // namespace
}  // namespace yf::test
