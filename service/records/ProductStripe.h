// ProductStripe: a subscription level offered for sale, with its features and prices.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/FeatureDto.h"
#include "service/records/JsonBinding.h"
#include "service/records/PriceStripe.h"

namespace Tavrisk {

struct ProductStripe {
    std::optional<std::string> ProductName;
    // The level's name.
    std::optional<std::string> SubscriptionLevel;
    std::optional<std::string> NonConformityId;
    std::optional<std::string> Description;
    std::optional<std::vector<std::shared_ptr<::Tavrisk::FeatureDto>>> FeatureList;
    std::optional<std::vector<std::shared_ptr<::Tavrisk::PriceStripe>>> PriceList;
};

TAVRISK_JSON_RECORD(ProductStripe, TAVRISK_JSON_MEMBER(ProductName), TAVRISK_JSON_MEMBER(SubscriptionLevel),
                    TAVRISK_JSON_MEMBER(NonConformityId), TAVRISK_JSON_MEMBER(Description),
                    TAVRISK_JSON_MEMBER(FeatureList), TAVRISK_JSON_MEMBER(PriceList))

}  // namespace Tavrisk
