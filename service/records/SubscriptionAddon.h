// SubscriptionAddon: an add-on that a subscription can carry.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ProductSubscriptionLevel;
struct SubscriptionItems;

struct SubscriptionAddon {
    std::shared_ptr<Tavrisk::ProductSubscriptionLevel> ProductSubscriptionLevel;
    std::optional<std::vector<std::shared_ptr<Tavrisk::SubscriptionItems>>> SubscriptionItems;
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> ProductReference;
    std::optional<std::string> ProductSubscriptionLevelId;
    // Identifier of the product at Stripe.
    std::optional<std::string> StripeProductId;
    std::int32_t QuantityAllowed = 0;
};

TAVRISK_JSON_RECORD(SubscriptionAddon, TAVRISK_JSON_MEMBER(ProductSubscriptionLevel),
                    TAVRISK_JSON_MEMBER(SubscriptionItems), TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(Name), TAVRISK_JSON_MEMBER(ProductReference),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevelId), TAVRISK_JSON_MEMBER(StripeProductId),
                    TAVRISK_JSON_MEMBER(QuantityAllowed))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
