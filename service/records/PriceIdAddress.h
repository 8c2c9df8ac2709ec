// PriceIdAddress: the price and billing address of a free subscription.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/Address.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct PriceIdAddress {
    std::optional<std::string> PriceId;
    std::shared_ptr<::Tavrisk::Address> Address;
};

TAVRISK_JSON_RECORD(PriceIdAddress, TAVRISK_JSON_KEYED(PriceId, "priceId"),
                    TAVRISK_JSON_KEYED(Address, "address"))

}  // namespace Tavrisk
