/*
 * Pins the numeric edges of the Mathf helpers: tolerance, clamping, wrapping and rounding. Tests
 * with many inputs walk a table and stream the input into the failure message, which tells the
 * failing row. EXPECT_EQ on floats demands the exact value, while EXPECT_FLOAT_EQ allows a few
 * representable steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"

using Engine::Mathf;

namespace {

// The float that lies `steps` representable values above `f`.
float Ulps(float f, int steps) {
    // Each turn moves to the next float towards infinity, so the gap is counted in representable
    // steps. Just above 1 a step is about 1.19e-7.
    for (int i = 0; i < steps; ++i)
        f = std::nextafter(f, Mathf::Infinity);
    return f;
}

}  // namespace

TEST(MathfTest, ApproximatelyUsesOneMillionthOfTheLargerMagnitudeWithATinyFloor) {
    struct Case {
        float a, b;
        bool equal;
    };
    const float eps = Mathf::Epsilon;
    const Case cases[] = {
        {1.0f, Ulps(1.0f, 8), true},     // 9.5e-7 apart: inside one millionth
        {1.0f, Ulps(1.0f, 9), false},    // 1.07e-6 apart: outside
        {-1.0f, -Ulps(1.0f, 9), false},  // the same for negatives
        {1e6f, 1e6f + 0.5f, true},       // the tolerance grows with the magnitude
        {1e6f, 1e6f + 2.0f, false},
        {1e-30f, 1.00001e-30f, false},  // the relative rule alone holds tiny values apart
        {0.0f, -0.0f, true},
        {0.0f, eps, true},  // the floor of 8 x Epsilon
        {0.0f, 7 * eps, true},
        {-3 * eps, 4 * eps, true},
        {0.0f, 8 * eps, false},  // not strictly below the floor
        {0.0f, 1e-40f, false},
        {1.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // The tolerance comes from the larger magnitude of the two, so the order of the arguments
        // must not matter.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal) << "swapped: " << c.a << " vs " << c.b;
    }
}

TEST(MathfTest, ClampLerpAndInverseLerpKeepToTheirRange) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    // Without the clamp the fraction extrapolates: 2 + (4 - 2) * 2 = 6, where Lerp stops at 4.
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);  // an empty range gives 0, not NaN
}

TEST(MathfTest, SmoothStepIsTheHermiteOfTheClampedFraction) {
    // The two edges come first, then the value. The result is 3t^2 - 2t^3 for its place t between
    // the edges, not a blend of them: 15 has t = 1/2, which gives 3/4 - 2/8 = 0.5.
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 10.0f), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 12.5f), 0.15625f);  // 3/16 - 2/64
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 20.0f), 1.0f);
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, 99.0f), 1.0f);
    EXPECT_EQ(Mathf::SmoothStep(10.0f, 20.0f, -99.0f), 0.0f);
    // Equal edges are a step, never NaN.
    EXPECT_EQ(Mathf::SmoothStep(5.0f, 5.0f, 4.0f), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(5.0f, 5.0f, 5.0f), 1.0f);
}

TEST(MathfTest, RepeatSignMinMaxAbs) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(370.0f, 360.0f), 10.0f);
    // A negative input wraps upwards, -90 + 360 = 270, and a whole multiple such as 720 gives 0
    // rather than the length.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-90.0f, 360.0f), 270.0f);
    EXPECT_EQ(Mathf::Repeat(720.0f, 360.0f), 0.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_EQ(Mathf::Min(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(Mathf::Max(2, -1), 2);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
    EXPECT_EQ(Mathf::Abs(-3), 3);
    EXPECT_FLOAT_EQ(90.0f * Mathf::Deg2Rad, Mathf::PI / 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
}

TEST(MathfTest, RoundingToIntSendsMidpointsToEvenAndSaturates) {
    struct Case {
        float in;
        int round, floor, ceil;
    };
    // A plain cast of a float outside the int range is undefined in C++; the helpers give these
    // limits instead, and 0 for NaN.
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();
    // Ties go to the even neighbour, so 1.5 and 2.5 both round to 2. Floor and ceil go by
    // direction, not size: -2.5 gives -3 and -2.
    const Case cases[] = {
        {0.5f, 0, 0, 1},
        {1.5f, 2, 1, 2},
        {2.5f, 2, 2, 3},
        {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1},
        {-2.5f, -2, -3, -2},
        {2.4f, 2, 2, 3},
        {2.6f, 3, 2, 3},
        {-2.6f, -3, -3, -2},
        {7.0f, 7, 7, 7},
        {1e10f, maxInt, maxInt, maxInt},
        {-1e10f, minInt, minInt, minInt},
        {std::nanf(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
}
