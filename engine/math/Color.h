// Color and Color32: an RGBA colour of floats (nominally 0..1) and its 8-bit-per-channel form.
//
// Equality of Color is tolerant like the vectors': equal when the sum of squared channel differences is below
// 9.99999944e-11. Converting to Color32 clamps each channel to [0, 1] and rounds channel * 255 to the nearest
// byte. Plain value types: any thread.
#pragma once

#include <glm/vec4.hpp>

#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace Engine {

// Channels are stored as given: neither the constructors nor the arithmetic clamp them, so sums
// and products may leave 0..1 until Lerp's caller or the conversion to Color32 deals with it.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // (0, 0, 0, 0), like clear.
    constexpr Color() = default;
    // Three channels give an opaque colour, whereas the default constructor leaves alpha at 0.
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit constexpr Color(const glm::vec4& v) : r(v.r), g(v.g), b(v.b), a(v.a) {}
    glm::vec4 glm() const { return {r, g, b, a}; }
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    // Only declared here, because Color is still incomplete inside its own body; the inline
    // constexpr definitions follow the struct, so that each including source file shares one
    // object.
    static const Color black;
    static const Color white;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color clear;  // (0, 0, 0, 0)
    static const Color gray;   // (0.5, 0.5, 0.5, 1)
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;

    static Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }
    // A t outside [0, 1] extrapolates: from black to white, t = 1.5 gives 1.5 in r, g and b, while
    // alpha stays 1 because both ends have it.
    static Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel by channel (tinting).
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled along with the rest, so white * 0.5f is half transparent as well as darker.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    friend Color operator*(float s, const Color& c) { return c * s; }

    // The differences of all four channels share one budget. A gap of 0.000009 in one channel
    // (8.1e-11 squared) still counts as equal, but the same gap in two channels (1.62e-10) does
    // not. Equality is therefore not transitive, and a colour with a NaN channel is unequal even
    // to itself.
    bool operator==(const Color& o) const {
        const float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
        return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel: round(clamp01(c) * 255); NaN gives 0.
    explicit Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    // Each channel: byte / 255.
    operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    // Exact, byte by byte, unlike the tolerant comparison of Color.
    bool operator==(const Color32&) const = default;

private:
    // Clamping first keeps the rounded value in 0..255, so the cast to a byte cannot wrap.
    // Midpoints go to the even neighbour: 0.5 gives 127.5 and then 128. NaN passes through the
    // clamp, as both its comparisons fail, and becomes 0 in RoundToInt.
    static std::uint8_t ToByte(float c) {
        return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(c) * 255.0f));
    }
};

}  // namespace Engine
