// AddSubscription: a subscription to create for a user.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AddSubscription {
    std::optional<std::string> Email;
    std::optional<std::string> ProductName;
    // The level's name.
    std::optional<std::string> SubscriptionLevel;
    std::optional<std::string> State;
    std::optional<DateTimeOffset> RenewalDate;
};

TAVRISK_JSON_RECORD(AddSubscription, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(ProductName),
                    TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(State),
                    TAVRISK_JSON_MEMBER(RenewalDate))

}  // namespace Tavrisk
