// SubscriptionItems: an add-on of a subscription and its quantity.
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
struct SubscriptionAddon;

struct SubscriptionItems {
    std::shared_ptr<Tavrisk::Subscription> Subscription;
    std::shared_ptr<Tavrisk::SubscriptionAddon> SubscriptionAddon;
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionAddonId;
    std::optional<std::string> SubscriptionId;
    std::int32_t Quantity = 0;
};

TAVRISK_JSON_RECORD(SubscriptionItems, TAVRISK_JSON_MEMBER(Subscription),
                    TAVRISK_JSON_MEMBER(SubscriptionAddon), TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(SubscriptionAddonId), TAVRISK_JSON_MEMBER(SubscriptionId),
                    TAVRISK_JSON_MEMBER(Quantity))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
