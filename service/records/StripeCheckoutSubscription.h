// StripeCheckoutSubscription: the price, add-ons and promotion code of a subscription checkout.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct StripeCheckoutSubscription {
    // The chosen price at Stripe.
    std::optional<std::string> PriceId;
    std::optional<std::vector<std::optional<std::string>>> AddonList;
    std::optional<std::string> PromotionalCode;
};

TAVRISK_JSON_RECORD(StripeCheckoutSubscription, TAVRISK_JSON_MEMBER(PriceId), TAVRISK_JSON_MEMBER(AddonList),
                    TAVRISK_JSON_MEMBER(PromotionalCode))

}  // namespace Tavrisk
