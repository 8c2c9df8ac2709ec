// PriceStripe: one price of a ProductStripe.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct PriceStripe {
    // Billing interval.
    std::optional<std::string> Interval;
    // Intervals between billings.
    std::int64_t IntervalCount = 0;
    // In the units of Currency, unscaled.
    std::int64_t PriceDecimal = 0;
    std::optional<std::string> Currency;
    std::optional<std::string> PriceId;
};

TAVRISK_JSON_RECORD(PriceStripe, TAVRISK_JSON_MEMBER(Interval), TAVRISK_JSON_MEMBER(IntervalCount),
                    TAVRISK_JSON_MEMBER(PriceDecimal), TAVRISK_JSON_MEMBER(Currency),
                    TAVRISK_JSON_MEMBER(PriceId))

}  // namespace Tavrisk
