/*
 * Checks the two steps behind an expiry text: the difference of two dates in whole seconds, held
 * to 32 bits, and the wording of a number of seconds as minutes, hours or days. Tables try each
 * step at its edges, and the last test chains them with the wall clock pinned. A date already past
 * gives a negative difference, for which the wording step returns no text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "foundation/DateHelper.h"

using Tavrisk::Tools::DateHelper;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

struct TextCase {
    std::int32_t seconds;
    std::optional<std::string> text;
};

// The largest unit that fits is used and its count is cut, not rounded: 7199 s is still 1 hour.
// The minutes differ at their edges: 1 s already reads as 1 minute, and exactly 120 s still does,
// while exactly 7200 s is 2 hours.
const TextCase kTextCases[] = {
    {kIntMin, std::nullopt}, {-1, std::nullopt}, {0, std::nullopt},       {1, "1 minute"},
    {120, "1 minute"},       {121, "2 minutes"}, {3599, "59 minutes"},    {3600, "1 hour"},
    {7199, "1 hour"},        {7200, "2 hours"},  {86399, "23 hours"},     {86400, "1 day"},
    {172799, "1 day"},       {172800, "2 days"}, {kIntMax, "24855 days"},
};

}  // namespace

TEST(DateHelperTest, ConvertSecondsGivesRelativeTimeTexts) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DateHelper::ConvertSeconds(c.seconds), c.text);
    }
}

TEST(DateHelperTest, DifferenceIsInWholeSecondsTruncatedTowardZero) {
    const sys_seconds base = sys_days{2024y / March / 1} + 12h;
    struct Case {
        system_clock::duration startOffset;
        system_clock::duration endOffset;
        std::int32_t expected;
    };
    // The fraction is cut from the exact difference, not from each date. From 500 ms to 2250 ms is
    // 1.75 s, giving 1; cutting both dates first would give 2 - 0 = 2.
    const Case cases[] = {
        {0s, 90s, 90},       {90s, 0s, -90},     {0s, 1999ms, 1},
        {1999ms, 0s, -1},    {500ms, 2250ms, 1},  // 1.75 s
        {2250ms, 500ms, -1},                      // -1.75 s
        {250ms, 2250ms, 2},                       // fractions equal
        {999ms, 1001ms, 0},  {1001ms, 999ms, 0}, {0s, 1ns, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << duration_cast<nanoseconds>(c.endOffset - c.startOffset).count());
        EXPECT_EQ(DateHelper::GetDateDifference(base + c.startOffset, base + c.endOffset), c.expected);
    }
    // Points of different durations of one clock.
    EXPECT_EQ(DateHelper::GetDateDifference(base, time_point_cast<milliseconds>(base + 2500ms)), 2);
    // From midnight back to noon of the day before is 12 x 3600 s, negative because the end comes
    // first.
    EXPECT_EQ(DateHelper::GetDateDifference(sys_days{2024y / March / 2}, base), -43200);
}

TEST(DateHelperTest, DifferenceHoldsToTheThirtyTwoBitRange) {
    const sys_seconds base = sys_days{2024y / March / 1};
    EXPECT_EQ(DateHelper::GetDateDifference(base, base + seconds(kIntMax)), kIntMax);
    EXPECT_EQ(DateHelper::GetDateDifference(base, base + seconds(kIntMax) + 1s), kIntMax);
    EXPECT_EQ(DateHelper::GetDateDifference(base + seconds(kIntMax), base - 1s), kIntMin);
    // The sum is made in 64 bits because kIntMax + 1 overflows 32. The difference is exactly
    // kIntMin, the lowest value that still fits.
    EXPECT_EQ(DateHelper::GetDateDifference(base, base - seconds(std::int64_t{kIntMax} + 1)), kIntMin);
    // The far ends of the calendar, beyond what nanosecond time points can hold.
    const sys_days yearOne = sys_days{year{1} / January / 1};
    const sys_days year9999 = sys_days{year{9999} / December / 31};
    EXPECT_EQ(DateHelper::GetDateDifference(year9999, yearOne), kIntMin);
    EXPECT_EQ(DateHelper::GetDateDifference(yearOne, year9999), kIntMax);
}

// The pin is static state, so it is released after each test to keep it from reaching other tests
// in the process.
class DateHelperNowTest : public testing::Test {
protected:
    void SetUp() override { Engine::WallClock::Pin(sys_days{2024y / March / 1} + 9h); }
    void TearDown() override { Engine::WallClock::Unpin(); }
};

// A scan row's expiry text: the seconds from now to the expiry date.
TEST_F(DateHelperNowTest, ExpiryTextsFromNow) {
    const auto now = Engine::WallClock::Now();
    const sys_seconds noExpiry = sys_days{year{1} / January / 1};  // a scan without an expiry
    struct Case {
        sys_seconds expiry;
        std::optional<std::string> text;
    };
    // With the clock pinned the differences are exact: 5 h 30 min is 19800 s, cut to 5 hours, and
    // 3 days 2 h is 266400 s, cut to 3 days.
    const Case cases[] = {
        {noExpiry, std::nullopt},
        {time_point_cast<seconds>(now) - 1h, std::nullopt},  // expired
        {time_point_cast<seconds>(now) + 90s, "1 minute"},
        {time_point_cast<seconds>(now) + 5h + 30min, "5 hours"},
        {time_point_cast<seconds>(now) + days(3) + 2h, "3 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.time_since_epoch().count());
        EXPECT_EQ(DateHelper::ConvertSeconds(DateHelper::GetDateDifference(now, c.expiry)), c.text);
    }
    // Year one lies about 6.4e10 s back, far beyond 32 bits, so the result stops at the minimum.
    // It stays negative, which is what leaves such a scan without a text.
    EXPECT_EQ(DateHelper::GetDateDifference(now, noExpiry), kIntMin);
}
