#include "service/core/TimeConversion.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "service/core/ArgumentNullException.h"

namespace Tavrisk::Api {
namespace {

DateTime FromUnit(std::optional<double> time, std::int64_t ticksPerUnit) {
    if (!time) {
        throw ArgumentNullException("time");
    }
    const double value = std::trunc(*time);
    // A bound beyond the dates' range (about 12,700 years) that keeps the tick count below cannot overflow.
    const double limit = 4e18 / static_cast<double>(ticksPerUnit);
    if (!std::isfinite(value) || value < -limit || value > limit) {
        throw std::out_of_range("The time lies outside the range of representable dates.");
    }
    const auto units = static_cast<std::int64_t>(value);
    const std::int64_t ticks = DateTime::UnixEpochTicks + units * ticksPerUnit;
    if (ticks < 0 || ticks > DateTime::MaxTicks) {
        throw std::out_of_range("The time lies outside the range of representable dates.");
    }
    // The UTC reading, but without a zone mark: written back as text it carries no "Z".
    return DateTime::FromTicks(ticks, DateTimeKind::Unspecified);
}

}  // namespace

DateTime TimeConversion::EpochSecondToDateTime(std::optional<double> time) {
    return FromUnit(time, DateTime::TicksPerSecond);
}

DateTime TimeConversion::EpochMilisecondToDateTime(std::optional<double> time) {
    return FromUnit(time, DateTime::TicksPerSecond / 1000);
}

}  // namespace Tavrisk::Api
