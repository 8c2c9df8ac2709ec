// SubscriptionDefinition: a subscription as the service describes it, with its add-ons.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"
#include "service/records/SubscriptionItemResponse.h"

namespace Tavrisk {

struct SubscriptionDefinition {
    std::optional<std::string> Id;
    std::optional<std::string> UserId;
    std::optional<std::string> ProductName;
    // The level's name.
    std::optional<std::string> SubscriptionLevel;
    // The subscription ends with the current billing period.
    bool CancelAtPeriodEnd = false;
    std::optional<std::string> StripeId;
    std::optional<std::string> State;
    std::optional<DateTimeOffset> RenewalDate;
    // Desktop seats, when there are any.
    std::optional<std::int32_t> Desktop;
    // Mobile seats, when there are any.
    std::optional<std::int32_t> Mobile;
    // The add-ons.
    std::optional<std::vector<std::shared_ptr<::Tavrisk::SubscriptionItemResponse>>> Items;
};

TAVRISK_JSON_RECORD(SubscriptionDefinition, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(ProductName), TAVRISK_JSON_MEMBER(SubscriptionLevel),
                    TAVRISK_JSON_MEMBER(CancelAtPeriodEnd), TAVRISK_JSON_MEMBER(StripeId),
                    TAVRISK_JSON_MEMBER(State), TAVRISK_JSON_MEMBER(RenewalDate),
                    TAVRISK_JSON_MEMBER(Desktop), TAVRISK_JSON_MEMBER(Mobile), TAVRISK_JSON_MEMBER(Items))

}  // namespace Tavrisk
