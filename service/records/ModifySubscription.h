// ModifySubscription: the changes to make to a subscription.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ModifySubscription {
    // The level's name.
    std::optional<std::string> SubscriptionLevel;
    std::optional<std::string> State;
    std::optional<DateTimeOffset> RenewalDate;
    // Desktop seats; left out when unchanged.
    std::optional<std::int32_t> Desktop;
    // Mobile seats; left out when unchanged.
    std::optional<std::int32_t> Mobile;
};

TAVRISK_JSON_RECORD(ModifySubscription, TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(State),
                    TAVRISK_JSON_MEMBER(RenewalDate), TAVRISK_JSON_MEMBER(Desktop),
                    TAVRISK_JSON_MEMBER(Mobile))

}  // namespace Tavrisk
