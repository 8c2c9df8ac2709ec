// Quaternion: a rotation of the left-handed world (x right, y up, z forward), angles in degrees.
//
// A positive rotation about +y turns +z toward +x, about +x turns +y toward +z, about +z turns +x toward +y.
// Euler angles are applied about z first, then x, then y: Euler(x, y, z) = Ry * Rx * Rz acting on column
// vectors. q and -q are the same rotation; operator== tests dot(a, b) > 1 - 1e-6 without taking the absolute
// value (so it can be false for q against -q), while Angle uses |dot|. A plain value type: any thread.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Vector3.h"

namespace Engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    glm::quat glm() const { return glm::quat(w, x, y, z); }

    static const Quaternion identity;

    // Rotation by the Euler angles in degrees: about z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The Euler angles in degrees, each in [0, 360), with Euler(eulerAngles()) the same rotation. x is taken
    // in
    // [-90, 90] before wrapping; at x = +-90 the z angle is folded into y and reported as 0.
    Vector3 eulerAngles() const;
    // Rotation by angleDeg about axis (normalised here); identity for a zero axis.
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // Rotation that turns +z to `forward` and +y as close to `up` as possible. Identity for a zero forward;
    // when up is parallel to forward, the shortest rotation from +z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Shortest rotation that turns direction `from` to direction `to`; identity when either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Inverse(const Quaternion& q);

    // Unit length copy; identity when the length is (nearly) zero.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }

    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees of the rotation between a and b, [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Spherical blend along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear blend along the shorter way, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear blend along the shorter way (b's sign is flipped when dot(a, b) < 0), t not clamped.
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

    // Composition: (a * b) rotates by b first, then by a.
    Quaternion operator*(const Quaternion& o) const { return Quaternion(glm() * o.glm()); }
    Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
    // Rotates the vector.
    Vector3 operator*(const Vector3& v) const { return Vector3(glm() * v.glm()); }

    bool operator==(const Quaternion& o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace Engine
