/*
 * Checks Matrix4x4 against worked values: element layout, composed transforms, inverse and
 * determinant, and the two projections. The TRS tests walk the shared kPoses table and compare the
 * matrix with the same transform done step by step, or with its own inverse. Computed points
 * mostly go through NearVector, which allows a small distance, while matrices are compared with
 * their own equality.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/math/Matrix4x4.h"

using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;

namespace {

// Returns an AssertionResult so that a failing EXPECT_TRUE prints both vectors. The tolerance
// bounds the distance between them, not each component.
testing::AssertionResult NearVector(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    if (Vector3::Distance(a, b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Angles are in degrees. A scale may be negative but must have no zero component: that would make
// the matrix singular and break the inverse test.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, -2, 3}, {10, 20, 30}, {2, 2, 2}},
    {{-5, 0.5f, 12}, {85, -140, 7}, {0.5f, 3, 1.25f}},
    {{0, 0, -2}, {0, 90, 0}, {-1, 1, 1}},  // a mirroring scale
};

}  // namespace

TEST(Matrix4x4Test, StorageIsColumnMajorLikeGlm) {
    Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    // Indices are row, then column, so the translation fills the last column; glm() takes them the
    // other way round.
    EXPECT_EQ(t.m(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    EXPECT_EQ(t.m(3, 0), 0.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_EQ(t.glm()[3][0], 1.0f);  // glm indexes [column][row]
    EXPECT_EQ(Matrix4x4(t.glm()), t);

    // operator() gives write access to the stored element, so row 1, column 2 shows up in glm as
    // [2][1].
    t(1, 2) = 7;
    EXPECT_EQ(t.glm()[2][1], 7.0f);
    t.SetRow(3, Vector4(4, 5, 6, 8));
    EXPECT_EQ(t.GetColumn(0), Vector4(1, 0, 0, 4));
    t.SetColumn(1, Vector4(9, 9, 9, 9));
    // Row 2 was (0, 0, 1, 3); the new column 1 replaced its second element.
    EXPECT_EQ(t.GetRow(2), Vector4(0, 9, 1, 3));
    EXPECT_THROW(t.m(4, 0), std::out_of_range);
    EXPECT_THROW(t(0, -1), std::out_of_range);
    EXPECT_THROW(t.GetColumn(4), std::out_of_range);

    // A default matrix is all zeros, not the identity.
    EXPECT_EQ(Matrix4x4().GetColumn(2), Vector4::zero);
    EXPECT_EQ(Matrix4x4::identity.GetColumn(2), Vector4(0, 0, 1, 0));
    EXPECT_NE(Matrix4x4::identity, Matrix4x4::zero);
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    for (const Pose& p : kPoses) {
        const Quaternion r = Quaternion::Euler(p.euler);
        const Matrix4x4 trs = Matrix4x4::TRS(p.position, r, p.scale);
        const Vector3 v(0.3f, -1.2f, 2.0f);
        EXPECT_TRUE(NearVector(trs.MultiplyPoint3x4(v), p.position + r * Vector3::Scale(p.scale, v)));
        EXPECT_TRUE(NearVector(trs.MultiplyPoint(v), p.position + r * Vector3::Scale(p.scale, v)));
        // MultiplyVector leaves the position out, as a direction has no place to move.
        EXPECT_TRUE(NearVector(trs.MultiplyVector(v), r * Vector3::Scale(p.scale, v)));
        // The product applies from right to left, so the scale acts first and the move last.
        EXPECT_EQ(trs, Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(p.scale));
    }
}

TEST(Matrix4x4Test, TrsTimesItsInverseIsIdentity) {
    for (const Pose& p : kPoses) {
        const Matrix4x4 trs = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        // The rotated poses bring rounding errors, so this relies on an equality that leaves room
        // for them.
        EXPECT_EQ(trs * trs.inverse(), Matrix4x4::identity);
        EXPECT_EQ(trs.inverse() * trs, Matrix4x4::identity);
        // The two determinants are reciprocal: the scale (2, 2, 2) gives 8 and 1/8, the mirroring
        // one -1 and -1.
        EXPECT_NEAR(trs.determinant() * trs.inverse().determinant(), 1.0f, 1e-4f);
    }
}

TEST(Matrix4x4Test, DeterminantTransposeAndSingularInverse) {
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
    EXPECT_NEAR(Matrix4x4::Rotate(Quaternion::Euler(30, 60, 90)).determinant(), 1.0f, 1e-5f);
    const Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    EXPECT_EQ(t.transpose().GetRow(3), t.GetColumn(3));
    EXPECT_EQ(t.transpose().transpose(), t);
    // A singular matrix has no inverse; the zero matrix stands in rather than NaN.
    const Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4Test, MatrixTimesVector4AndMultiplyVectorIgnoreOrUseW) {
    const Matrix4x4 m =
        Matrix4x4::TRS(Vector3(5, 0, 0), Quaternion::AngleAxis(90, Vector3::up), Vector3::one);
    // The rotation gives x = 1. With w = 1 the translation adds 5 to make 6; with w = 0 it drops
    // out.
    EXPECT_EQ(m * Vector4(0, 0, 1, 1), Vector4(6, 0, 0, 1));  // forward turns to right, then moves
    EXPECT_EQ(m * Vector4(0, 0, 1, 0), Vector4(1, 0, 0, 0));
    EXPECT_TRUE(NearVector(m.MultiplyVector(Vector3::forward), Vector3::right));
    // A w other than 1 is divided out by MultiplyPoint only.
    Matrix4x4 w2 = Matrix4x4::identity;
    w2(3, 3) = 2;
    // The result has w = 2, so MultiplyPoint halves the point. MultiplyPoint3x4 skips the division
    // and suits only matrices whose last row is (0, 0, 0, 1).
    EXPECT_EQ(w2.MultiplyPoint(Vector3(2, 4, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(w2.MultiplyPoint3x4(Vector3(2, 4, 6)), Vector3(2, 4, 6));
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumToGlClipSpace) {
    // 90 degrees vertically, square: the frustum's side planes are at 45 degrees.
    const Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
    struct Case {
        Vector3 camera, ndc;
    };
    // At 45 degrees the slope is 1, so x and y are just divided by the distance: -50 / 100 = -0.5.
    // The depth at distance 4 is 101/99 - 200/396, about 0.515.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, -1}},   // near plane centre: depth -1
        {{0, 0, -100}, {0, 0, 1}},  // far plane centre: depth +1
        {{1, 1, -1}, {1, 1, -1}},   // the near plane's upper right corner
        {{-50, 100, -100}, {-0.5f, 1, 1}},
        {{2, 0, -4}, {0.5f, 0, 0.51515151f}},  // (f + n) / (f - n) - 2fn / ((f - n) * 4)
    };
    for (const Case& c : cases)
        EXPECT_TRUE(NearVector(p.MultiplyPoint(c.camera), c.ndc));
    // The aspect ratio widens x only.
    EXPECT_TRUE(NearVector(Matrix4x4::Perspective(90, 2, 1, 100).MultiplyPoint(Vector3(2, 1, -1)),
                           Vector3(1, 1, -1)));
    // Points behind the camera land outside the depth range, and a point at the camera's plane has w = 0.
    EXPECT_GT(p.MultiplyPoint(Vector3(0, 0, 1)).z, 1.0f);
    // Uses the plain product, since MultiplyPoint would divide by this zero.
    EXPECT_EQ((p * Vector4(0, 0, 0, 1)).w, 0.0f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToGlClipSpace) {
    // Near and far are distances along -z, so depth 0 lies at their middle, (0.5 + 10) / 2 = 5.25.
    const Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10);
    EXPECT_TRUE(NearVector(o.MultiplyPoint(Vector3(2, 1, -10)), Vector3(1, 1, 1)));
    EXPECT_TRUE(NearVector(o.MultiplyPoint(Vector3(-2, -1, -0.5f)), Vector3(-1, -1, -1)));
    EXPECT_TRUE(NearVector(o.MultiplyPoint(Vector3(1, 0, -5.25f)), Vector3(0.5f, 0, 0)));
    // With w left at 1 there is no perspective division, so distance does not shrink x and y.
    EXPECT_EQ((o * Vector4(1, 1, -3, 1)).w, 1.0f);
}
