// Seat: the seat counts of a subscription.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Subscription;

struct Seat {
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionId;
    // Seats for desktop devices.
    std::int32_t Desktop = 0;
    // Seats for mobile devices.
    std::int32_t Mobile = 0;
    std::shared_ptr<Tavrisk::Subscription> Subscription;
};

TAVRISK_JSON_RECORD(Seat, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(SubscriptionId),
                    TAVRISK_JSON_MEMBER(Desktop), TAVRISK_JSON_MEMBER(Mobile),
                    TAVRISK_JSON_MEMBER(Subscription))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
