/*
 * Builds clock-time-plus-offset values and turns them to and from ISO 8601 text. The field
 * constructor, the DateTime conversion and the parser all end in FromClockTicks, which holds the
 * range checks, while the text forms and device zone lookups come from the Iso8601 helpers.
 */
#include "service/records/DateTimeOffset.h"

#include <stdexcept>

namespace Tavrisk {

DateTimeOffset::DateTimeOffset(int year, int month, int day, int hour, int minute, int second,
                               int offsetMinutes)
    : DateTimeOffset(
          FromClockTicks(DateTime(year, month, day, hour, minute, second).Ticks(), offsetMinutes)) {
}

DateTimeOffset DateTimeOffset::FromClockTicks(std::int64_t clockTicks, int offsetMinutes) {
    if (offsetMinutes < -14 * 60 || offsetMinutes > 14 * 60) {
        throw std::out_of_range("DateTimeOffset: offset out of range");
    }
    DateTimeOffset value;
    value.clockTicks_ = clockTicks;
    value.offsetMinutes_ = offsetMinutes;
    // Both the clock time and the instant must fit: 0001-01-01T00:00 at +01:00 is refused, being
    // an hour below zero in UTC. Testing the clock first keeps the subtraction in UtcTicks from
    // overflowing.
    if (clockTicks < 0 || clockTicks > DateTime::MaxTicks || value.UtcTicks() < 0 ||
        value.UtcTicks() > DateTime::MaxTicks) {
        throw std::out_of_range("DateTimeOffset: instant out of range");
    }
    return value;
}

DateTimeOffset DateTimeOffset::FromDateTime(const DateTime& dateTime) {
    if (dateTime.Kind() != DateTimeKind::Local) {
        return FromClockTicks(dateTime.Ticks(), 0);
    }
    const auto offsetSeconds = Iso8601::LocalOffsetSecondsAtClock(dateTime.Ticks());
    // Division drops leftover seconds towards zero, so 1172 seconds gives 19 minutes.
    return FromClockTicks(dateTime.Ticks(), static_cast<int>(offsetSeconds / 60));
}

std::string DateTimeOffset::ToIso8601() const {
    return Iso8601::FormatClock(clockTicks_) + Iso8601::FormatOffset(offsetMinutes_);
}

DateTimeOffset DateTimeOffset::ParseIso8601(std::string_view text) {
    const Iso8601::Parts parts = Iso8601::Parse(text);
    switch (parts.zone) {
        case Iso8601::Zone::Offset:
            return FromClockTicks(parts.clockTicks, parts.offsetMinutes);
        case Iso8601::Zone::Utc:
            return FromClockTicks(parts.clockTicks, 0);
        case Iso8601::Zone::None:
            break;
    }
    // The Local kind makes FromDateTime look up the device's offset; Unspecified would give
    // +00:00.
    return FromDateTime(DateTime::FromTicks(parts.clockTicks, DateTimeKind::Local));
}

}  // namespace Tavrisk
