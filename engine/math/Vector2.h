// Vector2: a 2D vector of floats (screen positions, sizes, texture coordinates).
//
// A plain value type: copy it freely and use it from any thread. Equality is tolerant: two vectors are equal
// when the sum of their squared component differences is below 9.99999944e-11.
#pragma once

#include <glm/vec2.hpp>

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"

namespace Engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    explicit constexpr Vector2(const glm::vec2& v) : x(v.x), y(v.y) {}
    glm::vec2 glm() const { return {x, y}; }

    static const Vector2 zero;
    static const Vector2 one;

    // Component by index (0 = x, 1 = y); any other index throws std::out_of_range.
    float& operator[](int i) {
        switch (i) {
            case 0:
                return x;
            case 1:
                return y;
        }
        throw std::out_of_range("Vector2 index out of range");
    }
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; the zero vector when the magnitude is 1e-5 or less.
    Vector2 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = normalized(); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(const Vector2& a, const Vector2& b) {
        return Vector2(a.x - b.x, a.y - b.y).magnitude();
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Unsigned angle between the two directions in degrees, [0, 180]; 0 when either is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }

    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    friend Vector2 operator*(float s, const Vector2& v) { return v * s; }

    bool operator==(const Vector2& o) const { return (*this - o).sqrMagnitude() < 9.99999944e-11f; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};

}  // namespace Engine
