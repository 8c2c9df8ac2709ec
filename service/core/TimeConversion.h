// TimeConversion: Unix times of the service as dates and times.
//
// The value is cut toward zero to whole seconds (milliseconds) since 1970-01-01T00:00:00 UTC and returned as
// that date and time in UTC, without a time-zone mark (DateTimeKind::Unspecified). Stateless: any thread.
//
// Failures: ArgumentNullException naming "time" for an absent value; std::out_of_range for a value whose
// date lies outside the years 1 to 9999, and for NaN and the infinities, which name no time at all.
#pragma once

#include <optional>

#include "service/records/DateTime.h"

namespace Tavrisk::Api {

class TimeConversion {
public:
    TimeConversion() = delete;

    static DateTime EpochSecondToDateTime(std::optional<double> time);
    static DateTime EpochMilisecondToDateTime(std::optional<double> time);
};

}  // namespace Tavrisk::Api
