/*
 * Pins down the quaternion conventions: left-handed turns, Euler order, aiming, inversion and
 * blending, with their degenerate inputs. A quaternion and its negation turn vectors alike but
 * differ under ==, so SameRotation or NearVector is used where the sign is not part of the
 * promise. Later expectations are often built from AngleAxis, which the first test checks against
 * plain vectors. If that test fails, look at it before the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"

using Engine::Quaternion;
using Engine::Vector3;

namespace {

// Same rotation, whichever sign the quaternion has.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // The angle is in degrees, and the small limit below leaves room for float rounding.
    const float angle = Quaternion::Angle(a, b);
    if (angle < 0.01f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// The tolerance bounds the length of the difference, not each component separately.
testing::AssertionResult NearVector(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    if (Vector3::Distance(a, b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(QuaternionTest, PositiveRotationsAreLeftHanded) {
    struct Case {
        Vector3 axis, from, to;
    };
    const Case cases[] = {
        {Vector3::up, Vector3::forward, Vector3::right},      // +y turns +z toward +x
        {Vector3::right, Vector3::up, Vector3::forward},      // +x turns +y toward +z
        {Vector3::forward, Vector3::right, Vector3::up},      // +z turns +x toward +y
        {Vector3::up * 5.0f, Vector3::right, Vector3::back},  // the axis is normalised
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NearVector(Quaternion::AngleAxis(90, c.axis) * c.from, c.to));
        // The opposite turn must undo the first: -90 about +y takes +x back to +z.
        EXPECT_TRUE(NearVector(Quaternion::AngleAxis(-90, c.axis) * c.to, c.from));
    }
    // A zero axis has no direction to normalise, so the result is identity rather than NaN.
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero), Quaternion::identity);
    EXPECT_EQ(Quaternion::identity * Vector3(1, 2, 3), Vector3(1, 2, 3));
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    const Quaternion ax = Quaternion::AngleAxis(30, Vector3::right);
    const Quaternion ay = Quaternion::AngleAxis(40, Vector3::up);
    const Quaternion az = Quaternion::AngleAxis(50, Vector3::forward);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 0), ay * ax));
    // Shows that 30 and 40 degrees are enough to tell the two orders apart, so the check above
    // cannot pass with the wrong one.
    EXPECT_FALSE(SameRotation(Quaternion::Euler(30, 40, 0), ax * ay));
    // The rightmost factor acts first, so this product turns about z, then x, then y.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 50), ay * ax * az));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3(30, 40, 50)), ay * ax * az));
    // Right is untouched by x, then y turns it to back; the other order would give up.
    EXPECT_TRUE(NearVector(Quaternion::Euler(90, 90, 0) * Vector3::right, Vector3::back));
    // +x turns +y toward +z, and so carries +z on to -y.
    EXPECT_TRUE(NearVector(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
}

TEST(QuaternionTest, EulerAnglesRoundTripInto0To360) {
    struct Case {
        Vector3 in, out;
    };
    // The x inputs stay within 90 degrees of zero, so the same triple comes back with negatives
    // and full turns wrapped: -30 becomes 330 and 400 becomes 40.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{45, 200, 300}, {45, 200, 300}},
        {{-30, -60, -90}, {330, 300, 270}},
        {{80, 170, 10}, {80, 170, 10}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 400, 0}, {0, 40, 0}},
        {{-85, 359, 181}, {275, 359, 181}},
        {{0, 0, 179}, {0, 0, 179}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // NearVector does not wrap angles, so 359.99 against an expected 0 would fail. The
        // tolerance is in degrees here, and wider than the default.
        EXPECT_TRUE(NearVector(e, c.out, 0.02f))
            << "from (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in)));
    }
    // An x angle past 90 comes back as the equivalent with x in [-90, 90].
    const Quaternion over = Quaternion::Euler(100, 0, 0);
    // Pitching by 100 equals pitching by 80 with y and z both turned by 180, which keeps x in
    // range.
    EXPECT_TRUE(NearVector(over.eulerAngles(), Vector3(80, 180, 180), 0.02f));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(over.eulerAngles()), over));
}

TEST(QuaternionTest, EulerAnglesAtGimbalLockFoldZIntoY) {
    for (const float x : {90.0f, -90.0f}) {
        // At this pitch y and z turn about the same line, so only their combination is fixed. For
        // x = 90 it is y - z, folding 30 and 20 into y = 10; for x = -90 it is y + z, giving y =
        // 50.
        const Quaternion q = Quaternion::Euler(x, 30, 20);
        const Vector3 e = q.eulerAngles();
        // -90 is reported as 270, since the angles are wrapped into 0 to 360.
        EXPECT_NEAR(e.x, x > 0 ? 90.0f : 270.0f, 0.05f);
        EXPECT_EQ(e.z, 0.0f);
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << x;
    }
}

TEST(QuaternionTest, LookRotationAimsForwardAndKeepsUpClose) {
    struct Case {
        Vector3 forward, up, expectUp;
    };
    // Each non-zero component of (1, 1, 0) once it is scaled to unit length.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Vector3::forward, Vector3::up, Vector3::up},
        {Vector3::right, Vector3::up, Vector3::up},
        {Vector3(1, 0, 1), Vector3::up, Vector3::up},
        {Vector3::forward * 3.0f, Vector3(1, 1, 0), Vector3(h, h, 0)},  // up need not be unit
        {Vector3::forward, Vector3(0, 1, 1), Vector3::up},              // nor perpendicular
        {Vector3::back, Vector3::up, Vector3::up},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // Forward is met exactly, while up is only a hint: the part of it along forward is
        // dropped, so (0, 1, 1) with forward +z ends as (0, 1, 0).
        EXPECT_TRUE(NearVector(q * Vector3::forward, c.forward.normalized()));
        EXPECT_TRUE(NearVector(q * Vector3::up, c.expectUp));
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::forward), Quaternion::identity);
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::AngleAxis(90, Vector3::up)));
    // Up parallel to forward still aims forward; a zero forward gives identity.
    EXPECT_TRUE(
        NearVector(Quaternion::LookRotation(Vector3::up, Vector3::up) * Vector3::forward, Vector3::up));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
}

TEST(QuaternionTest, FromToRotationIncludingOppositeAndZeroVectors) {
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::right),
                             Quaternion::AngleAxis(90, Vector3::up)));
    // The inputs have different lengths, and only their directions matter, so both sides are
    // compared as unit vectors.
    EXPECT_TRUE(NearVector(
        Quaternion::FromToRotation(Vector3(1, 2, 3), Vector3(-2, 0, 5)) * Vector3(1, 2, 3).normalized(),
        Vector3(-2, 0, 5).normalized()));
    // Opposite vectors leave the turning axis open, so only the half turn and its result are
    // checked. Trying different directions catches a fallback axis that happens to be parallel to
    // the input.
    for (const Vector3& v : {Vector3::forward, Vector3::right, Vector3(0, 3, 0)}) {
        const Quaternion half = Quaternion::FromToRotation(v, -v);
        EXPECT_TRUE(NearVector(half * v.normalized(), -v.normalized()));
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, half), 180.0f, 0.01f);
    }
    // Parallel vectors of different length need no turn.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::up, Vector3::up * 2.0f), Quaternion::identity);
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionTest, EqualityUsesTheSignedDotWhileAngleIgnoresTheSign) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    // Negating all four components makes the dot with q -1 while the rotation stays the same.
    const Quaternion minusQ(-q.x, -q.y, -q.z, -q.w);
    EXPECT_EQ(q, q);
    EXPECT_NE(q, minusQ);  // same rotation, but == compares the signed dot
    EXPECT_EQ(Quaternion::Angle(q, minusQ), 0.0f);
    // One degree must be enough to count as different, although the dot is still about 0.99996.
    EXPECT_NE(q, Quaternion::Euler(10, 20, 31));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(90, Vector3::up)), 90.0f,
                0.01f);
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::AngleAxis(-30, Vector3::up), Quaternion::AngleAxis(30, Vector3::up)),
        60.0f, 0.01f);
}

TEST(QuaternionTest, InverseNormalizeAndComposition) {
    const Quaternion q = Quaternion::Euler(15, 70, -40);
    // Exact identity is expected, sign included, because q times its inverse has a positive w.
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity);
    EXPECT_TRUE(NearVector(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    // (a * b) applies b first.
    const Quaternion a = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::right);
    EXPECT_TRUE(NearVector((a * b) * Vector3::up, a * (b * Vector3::up)));
    // b takes up to forward, then a takes forward to right. In the other order a would leave up
    // alone and b would end at forward.
    EXPECT_TRUE(NearVector((a * b) * Vector3::up, Vector3::right));

    Quaternion scaled(0, 0, 0, 4);
    scaled.Normalize();
    EXPECT_EQ(scaled, Quaternion::identity);
    // A zero quaternion cannot be scaled to unit length, so normalising falls back to identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity);
    const Quaternion fromGlm(q.glm());
    // Checking both x and w reveals a mixed-up component order in the conversion to and from glm.
    EXPECT_EQ(fromGlm.x, q.x);
    EXPECT_EQ(fromGlm.w, q.w);
}

TEST(QuaternionTest, BlendsHitTheirEndpointsAndClamp) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    // Both functions share one signature, so the same endpoint and clamping checks run for each.
    // Weights of -1 and 2 act as 0 and 1.
    for (auto blend : {&Quaternion::Slerp, &Quaternion::Lerp}) {
        EXPECT_TRUE(SameRotation(blend(a, b, 0), a));
        EXPECT_TRUE(SameRotation(blend(a, b, 1), b));
        EXPECT_TRUE(SameRotation(blend(a, b, -1), a));
        EXPECT_TRUE(SameRotation(blend(a, b, 2), b));
        // By symmetry the two blends agree at the midpoint, which is why this check can be shared.
        EXPECT_TRUE(SameRotation(blend(Quaternion::identity, Quaternion::AngleAxis(90, Vector3::up), 0.5f),
                                 Quaternion::AngleAxis(45, Vector3::up)));
    }
    // Away from the midpoint they part: Slerp gives 22.5 degrees here, where a normalised Lerp
    // would give about 21.6.
    const Quaternion quarter =
        Quaternion::Slerp(Quaternion::identity, Quaternion::AngleAxis(90, Vector3::up), 0.25f);
    EXPECT_TRUE(SameRotation(quarter, Quaternion::AngleAxis(22.5f, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::LerpUnclamped(a, b, 1), b));
}

TEST(QuaternionTest, BlendsTakeTheShorterWayWhenTheDotIsNegative) {
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion minusB(-b.x, -b.y, -b.z, -b.w);
    // The checks below mean something only if the dot is negative. Blending without a sign flip
    // would then take the 270 degree way round and land at -135 instead of 45.
    ASSERT_LT(Quaternion::Dot(Quaternion::identity, minusB), 0.0f);
    const Quaternion halfway = Quaternion::AngleAxis(45, Vector3::up);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, minusB, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity, minusB, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(Quaternion::LerpUnclamped(Quaternion::identity, minusB, 0.5f), halfway));
}

TEST(QuaternionTest, LerpUnclampedExtrapolatesAndStaysNormalised) {
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
    // (2b - identity), normalised: past b along the same axis, but not a 180 degree turn as slerp would give.
    const Quaternion beyond = Quaternion::LerpUnclamped(Quaternion::identity, b, 2);
    // The half angle comes from the vector part, about 1.414, over w, about 0.414. That is roughly
    // 73.7 degrees, so the whole turn is about 147.4.
    const float expected =
        2.0f * std::atan2(2.0f * std::sqrt(0.5f), 2.0f * std::sqrt(0.5f) - 1.0f) * Engine::Mathf::Rad2Deg;
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, beyond), expected, 0.01f);
    EXPECT_GT(expected, 140.0f);
    EXPECT_TRUE(NearVector(Vector3(beyond.x, beyond.y, beyond.z).normalized(), Vector3::up));
    // Before normalising, the squared length would be about 2.17.
    EXPECT_NEAR(Quaternion::Dot(beyond, beyond), 1.0f, 1e-5f);
    // Below zero the blend is 1.5 identity - 0.5 b, a turn of about -34.3 degrees, where slerp
    // would give -45.
    EXPECT_TRUE(SameRotation(
        Quaternion::LerpUnclamped(Quaternion::identity, b, -0.5f),
        Quaternion::AngleAxis(-2.0f * std::atan2(0.5f * std::sqrt(0.5f), 1.5f - 0.5f * std::sqrt(0.5f)) *
                                  Engine::Mathf::Rad2Deg,
                              Vector3::up)));
}
