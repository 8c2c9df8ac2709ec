// StripeCheckoutDiscount: the discount of a checkout; its amount is in the checkout's currency.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct StripeCheckoutDiscount {
    std::int64_t TotalDiscount = 0;
    std::optional<std::string> PromotionCode;
    std::optional<std::string> Duration;
    std::optional<std::int64_t> DurationInMonths;
};

TAVRISK_JSON_RECORD(StripeCheckoutDiscount, TAVRISK_JSON_MEMBER(TotalDiscount),
                    TAVRISK_JSON_MEMBER(PromotionCode), TAVRISK_JSON_MEMBER(Duration),
                    TAVRISK_JSON_MEMBER(DurationInMonths))

}  // namespace Tavrisk
