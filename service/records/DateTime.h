// DateTime: a calendar date and time of day without an offset, as the service records carry it.
//
// The value is a count of 100-nanosecond ticks since 0001-01-01T00:00:00 (the least value, which a record's
// constructor leaves) up to 9999-12-31T23:59:59.9999999, with a kind that says whether it is UTC, the
// device's local time, or of no time zone. The device's zone is the C library's (TZ); tests pin it with
// setenv + tzset. Immutable value; any thread may use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tavrisk {

enum class DateTimeKind { Unspecified, Utc, Local };

class DateTime {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01T00:00:00 in ticks.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01T00:00:00, no time zone.
    constexpr DateTime() = default;
    // Throws std::out_of_range for a field out of its range.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws std::out_of_range outside [0, MaxTicks].
    static DateTime FromTicks(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);

    // The present time from Engine::WallClock, as local time and as UTC.
    static DateTime Now();
    static DateTime UtcNow();

    std::int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // Ticks past the whole second (0 to 9,999,999).
    std::int64_t SubsecondTicks() const { return ticks_ % TicksPerSecond; }

    // Same kind; throws std::out_of_range when the result leaves the representable range.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;

    // A local or unspecified time taken as local time, converted to UTC by the device's zone.
    DateTime ToUniversalTime() const;
    // A UTC or unspecified time taken as UTC, converted to local time (clamped to the representable range).
    DateTime ToLocalTime() const;

    // ISO 8601 text: seconds always, a fraction of up to seven digits only when the seconds are not whole,
    // then "Z" for UTC, the device's offset ("+02:00") for local time, nothing for a time of no time zone.
    std::string ToIso8601() const;
    // A text ending in "Z" gives UTC, one with an offset gives the device's local time (the same instant),
    // one with neither gives a time of no time zone. Throws std::invalid_argument for a malformed text and
    // std::out_of_range for an instant outside the representable range.
    static DateTime ParseIso8601(std::string_view text);

    // Equal when both the ticks and the kind agree.
    friend bool operator==(const DateTime&, const DateTime&) = default;

private:
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The ISO 8601 text forms shared by DateTime and DateTimeOffset.
namespace Iso8601 {

enum class Zone { None, Utc, Offset };

struct Parts {
    std::int64_t clockTicks = 0;  // the date and time as written
    Zone zone = Zone::None;
    int offsetMinutes = 0;  // for Zone::Offset
};

// Accepts yyyy-MM-dd, optionally followed by THH:mm, :ss, a fraction of any number of digits (cut to ticks)
// and "Z" or an offset (+hh:mm, +hhmm or +hh, at most 14 hours). Throws std::invalid_argument otherwise.
Parts Parse(std::string_view text);
// yyyy-MM-ddTHH:mm:ss with ".fffffff" (trailing zeros dropped) when there is a fraction.
std::string FormatClock(std::int64_t clockTicks);
// "+hh:mm" or "-hh:mm".
std::string FormatOffset(int offsetMinutes);

// The device zone's offset from UTC in seconds at a UTC instant, and at a local clock time.
std::int64_t LocalOffsetSecondsAtUtc(std::int64_t utcTicks);
std::int64_t LocalOffsetSecondsAtClock(std::int64_t localClockTicks);

}  // namespace Iso8601

}  // namespace Tavrisk
