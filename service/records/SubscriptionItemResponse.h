// SubscriptionItemResponse: one add-on of a SubscriptionDefinition.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct SubscriptionItemResponse {
    std::int32_t Quantity = 0;
    std::optional<std::string> Id;
    std::optional<std::string> ProductReference;
};

TAVRISK_JSON_RECORD(SubscriptionItemResponse, TAVRISK_JSON_MEMBER(Quantity), TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(ProductReference))

}  // namespace Tavrisk
