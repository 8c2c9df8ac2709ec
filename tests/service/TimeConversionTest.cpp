/*
 * Checks the conversion of epoch seconds and milliseconds, given as doubles, into DateTime values.
 * A table pairs inputs with exact dates, and a flag in each row picks the seconds or the
 * milliseconds method. Two further tests keep bad input apart from absent input: a number without
 * a date gives std::out_of_range, no number at all gives ArgumentNullException.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

#include "service/core/ArgumentNullException.h"
#include "service/core/TimeConversion.h"

namespace {

using Tavrisk::DateTime;
using Tavrisk::DateTimeKind;
using Tavrisk::Api::TimeConversion;

struct TimeCase {
    double value;
    bool milliseconds;
    DateTime expected;
};

// Cutting toward zero differs from rounding down only below zero: -1.9 becomes -1, so the result
// is 23:59:59 and not 23:59:58. In milliseconds 1999.9 becomes 1999, which is one second plus 999
// ms, or 9'990'000 ticks.
TEST(TimeConversionTest, CutsTowardZeroAndGivesTheUtcTimeWithoutAZoneMark) {
    const TimeCase cases[] = {
        {0, false, DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Unspecified)},
        {1.9, false, DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Unspecified)},
        {-1.9, false, DateTime(1969, 12, 31, 23, 59, 59, DateTimeKind::Unspecified)},
        {1700000000, false, DateTime(2023, 11, 14, 22, 13, 20, DateTimeKind::Unspecified)},
        {1999.9, true, DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Unspecified).AddTicks(9'990'000)},
        {1700000000123.0, true,
         DateTime(2023, 11, 14, 22, 13, 20, DateTimeKind::Unspecified).AddTicks(1'230'000)},
        // The last second of year 9999 and the first of year 1.
        {253402300799.0, false, DateTime(9999, 12, 31, 23, 59, 59, DateTimeKind::Unspecified)},
        {-62135596800.0, false, DateTime(1, 1, 1, 0, 0, 0, DateTimeKind::Unspecified)},
    };
    for (const TimeCase& c : cases) {
        const DateTime got = c.milliseconds ? TimeConversion::EpochMilisecondToDateTime(c.value)
                                            : TimeConversion::EpochSecondToDateTime(c.value);
        EXPECT_EQ(got, c.expected) << c.value << (c.milliseconds ? " ms" : " s");
        EXPECT_EQ(got.Kind(), DateTimeKind::Unspecified) << "no time-zone mark";
    }
    EXPECT_EQ(TimeConversion::EpochSecondToDateTime(0).ToIso8601(), "1970-01-01T00:00:00");
}

TEST(TimeConversionTest, ValuesWithoutADateAreRangeErrors) {
    // The first two values lie one second past either end of the accepted range. NaN compares
    // false with everything, so a plain "too small or too large" test would let it through.
    const double outside[] = {
        253402300800.0,  // year 10000
        -62135596801.0,  // before year 1
        1e300,           // far beyond the 64-bit range
        -1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double value : outside) {
        EXPECT_THROW(TimeConversion::EpochSecondToDateTime(value), std::out_of_range) << value;
    }
    // The first millisecond of year 10000, 1000 times the seconds limit above.
    EXPECT_THROW(TimeConversion::EpochMilisecondToDateTime(253402300800000.0), std::out_of_range);
    EXPECT_THROW(TimeConversion::EpochMilisecondToDateTime(std::numeric_limits<double>::quiet_NaN()),
                 std::out_of_range);
}

TEST(TimeConversionTest, AnAbsentTimeNamesTheArgument) {
    // Caught by hand because EXPECT_THROW checks only the type, and the parameter's name matters
    // here too.
    try {
        TimeConversion::EpochSecondToDateTime(std::nullopt);
        FAIL() << "no error";
    } catch (const Tavrisk::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "time");
    }
    EXPECT_THROW(TimeConversion::EpochMilisecondToDateTime(std::nullopt), Tavrisk::ArgumentNullException);
}

}  // namespace
