// Half: conversion between 32-bit floats and IEEE 754 binary16 ("half") bit patterns.
//
// Float to half rounds to nearest, ties to even; values beyond the largest finite half become infinities,
// NaNs stay NaNs (quiet, sign and top payload bits kept). On CPUs with F16C the hardware converts (chosen
// once, at run time, so the build needs no extra flags); elsewhere an exact scalar path gives the same
// bits. Both paths are public so that tests can hold one against the other. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Engine {

class Half {
public:
    // Largest finite half (65504) as bits, and positive infinity.
    static constexpr std::uint16_t MaxFinite = 0x7BFF;
    static constexpr std::uint16_t Infinity = 0x7C00;

    // ---- The best path of this CPU ----
    static std::uint16_t FromFloat(float value);
    static float ToFloat(std::uint16_t bits);
    // Element-wise; `out` must be at least as long as `in`.
    static void FromFloats(std::span<const float> in, std::span<std::uint16_t> out);
    static void ToFloats(std::span<const std::uint16_t> in, std::span<float> out);

    // ---- The two implementations, for tests ----
    // True when the CPU converts in hardware (F16C).
    static bool HasF16C();
    static std::uint16_t FromFloatScalar(float value);
    static float ToFloatScalar(std::uint16_t bits);
    // Only when HasF16C() is true.
    static void FromFloatsF16C(std::span<const float> in, std::span<std::uint16_t> out);
    static void ToFloatsF16C(std::span<const std::uint16_t> in, std::span<float> out);
};

}  // namespace Engine
