// DateTimeOffset: a date and time of day together with its offset from UTC, as the service records carry it.
//
// Holds the clock time as written (100-nanosecond ticks since 0001-01-01T00:00:00) and the offset in whole
// minutes (at most 14 hours either way); the instant it names must lie within 0001-01-01 and 9999-12-31 UTC.
// The default value is 0001-01-01T00:00:00+00:00. Immutable value; any thread may use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/records/DateTime.h"

namespace Tavrisk {

class DateTimeOffset {
public:
    constexpr DateTimeOffset() = default;
    // Throws std::out_of_range for a field, an offset or an instant out of range.
    DateTimeOffset(int year, int month, int day, int hour, int minute, int second, int offsetMinutes);
    static DateTimeOffset FromClockTicks(std::int64_t clockTicks, int offsetMinutes);
    // The same instant with the offset 00:00 (a UTC kind, or an unspecified time taken as UTC) or with the
    // device's offset (a local time).
    static DateTimeOffset FromDateTime(const DateTime& dateTime);

    std::int64_t ClockTicks() const { return clockTicks_; }
    int OffsetMinutes() const { return offsetMinutes_; }
    std::int64_t UtcTicks() const {
        return clockTicks_ - std::int64_t{offsetMinutes_} * 60 * DateTime::TicksPerSecond;
    }
    // The clock time as written, of no time zone.
    DateTime ClockDateTime() const { return DateTime::FromTicks(clockTicks_); }
    DateTime UtcDateTime() const { return DateTime::FromTicks(UtcTicks(), DateTimeKind::Utc); }

    // ISO 8601 text with seconds, a fraction of up to seven digits only when the seconds are not whole, and
    // the offset as "+hh:mm" (2023-05-04T10:11:12+02:00).
    std::string ToIso8601() const;
    // Keeps the offset written; "Z" is +00:00; a text with neither takes the device's offset at that clock
    // time. Throws std::invalid_argument for a malformed text, std::out_of_range for an instant out of range.
    static DateTimeOffset ParseIso8601(std::string_view text);

    // Equal when the clock time and the offset agree (the same text form).
    friend bool operator==(const DateTimeOffset&, const DateTimeOffset&) = default;

private:
    std::int64_t clockTicks_ = 0;
    int offsetMinutes_ = 0;
};

}  // namespace Tavrisk
