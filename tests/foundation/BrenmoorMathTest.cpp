#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "foundation/BrenmoorMath.h"

using Tavrisk::BrenmoorMath;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

struct IntCase {
    float value;
    std::int32_t expected;
};

const IntCase kIntCases[] = {
    // Midpoints go away from zero.
    {0.5f, 1},
    {-0.5f, -1},
    {1.5f, 2},
    {2.5f, 3},
    {-2.5f, -3},
    {0.0f, 0},
    {-0.0f, 0},
    // Just below a midpoint stays: adding 0.5 and flooring would give 1 here.
    {0.49999997f, 0},
    {-0.49999997f, 0},
    {99.6f, 100},
    {-99.4f, -99},
    // The 32-bit range: its ends, and beyond it.
    {2147483520.0f, 2147483520},  // the largest float below 2^31
    {-2147483648.0f, kIntMin},    // exactly the smallest integer
    {2147483648.0f, kIntMin},     // 2^31 has no 32-bit integer
    {-2147483904.0f, kIntMin},
    {3.0e38f, kIntMin},
    {kInf, kIntMin},
    {-kInf, kIntMin},
    {kNaN, kIntMin},
};

struct DecimalsCase {
    float value;
    std::int32_t decimals;
    float expected;
};

const DecimalsCase kDecimalsCases[] = {
    // The float nearest to 1.005 lies just below it.
    {1.005f, 2, 1.0f},
    {1.25f, 1, 1.3f},
    {-1.25f, 1, -1.3f},
    {2.5f, 0, 3.0f},
    {-2.5f, 0, -3.0f},
    {123.456f, 0, 123.0f},
    {0.125f, 2, 0.13f},
    {3.14159274f, 4, 3.1416f},
    {0.1f, 15, 0.1f},
    // Too large to have decimals: returned as it is.
    {1.0e20f, 3, 1.0e20f},
    {-3.0e38f, 15, -3.0e38f},
    {kInf, 2, kInf},
    {-kInf, 0, -kInf},
};

}  // namespace

TEST(BrenmoorMathTest, RoundsToTheNearestIntegerWithMidpointsAwayFromZero) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BrenmoorMath::Round(c.value), c.expected);
    }
    EXPECT_EQ(BrenmoorMath::Round(static_cast<float>(kIntMax)), kIntMin);  // kIntMax as float is 2^31
}

TEST(BrenmoorMathTest, RoundsToDecimalPlaces) {
    for (const DecimalsCase& c : kDecimalsCases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(BrenmoorMath::Round(c.value, c.decimals), c.expected);
    }
    EXPECT_TRUE(std::isnan(BrenmoorMath::Round(kNaN, 2)));
}

TEST(BrenmoorMathTest, DecimalsOutsideZeroToFifteenAreRefused) {
    for (std::int32_t decimals : {-1, 16, kIntMin, kIntMax}) {
        SCOPED_TRACE(decimals);
        EXPECT_THROW(BrenmoorMath::Round(1.5f, decimals), std::out_of_range);
    }
}
