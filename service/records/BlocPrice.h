// BlocPrice: one price of a price region.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct Bloc;

struct BlocPrice {
    std::optional<std::string> Id;
    std::optional<std::string> BlocId;
    // Identifier of the price at Stripe.
    std::optional<std::string> StripePriceId;
    std::shared_ptr<Tavrisk::Bloc> Bloc;
};

TAVRISK_JSON_RECORD(BlocPrice, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(BlocId),
                    TAVRISK_JSON_MEMBER(StripePriceId), TAVRISK_JSON_MEMBER(Bloc))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
