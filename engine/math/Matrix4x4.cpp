/*
 * Implements the matrix on top of glm: the elements live in a plain array, and products, inverses
 * and projections copy them into a glm::mat4 and wrap the result again. Both sides are
 * column-major, so these copies need no transposing. Access by row and column goes through m(),
 * which checks the indexes.
 */
#include "engine/math/Matrix4x4.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <stdexcept>

namespace Engine {

namespace {

void CheckIndex(int i, const char* what) {
    if (i < 0 || i > 3)
        throw std::out_of_range(std::string("Matrix4x4 ") + what + " index out of range");
}

}  // namespace

Matrix4x4::Matrix4x4(const glm::mat4& m) {
    const float* p = glm::value_ptr(m);
    for (int i = 0; i < 16; ++i)
        values_[i] = p[i];
}

glm::mat4 Matrix4x4::glm() const {
    return glm::make_mat4(values_.data());
}

float& Matrix4x4::m(int row, int col) {
    CheckIndex(row, "row");
    CheckIndex(col, "column");
    // Columns lie one after another: the x translation, m(0, 3), is values_[12].
    return values_[col * 4 + row];
}

float Matrix4x4::m(int row, int col) const {
    // The cast selects the checked non-const overload; without it this function would call itself
    // forever. Nothing is written, and the element is returned by value.
    return const_cast<Matrix4x4&>(*this).m(row, col);
}

Vector4 Matrix4x4::GetColumn(int col) const {
    return {m(0, col), m(1, col), m(2, col), m(3, col)};
}

// A bad column throws on the first pass, before any element has changed.
void Matrix4x4::SetColumn(int col, const Vector4& v) {
    for (int row = 0; row < 4; ++row)
        m(row, col) = v[row];
}

Vector4 Matrix4x4::GetRow(int row) const {
    return {m(row, 0), m(row, 1), m(row, 2), m(row, 3)};
}

void Matrix4x4::SetRow(int row, const Vector4& v) {
    for (int col = 0; col < 4; ++col)
        m(row, col) = v[col];
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    return Matrix4x4(glm() * o.glm());
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    return Vector4(glm() * v.glm());
}

// For an affine matrix w stays 1 and the divide changes nothing; it matters for projections.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector4 h = *this * Vector4(p, 1.0f);
    return Vector3(h.x / h.w, h.y / h.w, h.z / h.w);
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return static_cast<Vector3>(*this * Vector4(p, 1.0f));
}

// With w = 0 the fourth column drops out: Translate by (5, 0, 0) leaves the vector (1, 0, 0) alone
// but moves that point to (6, 0, 0).
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return static_cast<Vector3>(*this * Vector4(v, 0.0f));
}

// The test is for exactly 0, which underflow can also produce: a uniform scale of 1e-16 has
// determinant 1e-48, too small for a float, and gives the zero matrix.
Matrix4x4 Matrix4x4::inverse() const {
    const glm::mat4 g = glm();
    // glm would divide by zero and fill the result with infinities and NaN.
    if (glm::determinant(g) == 0.0f)
        return zero;
    return Matrix4x4(glm::inverse(g));
}

Matrix4x4 Matrix4x4::transpose() const {
    return Matrix4x4(glm::transpose(glm()));
}

float Matrix4x4::determinant() const {
    return glm::determinant(glm());
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // The rightmost factor acts first. With scale 2, no rotation and position (5, 0, 0), the point
    // (1, 0, 0) lands at x = 7; moving before scaling would give 12.
    return Translate(position) * Rotate(rotation) * Scale(scale);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    return Matrix4x4(glm::translate(glm::mat4(1.0f), v.glm()));
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    return Matrix4x4(glm::mat4_cast(q.glm()));
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    return Matrix4x4(glm::scale(glm::mat4(1.0f), v.glm()));
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // glm expects radians. The RH_NO variants fix handedness and depth range whatever glm's
    // configuration macros say.
    return Matrix4x4(glm::perspectiveRH_NO(fovYDeg * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    return Matrix4x4(glm::orthoRH_NO(left, right, bottom, top, zNear, zFar));
}

// The tolerance applies to each column separately, so small differences in different columns do
// not add up.
bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int col = 0; col < 4; ++col) {
        if (GetColumn(col) != o.GetColumn(col))
            return false;
    }
    return true;
}

}  // namespace Engine
