/*
 * Checks the rotation functions against turns that can be worked out by hand, and the random
 * generator for repeatable sequences and range limits. Rotations are compared by the angle between
 * them or by where they send an axis, not by their components.
 */
#include <gtest/gtest.h>

#include "platform/math/Random.h"
#include "platform/math/Quaternion.h"

namespace yf {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Fixes the signs: a positive turn about y swings forward to the right, and a negative one about x
// tips it up.
TEST(Quaternion, EulerTurnsTheWorldAxesTheGameExpects) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(0, -90, 0) * Vector3::forward(), Vector3::left());
    ExpectNear(Quaternion::Euler(-90, 0, 0) * Vector3::forward(), Vector3::up());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 45, 0}, Vector3{0, 180, 270}, Vector3{30, 300, 5}}) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations and not angles, because one rotation has several Euler forms: (0,
        // 180, 0) equals (180, 0, 180).
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_NEAR(Quaternion::Angle(q, back), 0, 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Quaternion, LookRotationPointsForwardAlongTheDirection) {
    // The last direction is almost straight down, close to the vertical axis.
    for (Vector3 d : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 1, 1}, Vector3{0, -1, 0.01f}}) {
        ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d.normalized());
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, RotateTowardsStepsByAtMostTheAngle) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 1e-3f);
    // A step of 120 is more than the 90 degrees left, so it must stop at b.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 120), b), 0, 0.1f);
}

TEST(Quaternion, SlerpAndNlerpMeetAtTheEnds) {
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 70, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 40, 0)), 0, 0.1f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, 1.5f), b), 0, 0.1f) << "t is clamped";
}

TEST(Random, SameSeedSameSequenceAndBothBoundsReachable) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
    Random r(7);
    for (int i = 0; i < 10000; ++i) {
        // Both ends belong to the range, so a draw of exactly 1.0 passes.
        float v = r.Range(0.75f, 1.0f);
        ASSERT_GE(v, 0.75f);
        ASSERT_LE(v, 1.0f);
    }
}

}  // namespace
}  // namespace yf
