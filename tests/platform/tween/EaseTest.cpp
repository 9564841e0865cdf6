/*
 * Checks Evaluate at both ends, at half time and by symmetry. Numbers pin down Linear, the In
 * curves and OutQuad, and the mirror test derives the Out and InOut curves from there. Family
 * finds those partners by arithmetic, so the enum must keep its order of In, Out and InOut within
 * a family.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

namespace yf::test {
namespace {

constexpr int kFamilies = 10;  // sine, quad, cubic, quart, quint, expo, circ, back, elastic, bounce

Ease Family(int family, int variant) {  // variant 0 in, 1 out, 2 in-out
    // Cubic out is family 2, variant 1, so it lies 3 * 2 + 1 = 7 places after InSine.
    return static_cast<Ease>(static_cast<int>(Ease::InSine) + 3 * family + variant);
}

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f) << "ease " << e;
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f) << "ease " << e;
    }
}

TEST(Ease, InCurvesHaveTheirTextbookMidpoints) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    // InBack comes to about -0.0877 and InElastic to -0.0156, so a curve may dip below 0 on its
    // way.
    const Case cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::InSine, 1 - std::cos(3.14159265f / 4)},
        {Ease::InQuad, 0.25f},
        {Ease::InCubic, 0.125f},
        {Ease::InQuart, 0.0625f},
        {Ease::InQuint, 0.03125f},
        {Ease::InExpo, 0.03125f},
        {Ease::InCirc, 1 - std::sqrt(0.75f)},
        {Ease::InBack, 0.125f * 2.70158f - 0.25f * 1.70158f},
        {Ease::InElastic, -0.015625f},
        {Ease::InBounce, 0.234375f},
        {Ease::OutQuad, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f) << "ease " << static_cast<int>(c.ease);
}

TEST(Ease, OutCurvesMirrorInCurvesAndInOutCurvesAreSymmetric) {
    for (int f = 0; f < kFamilies; ++f) {
        Ease in = Family(f, 0), out = Family(f, 1), inOut = Family(f, 2);
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            EXPECT_NEAR(Evaluate(out, t), 1 - Evaluate(in, 1 - t), 1e-5f) << "family " << f << " t " << t;
            EXPECT_NEAR(Evaluate(inOut, t) + Evaluate(inOut, 1 - t), 1.0f, 1e-5f) << "family " << f << " t " << t;
        }
        EXPECT_NEAR(Evaluate(inOut, 0.5f), 0.5f, 1e-5f) << "family " << f;
    }
}

}  // namespace
}  // namespace yf::test
