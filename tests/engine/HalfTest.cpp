#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Half.h"

using Engine::Half;

namespace {

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}
float FromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

struct ExactCase {
    const char* label;
    float value;
    std::uint16_t half;
};

// Values whose half is known exactly, including every tie that must go to the even neighbour.
const ExactCase kExactCases[] = {
    {"zero", 0.0f, 0x0000},
    {"negative zero", -0.0f, 0x8000},
    {"one", 1.0f, 0x3C00},
    {"minus two", -2.0f, 0xC000},
    {"largest finite", 65504.0f, 0x7BFF},
    {"just below the tie to infinity", 65519.996f, 0x7BFF},
    {"tie above the largest finite goes to infinity", 65520.0f, 0x7C00},
    {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
    {"negative infinity", -std::numeric_limits<float>::infinity(), 0xFC00},
    {"float max overflows", std::numeric_limits<float>::max(), 0x7C00},
    {"smallest normal", 6.103515625e-05f, 0x0400},
    {"largest subnormal", 6.097555160522461e-05f, 0x03FF},
    {"smallest subnormal", 5.960464477539063e-08f, 0x0001},
    {"negative smallest subnormal", -5.960464477539063e-08f, 0x8001},
    {"half of the smallest subnormal ties to zero", 2.9802322387695312e-08f, 0x0000},
    {"just above half of the smallest subnormal", FromBits(0x33000001), 0x0001},
    {"one and a half subnormal units tie up to two", 8.940696716308594e-08f, 0x0002},
    {"two and a half subnormal units tie down to two", 1.4901161193847656e-07f, 0x0002},
    {"float smallest subnormal", FromBits(0x00000001), 0x0000},
    {"tie between 1 and next goes down to even", 1.0f + 1.0f / 2048.0f, 0x3C00},
    {"tie between 1+ulp and next goes up to even", 1.0f + 3.0f / 2048.0f, 0x3C02},
    {"just above a tie rounds up", FromBits(Bits(1.0f + 1.0f / 2048.0f) + 1), 0x3C01},
    {"rounding carries into the exponent", 2047.9999f, 0x6800},
    {"0.1", 0.1f, 0x2E66},
    {"-65504", -65504.0f, 0xFBFF},
};

class HalfExactTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(HalfExactTest, ScalarAndBestPathGiveTheKnownBits) {
    const ExactCase& c = GetParam();
    EXPECT_EQ(Half::FromFloatScalar(c.value), c.half) << c.label;
    EXPECT_EQ(Half::FromFloat(c.value), c.half) << c.label;
    if (Half::HasF16C()) {
        std::uint16_t out = 0;
        Half::FromFloatsF16C(std::span(&c.value, 1), std::span(&out, 1));
        EXPECT_EQ(out, c.half) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfExactTest, ::testing::ValuesIn(kExactCases));

TEST(HalfTest, KnownHalvesWidenToTheirExactFloats) {
    EXPECT_EQ(Bits(Half::ToFloatScalar(0x8000)), 0x80000000u);
    EXPECT_EQ(Half::ToFloatScalar(0x0001), 5.960464477539063e-08f);
    EXPECT_EQ(Half::ToFloatScalar(0x03FF), 6.097555160522461e-05f);
    EXPECT_EQ(Half::ToFloatScalar(0x7BFF), 65504.0f);
    EXPECT_EQ(Half::ToFloatScalar(0xFC00), -std::numeric_limits<float>::infinity());
}

TEST(HalfTest, NaNStaysNaNWithItsSign) {
    const std::uint16_t negativeNaN = Half::FromFloatScalar(-std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(negativeNaN & 0xFC00u, 0xFC00u);
    EXPECT_NE(negativeNaN & 0x03FFu, 0u);
    // A signalling float NaN whose payload lies only in the dropped bits must not turn into infinity.
    EXPECT_EQ(Half::FromFloatScalar(FromBits(0x7F800001)), 0x7E00);
    EXPECT_TRUE(std::isnan(Half::ToFloatScalar(0x7C01)));
    EXPECT_TRUE(std::isnan(Half::ToFloatScalar(0xFE00)));
    EXPECT_TRUE(std::signbit(Half::ToFloatScalar(0xFE00)));
}

TEST(HalfTest, EveryHalfWidensAndNarrowsBackToItself) {
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        const auto half = static_cast<std::uint16_t>(h);
        const float wide = Half::ToFloatScalar(half);
        const bool isSignallingNaN = (h & 0x7C00u) == 0x7C00u && (h & 0x03FFu) != 0 && (h & 0x0200u) == 0;
        const std::uint16_t expected = isSignallingNaN ? static_cast<std::uint16_t>(h | 0x0200u) : half;
        ASSERT_EQ(Half::FromFloatScalar(wide), expected) << std::hex << h;
    }
}

TEST(HalfTest, ScalarWideningMatchesTheHardwareForEveryHalf) {
    if (!Half::HasF16C()) {
        GTEST_SKIP() << "this CPU has no F16C";
    }
    std::vector<std::uint16_t> halves(0x10000);
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        halves[h] = static_cast<std::uint16_t>(h);
    }
    std::vector<float> hardware(halves.size());
    Half::ToFloatsF16C(halves, hardware);
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        ASSERT_EQ(Bits(Half::ToFloatScalar(halves[h])), Bits(hardware[h])) << std::hex << h;
    }
}

TEST(HalfTest, ScalarNarrowingMatchesTheHardwareAcrossTheFloatRange) {
    if (!Half::HasF16C()) {
        GTEST_SKIP() << "this CPU has no F16C";
    }
    // A prime stride over every float bit pattern, plus every pattern near the half's rounding boundaries
    // (the 13 dropped bits around each tie) in the exponents that matter.
    std::vector<float> floats;
    for (std::uint64_t b = 0; b <= 0xFFFFFFFFull; b += 4099) {
        floats.push_back(FromBits(static_cast<std::uint32_t>(b)));
    }
    for (std::uint32_t exponent = 100; exponent <= 143; ++exponent) {
        for (std::uint32_t low = 0x0FF0; low <= 0x1010; ++low) {
            for (std::uint32_t kept : {0u, 1u, 0x3FFu}) {
                const std::uint32_t bits = (exponent << 23) | (kept << 13) | low;
                floats.push_back(FromBits(bits));
                floats.push_back(FromBits(bits | 0x80000000u));
            }
        }
    }
    std::vector<std::uint16_t> hardware(floats.size());
    Half::FromFloatsF16C(floats, hardware);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        ASSERT_EQ(Half::FromFloatScalar(floats[i]), hardware[i]) << std::hex << Bits(floats[i]);
    }
}

TEST(HalfTest, BulkConversionHandlesTailsAndChecksLengths) {
    // Eleven values: one full group of eight and a tail of three.
    const std::vector<float> values{0.5f,  -1.0f, 2.0f, 3.0f,  65504.0f, 1e9f,
                                    -0.0f, 0.25f, 7.0f, -7.5f, 1e-8f};
    std::vector<std::uint16_t> halves(values.size());
    Half::FromFloats(values, halves);
    std::vector<float> back(values.size());
    Half::ToFloats(halves, back);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(halves[i], Half::FromFloatScalar(values[i])) << i;
        EXPECT_EQ(Bits(back[i]), Bits(Half::ToFloatScalar(halves[i]))) << i;
    }
    std::vector<std::uint16_t> tooShort(3);
    EXPECT_THROW(Half::FromFloats(values, tooShort), std::invalid_argument);
}

}  // namespace
