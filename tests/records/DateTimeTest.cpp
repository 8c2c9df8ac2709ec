/*
 * Holds date-time texts against the clock time, kind, offset and written form they must give. Rows
 * of a table go through parsing, are written again, and the written text is parsed once more, so
 * reading and writing check each other. Results that depend on local time need a PinnedTimeZone
 * alive in the test before the first parse or conversion. The current time is pinned in one test
 * alone, around the two calls that read it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "service/records/DateTime.h"
#include "service/records/DateTimeOffset.h"
#include "tests/records/PinnedTimeZone.h"

using Tavrisk::DateTime;
using Tavrisk::DateTimeKind;
using Tavrisk::DateTimeOffset;

namespace {

struct DateTimeCase {
    const char* text;
    DateTimeKind kind;
    const char* clock;    // the clock time read, with no zone
    const char* written;  // ToIso8601 of what was read
};

// Central European time pinned: +02:00 in May, +01:00 in January.
const DateTimeCase kDateTimeCases[] = {
    {"2023-05-04T10:11:12Z", DateTimeKind::Utc, "2023-05-04T10:11:12", "2023-05-04T10:11:12Z"},
    {"2023-05-04T10:11:12", DateTimeKind::Unspecified, "2023-05-04T10:11:12", "2023-05-04T10:11:12"},
    // An offset is turned into the device's local time: 10:11:12+05:00 is 05:11:12Z, 07:11:12 in summer.
    {"2023-05-04T10:11:12+05:00", DateTimeKind::Local, "2023-05-04T07:11:12", "2023-05-04T07:11:12+02:00"},
    {"2023-01-04T10:11:12.5-03:30", DateTimeKind::Local, "2023-01-04T14:41:12.5",
     "2023-01-04T14:41:12.5+01:00"},
    {"2023-05-04T10:11:12.1234567Z", DateTimeKind::Utc, "2023-05-04T10:11:12.1234567",
     "2023-05-04T10:11:12.1234567Z"},
    // Digits below the tick are dropped; trailing zeros are not written.
    {"2023-05-04T10:11:12.123456789Z", DateTimeKind::Utc, "2023-05-04T10:11:12.1234567",
     "2023-05-04T10:11:12.1234567Z"},
    {"2023-05-04T10:11:12.1000000", DateTimeKind::Unspecified, "2023-05-04T10:11:12.1",
     "2023-05-04T10:11:12.1"},
    {"2024-02-29T23:59", DateTimeKind::Unspecified, "2024-02-29T23:59:00", "2024-02-29T23:59:00"},
    {"2023-05-04", DateTimeKind::Unspecified, "2023-05-04T00:00:00", "2023-05-04T00:00:00"},
    {"2023-05-04T10:11:12+0100", DateTimeKind::Local, "2023-05-04T11:11:12", "2023-05-04T11:11:12+02:00"},
};

}  // namespace

TEST(DateTimeTest, ReadsTheThreeKindsAndWritesThemBack) {
    // Has to outlive the loop: rows of kind Local use the zone when they are read and again when
    // their offset is written.
    PinnedTimeZone zone;
    for (const DateTimeCase& c : kDateTimeCases) {
        SCOPED_TRACE(c.text);
        const DateTime read = DateTime::ParseIso8601(c.text);
        EXPECT_EQ(read.Kind(), c.kind);
        // Going through the ticks drops the kind, so the clock time is compared without a Z or an
        // offset behind it.
        EXPECT_EQ(DateTime::FromTicks(read.Ticks()).ToIso8601(), c.clock);
        EXPECT_EQ(read.ToIso8601(), c.written);
        // What was written reads back as the same value and kind.
        EXPECT_EQ(DateTime::ParseIso8601(read.ToIso8601()), read);
    }
}

TEST(DateTimeTest, RefusesMalformedTextsAndInstantsOutOfRange) {
    // Each row breaks a rule of its own, such as a leap day in 2023, a one-digit month, hour 24, a
    // point with no digits after it, an offset past 14 hours, or a zone behind a bare date. Both
    // types must refuse them all in the same way.
    const char* const malformed[] = {
        "",
        "2023-02-29T00:00:00",
        "2023-5-04T00:00:00",
        "2023-05-04 10:11:12",
        "2023-05-04T24:00:00",
        "2023-05-04T10:60:00",
        "2023-05-04T10:11:12.",
        "2023-05-04T10:11:12+15:00",
        "2023-05-04T10:11:12+01:60",
        "2023-05-04T10:11:12Z ",
        "0000-12-31T00:00:00",
        "2023-05-04Z",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_THROW(DateTime::ParseIso8601(text), std::invalid_argument);
        EXPECT_THROW(DateTimeOffset::ParseIso8601(text), std::invalid_argument);
    }
    // The instant named lies before year 1 or after 9999 in UTC.
    EXPECT_THROW(DateTime::ParseIso8601("0001-01-01T00:30:00+01:00"), std::out_of_range);
    EXPECT_THROW(DateTimeOffset::ParseIso8601("0001-01-01T00:30:00+01:00"), std::out_of_range);
    // An hour west of UTC, 23:30 becomes 00:30 on the first day of year 10000.
    EXPECT_THROW(DateTimeOffset::ParseIso8601("9999-12-31T23:30:00-01:00"), std::out_of_range);
    // The same impossible date is an invalid_argument when it comes as text, but out_of_range when
    // it comes as numbers.
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

TEST(DateTimeTest, DefaultsAreTheLeastValue) {
    EXPECT_EQ(DateTime().ToIso8601(), "0001-01-01T00:00:00");
    EXPECT_EQ(DateTime().Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(DateTimeOffset().ToIso8601(), "0001-01-01T00:00:00+00:00");
    // A second has 10,000,000 ticks, so 9,999,999 more reach the last tick of the last second.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).AddTicks(9'999'999).Ticks(), DateTime::MaxTicks);
    EXPECT_THROW(DateTime().AddTicks(-1), std::out_of_range);
}

TEST(DateTimeTest, CivilFieldsAndConversionsFollowThePinnedZone) {
    PinnedTimeZone zone;
    // Summer time ends at 01:00Z on 2023-10-29; local times on either side are unambiguous.
    const DateTime utc(2023, 10, 28, 23, 30, 0, DateTimeKind::Utc);
    // 23:30Z plus two hours is 01:30 on the next day, so the day changes along with the hour.
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.Hour(), 1);
    EXPECT_EQ(local.ToIso8601(), "2023-10-29T01:30:00+02:00");
    // Three hours later it is 02:30Z, past the change at 01:00Z, so one hour is added instead of
    // two: 03:30.
    EXPECT_EQ(utc.AddSeconds(3 * 3600).ToLocalTime().ToIso8601(), "2023-10-29T03:30:00+01:00");
    EXPECT_EQ(DateTime(2023, 1, 4, 12, 0, 0, DateTimeKind::Local).ToUniversalTime(),
              DateTime(2023, 1, 4, 11, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(local.Year(), 2023);
    EXPECT_EQ(local.Month(), 10);
    EXPECT_EQ(local.Day(), 29);
    EXPECT_EQ(local.Minute(), 30);
    EXPECT_EQ(local.Second(), 0);
}

TEST(DateTimeTest, NowComesFromTheWallClock) {
    PinnedTimeZone zone;
    // 2023-05-04T10:11:12.5Z
    Engine::WallClock::Pin(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'683'195'072'500)));
    // Both values are taken while the clock is pinned; the checks after Unpin use the stored
    // values.
    const DateTime utcNow = DateTime::UtcNow();
    const DateTime now = DateTime::Now();
    Engine::WallClock::Unpin();
    EXPECT_EQ(utcNow.ToIso8601(), "2023-05-04T10:11:12.5Z");
    EXPECT_EQ(now.ToIso8601(), "2023-05-04T12:11:12.5+02:00");
}

TEST(DateTimeOffsetTest, KeepsTheOffsetItReads) {
    // Needed for the rows without a zone, which take 120 minutes in May and 60 in January.
    PinnedTimeZone zone;
    struct Case {
        const char* text;
        const char* written;
        // Signed minutes east of UTC: -09:30 is -(9 * 60 + 30) = -570.
        int offset;
    };
    const Case cases[] = {
        {"2023-05-04T10:11:12+02:00", "2023-05-04T10:11:12+02:00", 120},
        {"2023-05-04T10:11:12.25-09:30", "2023-05-04T10:11:12.25-09:30", -570},
        {"2023-05-04T10:11:12Z", "2023-05-04T10:11:12+00:00", 0},
        // Without a zone the text is a local time and takes the device's offset at that time.
        {"2023-05-04T10:11:12", "2023-05-04T10:11:12+02:00", 120},
        {"2023-01-04T10:11:12", "2023-01-04T10:11:12+01:00", 60},
        {"2023-05-04T10:11:12+14:00", "2023-05-04T10:11:12+14:00", 840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTimeOffset read = DateTimeOffset::ParseIso8601(c.text);
        EXPECT_EQ(read.OffsetMinutes(), c.offset);
        EXPECT_EQ(read.ToIso8601(), c.written);
        EXPECT_EQ(DateTimeOffset::ParseIso8601(read.ToIso8601()), read);
    }
    const DateTimeOffset summer = DateTimeOffset::ParseIso8601("2023-05-04T10:11:12+02:00");
    // The offset is taken off for UTC, 10:11:12 less 120 minutes being 08:11:12, while the clock
    // time stays as read and carries no kind.
    EXPECT_EQ(summer.UtcDateTime(), DateTime(2023, 5, 4, 8, 11, 12, DateTimeKind::Utc));
    EXPECT_EQ(summer.ClockDateTime(), DateTime(2023, 5, 4, 10, 11, 12));
    // 841 minutes is one more than the +14:00 accepted above.
    EXPECT_THROW(DateTimeOffset(2023, 5, 4, 10, 11, 12, 14 * 60 + 1), std::out_of_range);
}
