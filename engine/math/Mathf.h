// Mathf: the scalar helpers of the engine (constants, tolerant comparison, clamping, interpolation,
// rounding).
//
// Angles elsewhere in the engine's public API are in degrees; Deg2Rad/Rad2Deg convert. Every function is pure
// and may be called from any thread.
#pragma once

#include <cmath>
#include <limits>

namespace Engine {

struct Mathf {
    // The smallest positive single-precision value (a denormal).
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // True when a and b differ by less than one millionth of the larger magnitude, with a floor of eight
    // times Epsilon so that values next to zero still compare equal to zero.
    static bool Approximately(float a, float b) {
        const float scale = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
        const float tolerance = 1e-6f * scale > Epsilon * 8.0f ? 1e-6f * scale : Epsilon * 8.0f;
        return std::fabs(b - a) < tolerance;
    }

    static float Clamp(float value, float min, float max) {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int Clamp(int value, int min, int max) {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // a + (b - a) * t with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // The fraction of the way from a to b at which value lies, clamped to [0, 1]; 0 when a equals b.
    static float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // The Hermite 3f^2 - 2f^3 of f, the clamped fraction of t between from and to. When from equals to the
    // fraction is a step at that point (0 below it, 1 at or above it) rather than a division by zero.
    static float SmoothStep(float from, float to, float t) {
        const float f = from != to ? Clamp01((t - from) / (to - from)) : (t < from ? 0.0f : 1.0f);
        return f * f * (3.0f - 2.0f * f);
    }
    // t wrapped into [0, length).
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Min(float a, float b) { return a < b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int i) { return i < 0 ? -i : i; }

    // Nearest integer, midpoints to the even neighbour (2.5 -> 2, 3.5 -> 4). Values beyond the int range
    // saturate and NaN gives 0, because converting those to int directly is undefined.
    static int RoundToInt(float f) {
        float r = std::round(f);
        if (std::fabs(f - std::trunc(f)) == 0.5f)
            r = 2.0f * std::round(f * 0.5f);
        return ToInt(r);
    }
    static int FloorToInt(float f) { return ToInt(std::floor(f)); }
    static int CeilToInt(float f) { return ToInt(std::ceil(f)); }

private:
    static int ToInt(float whole) {
        if (std::isnan(whole))
            return 0;
        // 2^31 is exactly representable; every float below it fits in an int.
        if (whole >= 2147483648.0f)
            return std::numeric_limits<int>::max();
        if (whole < -2147483648.0f)
            return std::numeric_limits<int>::min();
        return static_cast<int>(whole);
    }
};

}  // namespace Engine
