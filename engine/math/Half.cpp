#include "engine/math/Half.h"

#include <cpuid.h>
#include <immintrin.h>

#include <bit>
#include <stdexcept>

namespace Engine {

namespace {

// The hardware path is compiled for F16C alone (a target attribute, not a build flag) and only ever called
// after the run-time check.
__attribute__((target("avx,f16c"))) void FromFloatsHardware(const float* in, std::uint16_t* out,
                                                            std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 values = _mm256_loadu_ps(in + i);
        __m128i halves = _mm256_cvtps_ph(values, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), halves);
    }
    for (; i < count; ++i) {
        __m128 value = _mm_set_ss(in[i]);
        __m128i half = _mm_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        out[i] = static_cast<std::uint16_t>(_mm_extract_epi16(half, 0));
    }
}

__attribute__((target("avx,f16c"))) void ToFloatsHardware(const std::uint16_t* in, float* out,
                                                          std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(halves));
    }
    for (; i < count; ++i) {
        __m128i half = _mm_cvtsi32_si128(in[i]);
        out[i] = _mm_cvtss_f32(_mm_cvtph_ps(half));
    }
}

bool DetectF16C() {
#if defined(__clang__)
    // clang's __builtin_cpu_supports knows no "f16c": ask the processor (CPUID leaf 1: ECX bit 28 AVX, bit 29
    // F16C, bit 27 the OS saves the AVX registers).
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (c & (1u << 27)) && (c & (1u << 28)) && (c & (1u << 29));
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx");
#endif
}

void CheckLengths(std::size_t in, std::size_t out) {
    if (out < in) {
        throw std::invalid_argument("Half conversion: the output is shorter than the input.");
    }
}

}  // namespace

bool Half::HasF16C() {
    static const bool has = DetectF16C();
    return has;
}

std::uint16_t Half::FromFloatScalar(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;

    if (magnitude >= 0x7F800000u) {
        if (magnitude == 0x7F800000u) {
            return sign | Infinity;
        }
        // NaN: quiet it and keep the top payload bits, as the hardware does.
        return static_cast<std::uint16_t>(sign | 0x7E00u | ((magnitude >> 13) & 0x03FFu));
    }
    // From 65520 (half-way between the largest finite half and the next power of two) upwards the nearest
    // even result is infinity.
    if (magnitude >= 0x477FF000u) {
        return sign | Infinity;
    }

    const std::uint32_t exponent = magnitude >> 23;
    std::uint32_t mantissa = magnitude & 0x007FFFFFu;
    std::uint32_t shift;
    std::uint32_t result;
    if (exponent >= 113) {
        // Normal half: rebias the exponent, drop 13 mantissa bits.
        shift = 13;
        result = ((exponent - 112) << 10) | (mantissa >> shift);
    } else {
        // Subnormal half (or zero): the value in units of 2^-24 is the full mantissa shifted right.
        if (exponent < 101) {
            return sign;  // below a quarter of the smallest subnormal: rounds to zero whatever the mantissa
        }
        mantissa |= 0x00800000u;
        shift = 126 - exponent;  // 14 .. 25
        result = mantissa >> shift;
    }
    const std::uint32_t remainder = mantissa & ((1u << shift) - 1u);
    const std::uint32_t halfway = 1u << (shift - 1);
    if (remainder > halfway || (remainder == halfway && (result & 1u))) {
        ++result;  // a carry into the exponent is the correct next value
    }
    return static_cast<std::uint16_t>(sign | result);
}

float Half::ToFloatScalar(std::uint16_t bits) {
    const std::uint32_t sign = static_cast<std::uint32_t>(bits & 0x8000u) << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1Fu;
    std::uint32_t mantissa = bits & 0x03FFu;

    std::uint32_t result;
    if (exponent == 0x1F) {
        // Infinity, or NaN made quiet with its payload kept.
        result = sign | 0x7F800000u | (mantissa << 13) | (mantissa ? 0x00400000u : 0u);
    } else if (exponent != 0) {
        result = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        result = sign;
    } else {
        // Subnormal half: normalise, every one is a normal float.
        std::uint32_t e = 113;
        while ((mantissa & 0x0400u) == 0) {
            mantissa <<= 1;
            --e;
        }
        result = sign | (e << 23) | ((mantissa & 0x03FFu) << 13);
    }
    return std::bit_cast<float>(result);
}

void Half::FromFloatsF16C(std::span<const float> in, std::span<std::uint16_t> out) {
    CheckLengths(in.size(), out.size());
    FromFloatsHardware(in.data(), out.data(), in.size());
}

void Half::ToFloatsF16C(std::span<const std::uint16_t> in, std::span<float> out) {
    CheckLengths(in.size(), out.size());
    ToFloatsHardware(in.data(), out.data(), in.size());
}

std::uint16_t Half::FromFloat(float value) {
    if (HasF16C()) {
        std::uint16_t out;
        FromFloatsHardware(&value, &out, 1);
        return out;
    }
    return FromFloatScalar(value);
}

float Half::ToFloat(std::uint16_t bits) {
    if (HasF16C()) {
        float out;
        ToFloatsHardware(&bits, &out, 1);
        return out;
    }
    return ToFloatScalar(bits);
}

void Half::FromFloats(std::span<const float> in, std::span<std::uint16_t> out) {
    CheckLengths(in.size(), out.size());
    if (HasF16C()) {
        FromFloatsHardware(in.data(), out.data(), in.size());
        return;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = FromFloatScalar(in[i]);
    }
}

void Half::ToFloats(std::span<const std::uint16_t> in, std::span<float> out) {
    CheckLengths(in.size(), out.size());
    if (HasF16C()) {
        ToFloatsHardware(in.data(), out.data(), in.size());
        return;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = ToFloatScalar(in[i]);
    }
}

}  // namespace Engine
