// Matrix4x4: a 4x4 float matrix acting on column vectors, stored column-major like glm.
//
// World transforms (TRS, Translate, Rotate, Scale) follow the left-handed world of Quaternion. Perspective
// and Ortho give OpenGL clip-space matrices (depth -1..1) for a right-handed camera space that looks down -z,
// the way GL cameras do. Camera space is thus right-handed while the world is left-handed: a camera's
// world-to-camera matrix negates z so that the world's forward becomes -z. A plain value type: any thread.
#pragma once

#include <glm/mat4x4.hpp>

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

class Matrix4x4 {
public:
    // The zero matrix.
    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : values_{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
                  c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}
    explicit Matrix4x4(const glm::mat4& m);
    glm::mat4 glm() const;

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Element at (row, col), each 0..3; other indexes throw std::out_of_range.
    float& m(int row, int col);
    float m(int row, int col) const;
    float& operator()(int row, int col) { return m(row, col); }
    float operator()(int row, int col) const { return m(row, col); }

    Vector4 GetColumn(int col) const;
    void SetColumn(int col, const Vector4& v);
    Vector4 GetRow(int row) const;
    void SetRow(int row, const Vector4& v);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    // Transforms a point with the perspective divide by w (w = 0 gives infinities).
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Transforms a point by the upper 3x4 part (an affine transform: no divide).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Transforms a direction by the upper-left 3x3 part (no translation).
    Vector3 MultiplyVector(const Vector3& v) const;

    // The inverse; the zero matrix when this one is singular (determinant 0).
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    // GL perspective projection: vertical field of view in degrees, camera looking down -z, depth -1..1.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    // GL orthographic projection of the box left..right, bottom..top, -near..-far along z; depth -1..1.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Column by column with the vector rule (squared differences below 9.99999944e-11).
    bool operator==(const Matrix4x4& o) const;
    bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

private:
    std::array<float, 16> values_{};  // column-major: values_[col * 4 + row]
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                               Vector4(0, 0, 0, 1)};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace Engine
