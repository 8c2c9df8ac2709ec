#include "engine/math/Quaternion.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace Engine {

namespace {

// Wraps degrees into [0, 360); -0 and values that round up to 360 become 0.
float WrapDegrees(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    if (d >= 360.0f || d == 0.0f)
        d = 0.0f;
    return d;
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up) * AngleAxis(xDeg, Vector3::right) * AngleAxis(zDeg, Vector3::forward);
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    // Entries of the rotation matrix M = Ry * Rx * Rz that the angles are read back from.
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float sinX = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ax, ay, az;
    if (std::fabs(sinX) < 0.99999f) {
        ax = std::asin(sinX);
        ay = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        az = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // Looking straight up or down, y and z turn about the same axis: fold z into y.
        ax = sinX > 0.0f ? Mathf::PI / 2.0f : -Mathf::PI / 2.0f;
        ay = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        az = 0.0f;
    }
    return {WrapDegrees(ax * Mathf::Rad2Deg), WrapDegrees(ay * Mathf::Rad2Deg),
            WrapDegrees(az * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    if (n == Vector3::zero)
        return identity;
    // The usual right-hand-rule formula: read in the left-handed world it turns +z toward +x about +y.
    return Quaternion(glm::angleAxis(angleDeg * Mathf::Deg2Rad, n.glm()));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero)
        return identity;
    const Vector3 side = Vector3::Cross(up, f);
    if (side.sqrMagnitude() < 1e-12f)
        return FromToRotation(Vector3::forward, f);
    const Vector3 r = side.normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Columns: where +x, +y and +z go.
    const glm::mat3 basis(r.glm(), u.glm(), f.glm());
    return Quaternion(glm::quat_cast(basis)).normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero || b == Vector3::zero)
        return identity;
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f)
        return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right, a);
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(Vector3::up, a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    return Quaternion(glm::inverse(q.glm()));
}

Quaternion Quaternion::normalized() const {
    const float length = std::sqrt(Dot(*this, *this));
    if (length < 1e-30f)
        return identity;
    return {x / length, y / length, z / length, w / length};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    // glm's slerp takes the shorter arc; near-equal inputs fall back to a linear blend, hence the normalise.
    return Quaternion(glm::slerp(a.glm(), b.glm(), Mathf::Clamp01(t))).normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float s = 1.0f - t;
    const float u = t * sign;
    return Quaternion(a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u)
        .normalized();
}

}  // namespace Engine
