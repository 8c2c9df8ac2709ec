#include "foundation/DateHelper.h"

namespace Tavrisk::Tools {

std::int32_t DateHelper::Truncated(std::int64_t wholeSeconds, int fractionSign) {
    // The span is wholeSeconds plus a fraction of one second with the sign given; toward zero, that fraction
    // takes one second off a positive span it makes smaller and adds one to a negative span it makes larger.
    std::int64_t result = wholeSeconds;
    if (wholeSeconds > 0 && fractionSign < 0) {
        --result;
    } else if (wholeSeconds < 0 && fractionSign > 0) {
        ++result;
    }
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(result < kMin ? kMin : (result > kMax ? kMax : result));
}

std::optional<std::string> DateHelper::ConvertSeconds(std::int32_t seconds) {
    if (seconds <= 0) {
        return std::nullopt;
    }
    if (seconds <= _secondsInTwoMinutes) {
        return "1 minute";
    }
    if (seconds < _secondsInAnHour) {
        return std::to_string(seconds / _secondsInAMinute) + " minutes";
    }
    if (seconds < _secondsInTwoHours) {
        return "1 hour";
    }
    if (seconds < _secondsInAnDay) {
        return std::to_string(seconds / _secondsInAnHour) + " hours";
    }
    if (seconds < _secondsInTwoDay) {
        return "1 day";
    }
    return std::to_string(seconds / _secondsInAnDay) + " days";
}

}  // namespace Tavrisk::Tools
