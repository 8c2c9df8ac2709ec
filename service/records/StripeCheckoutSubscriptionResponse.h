// StripeCheckoutSubscriptionResponse: the outcome of a subscription checkout: amount, payment secrets and
// discount.
//
// Amounts are integers as the service sends them: nothing here scales or converts them.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"
#include "service/records/StripeCheckoutDiscount.h"

namespace Tavrisk {

struct StripeCheckoutSubscriptionResponse {
    // In the units of Currency.
    std::int64_t Total = 0;
    std::optional<std::string> Currency;
    std::optional<std::string> PaymentIntentClientSecret;
    std::optional<std::string> SetupIntentClientSecret;
    std::optional<std::string> Description;
    // Billing interval.
    std::optional<std::string> Interval;
    std::optional<std::string> InvoiceId;
    std::optional<std::string> SubscriptionId;
    std::shared_ptr<::Tavrisk::StripeCheckoutDiscount> Discount;
};

TAVRISK_JSON_RECORD(StripeCheckoutSubscriptionResponse, TAVRISK_JSON_MEMBER(Total),
                    TAVRISK_JSON_MEMBER(Currency), TAVRISK_JSON_MEMBER(PaymentIntentClientSecret),
                    TAVRISK_JSON_MEMBER(SetupIntentClientSecret), TAVRISK_JSON_MEMBER(Description),
                    TAVRISK_JSON_MEMBER(Interval), TAVRISK_JSON_MEMBER(InvoiceId),
                    TAVRISK_JSON_MEMBER(SubscriptionId), TAVRISK_JSON_MEMBER(Discount))

}  // namespace Tavrisk
