#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"

namespace Engine {
namespace {

TEST(AnimationCurveTest, EvaluatesAtKeysBetweenThemAndClampsOutside) {
    // Rises 0 -> 1 over [0, 1] with slope 0 at both ends, then falls to -1 at t = 3 leaving with slope 2.
    const AnimationCurve curve({Keyframe{1, 1, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{3, -1, 2, 0}});
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);  // sorted

    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(3), -1);
    // Flat tangents make the smoothstep 3s^2 - 2s^3.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // Second segment, s = 0.5, dt = 2: h00 * 1 + h01 * -1 + h11 * dt * 2 = 0.5 - 0.5 - 0.125 * 4.
    EXPECT_FLOAT_EQ(curve.Evaluate(2), -0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(10), -1);
}

TEST(AnimationCurveTest, FactoryCurves) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 2, 4, 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(1), 4);
    EXPECT_FLOAT_EQ(linear.Evaluate(3), 8);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.75f), 3 * 0.5625f - 2 * 0.421875f);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 7).Evaluate(0.3f), 7);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(1, 5, 1, 9).Evaluate(1), 5);  // a zero-length span: one key
}

TEST(AnimationCurveTest, EdgeCases) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    AnimationCurve single;
    EXPECT_EQ(single.AddKey(2, 3), 0);
    EXPECT_EQ(single.AddKey(2, 4), -1);  // a key at that time exists
    EXPECT_EQ(single.Evaluate(-1), 3.0f);
    EXPECT_EQ(single.Evaluate(9), 3.0f);

    // An infinite tangent makes a step.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.9f), 1.0f);
    EXPECT_EQ(step.Evaluate(1), 5.0f);
    EXPECT_EQ(step.Evaluate(std::nanf("")), 1.0f);
}

}  // namespace
}  // namespace Engine
