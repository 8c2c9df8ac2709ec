/*
 * Checks the arithmetic, approximate equality and geometric helpers of the 2, 3 and 4 component
 * vectors. Equality comes first because the later tests compare vectors with it and so inherit its
 * tolerance; where that would hide an error, they compare a scalar instead. The rest covers
 * degenerate input such as zero vectors, indices out of range and interpolation factors outside 0
 * to 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

namespace {

// Builds each vector type from up to four components, so that one equality table covers all three.
template <typename V>
V Make(float a, float b, float c, float d);
// Each specialisation drops the components its type lacks, so callers can pass four values for any
// vector type.
template <>
Vector2 Make<Vector2>(float a, float b, float, float) {
    return {a, b};
}
template <>
Vector3 Make<Vector3>(float a, float b, float c, float) {
    return {a, b, c};
}
template <>
Vector4 Make<Vector4>(float a, float b, float c, float d) {
    return {a, b, c, d};
}

template <typename V>
class VectorEqualityTest : public testing::Test {};
using VectorTypes = testing::Types<Vector2, Vector3, Vector4>;
TYPED_TEST_SUITE(VectorEqualityTest, VectorTypes);

}  // namespace

TYPED_TEST(VectorEqualityTest, EqualWhenSumOfSquaredDifferencesIsBelowTheThreshold) {
    using V = TypeParam;
    // Only x and y vary, since those are the components all three types share.
    struct Case {
        float dx, dy;
        bool equal;
    };
    // The threshold is 9.99999944e-11, a distance of about 9.99999e-6.
    const Case cases[] = {
        {9.9e-6f, 0.0f, true},      // 9.80e-11
        {1.01e-5f, 0.0f, false},    // 1.02e-10
        {7.0e-6f, 7.0e-6f, true},   // 4.9e-11 + 4.9e-11: the sum counts, not each component
        {7.2e-6f, 7.2e-6f, false},  // 5.18e-11 + 5.18e-11
        {0.0f, 0.0f, true},
    };
    // Floats just above 0.5 lie about 6e-8 apart, so adding an offset to x is rounded by at most
    // 3e-8. That is too little to carry any case below across the threshold.
    const V base = Make<V>(0.5f, -0.25f, 3.0f, 2.0f);
    for (const Case& c : cases) {
        const V other = base + Make<V>(c.dx, c.dy, 0.0f, 0.0f);
        EXPECT_EQ(base == other, c.equal) << c.dx << ", " << c.dy;
        EXPECT_EQ(base != other, !c.equal) << c.dx << ", " << c.dy;
    }
    // The rule is on the absolute difference, so tiny vectors are all equal to zero.
    EXPECT_EQ(Make<V>(1e-6f, 1e-6f, 0, 0), V::zero);
}

TEST(VectorTest, ArithmeticAndComponents) {
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
    EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, -10, 18));
    // 4 - 10 + 18. A scalar is compared exactly, without the tolerance vectors get.
    EXPECT_EQ(Vector3::Dot(a, b), 12.0f);
    EXPECT_EQ(Vector3::Min(a, b), Vector3(1, -5, 3));
    EXPECT_EQ(Vector3::Max(a, b), Vector3(4, 2, 6));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
    EXPECT_EQ(Vector2::Dot(Vector2(1, 2), Vector2(3, 4)), 11.0f);
    EXPECT_EQ(Vector4::Scale(Vector4(1, 2, 3, 4), Vector4::one * 2.0f), Vector4(2, 4, 6, 8));

    Vector4 v(1, 2, 3, 4);
    v[3] = 9;
    EXPECT_EQ(v.w, 9.0f);
    EXPECT_EQ(static_cast<const Vector4&>(v)[2], 3.0f);
    // Each type checks the index against its own size, and a negative index is refused as well.
    EXPECT_THROW(v[4], std::out_of_range);
    EXPECT_THROW(a[-1], std::out_of_range);
    EXPECT_THROW(Vector2()[2], std::out_of_range);
}

TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    // Swapping the operands of the first product flips its sign, from forward to back.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back);
    EXPECT_EQ(Vector3::left, -Vector3::right);
    EXPECT_EQ(Vector3::down, -Vector3::up);
}

TEST(VectorTest, NormalizedGivesZeroForVectorsOfMagnitudeUpTo1e5) {
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    EXPECT_EQ(Vector3(3, 4, 0).sqrMagnitude(), 25.0f);
    EXPECT_EQ(Vector3(3, 4, 0).normalized(), Vector3(0.6f, 0.8f, 0));
    // Just above the 1e-5 limit, so the vector is still scaled to full length; the next one falls
    // just below it.
    EXPECT_EQ(Vector3(0, 0, 1.1e-5f).normalized(), Vector3::forward);
    // The squared length is compared rather than the vector, because == would call the unchanged
    // input equal to zero too: 0.9e-5 is within its tolerance.
    EXPECT_EQ(Vector3(0, 0, 0.9e-5f).normalized().sqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector3::zero.normalized().sqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector2(0, -2).normalized(), Vector2(0, -1));
    EXPECT_EQ(Vector4(0.9e-5f, 0, 0, 0).normalized().sqrMagnitude(), 0.0f);
    Vector4 v(0, 0, 0, 7);
    // Normalize changes the vector in place, where normalized() returns the result.
    v.Normalize();
    EXPECT_EQ(v, Vector4(0, 0, 0, 1));
}

TEST(VectorTest, LerpClampsAndLerpUnclampedExtrapolates) {
    const Vector3 a(0, 0, 0), b(2, 4, -2);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -1));
    // A factor of 1.5 is clamped to 1 and gives b itself; unclamped, the same factor gives 1.5 *
    // b, as a is zero.
    EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3, 6, -3));
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(2, 2), 3.0f), Vector2(2, 2));
    EXPECT_EQ(Vector2::LerpUnclamped(Vector2(0, 0), Vector2(2, 2), -1.0f), Vector2(-2, -2));
    EXPECT_EQ(Vector4::Lerp(Vector4::zero, Vector4::one, 2.0f), Vector4::one);
    EXPECT_EQ(Vector4::LerpUnclamped(Vector4::zero, Vector4::one, 2.0f), Vector4::one * 2.0f);
}

TEST(VectorTest, AngleInDegreesAndSafeForZeroAndParallelVectors) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
    // A zero vector has no direction, and dividing by its length would give NaN; the defined
    // answer is 0.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    // A cosine that rounds just past 1 must clamp rather than give NaN.
    const Vector3 v(0.1f, 0.2f, 0.3f);
    // The tolerance is wide because the arc cosine is steep near 1: a cosine one float step below
    // 1 already gives about 0.02 degrees. A NaN would fail this check.
    EXPECT_NEAR(Vector3::Angle(v, v * 3.0f), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135.0f);
    EXPECT_EQ(Vector2::Angle(Vector2(1, 0), Vector2::zero), 0.0f);
}

TEST(VectorTest, ProjectAndProjectOnPlane) {
    const Vector3 v(1, 2, 3);
    EXPECT_EQ(Vector3::Project(v, Vector3(0, 5, 0)), Vector3(0, 2, 0));
    // The dot product is 3 and the squared length of the axis 2, so the axis is scaled by 1.5.
    EXPECT_EQ(Vector3::Project(v, Vector3(1, 1, 0)), Vector3(1.5f, 1.5f, 0));
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    // The normal need not have unit length: 6 / 9 of (0, 3, 0) is (0, 2, 0), which leaves y at 0.
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up * 3.0f), Vector3(1, 0, 3));
    // A zero normal defines no plane, so nothing is removed, just as projecting onto a zero axis
    // gives zero.
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero), v);
}

TEST(VectorTest, ConversionsBetweenSizesAndGlm) {
    // Widening fills the components not given with 0; narrowing drops the last ones and is written
    // as a cast.
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(Vector3(Vector2(1, 2), 5), Vector3(1, 2, 5));
    EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
    EXPECT_EQ(Vector4(Vector2(1, 2)), Vector4(1, 2, 0, 0));
    EXPECT_EQ(static_cast<Vector3>(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
    EXPECT_EQ(static_cast<Vector2>(Vector4(1, 2, 3, 4)), Vector2(1, 2));

    const glm::vec3 g = Vector3(1, 2, 3).glm();
    // glm compares components exactly, so these checks allow no rounding on the way through.
    EXPECT_EQ(g, glm::vec3(1, 2, 3));
    EXPECT_EQ(Vector3(g), Vector3(1, 2, 3));
    EXPECT_EQ(Vector2(glm::vec2(4, 5)).glm(), glm::vec2(4, 5));
    EXPECT_EQ(Vector4(glm::vec4(1, 2, 3, 4)).glm(), glm::vec4(1, 2, 3, 4));
}
