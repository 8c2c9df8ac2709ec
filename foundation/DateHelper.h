// DateHelper: the relative-time texts of a scan's expiry ("3 days") and the seconds between two date-times.
//
// Date-times are std::chrono time points of one clock, subtracted as they stand (no conversion between time
// zones); the caller takes "now" from Engine::WallClock::Now(). Stateless: any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Tavrisk::Tools {

class DateHelper {
public:
    // Whole seconds from `startDate` to `endDate` (negative when the end is earlier), truncated toward zero
    // and held to the 32-bit range: a date far away, such as the year 1 of a scan without an expiry, gives
    // INT32_MIN or INT32_MAX rather than a number that wrapped around. Exact for any time points, whatever
    // their durations.
    template <class Clock, class StartDuration, class EndDuration>
    static std::int32_t GetDateDifference(std::chrono::time_point<Clock, StartDuration> startDate,
                                          std::chrono::time_point<Clock, EndDuration> endDate);

    // The text of a span of `seconds`: none for 0 or less; "1 minute" up to 120; "N minutes" below 3600;
    // "1 hour" below 7200; "N hours" below 86400; "1 day" below 172800; else "N days" (N in whole units, so
    // 121 seconds give "2 minutes" and 7199 give "1 hour").
    static std::optional<std::string> ConvertSeconds(std::int32_t seconds);

private:
    static constexpr std::int32_t _secondsInAMinute = 60;
    static constexpr std::int32_t _secondsInTwoMinutes = 120;
    static constexpr std::int32_t _secondsInAnHour = 3600;
    static constexpr std::int32_t _secondsInTwoHours = 7200;
    static constexpr std::int32_t _secondsInAnDay = 86400;
    static constexpr std::int32_t _secondsInTwoDay = 172800;

    static std::int32_t Truncated(std::int64_t wholeSeconds, int fractionSign);
};

template <class Clock, class StartDuration, class EndDuration>
std::int32_t DateHelper::GetDateDifference(std::chrono::time_point<Clock, StartDuration> startDate,
                                           std::chrono::time_point<Clock, EndDuration> endDate) {
    using std::chrono::floor;
    using std::chrono::seconds;
    // Split each point into whole seconds and a fraction in [0, 1 s), so that no difference is taken in a
    // fine unit that could overflow (nanoseconds over centuries).
    const auto startSeconds = floor<seconds>(startDate);
    const auto endSeconds = floor<seconds>(endDate);
    const auto startFraction = startDate - startSeconds;
    const auto endFraction = endDate - endSeconds;
    const std::int64_t whole =
        endSeconds.time_since_epoch().count() - startSeconds.time_since_epoch().count();
    const int fractionSign = endFraction > startFraction ? 1 : (endFraction < startFraction ? -1 : 0);
    return Truncated(whole, fractionSign);
}

}  // namespace Tavrisk::Tools
