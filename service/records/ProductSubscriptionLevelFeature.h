// ProductSubscriptionLevelFeature: a feature of a product at one subscription level.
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

struct Feature;
struct ProductSubscriptionLevel;

struct ProductSubscriptionLevelFeature {
    std::optional<std::string> Id;
    std::optional<std::string> ProductSubscriptionLevelId;
    std::optional<std::string> FeatureId;
    std::shared_ptr<Tavrisk::ProductSubscriptionLevel> ProductSubscriptionLevel;
    std::shared_ptr<Tavrisk::Feature> Feature;
};

TAVRISK_JSON_RECORD(ProductSubscriptionLevelFeature, TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevelId), TAVRISK_JSON_MEMBER(FeatureId),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevel), TAVRISK_JSON_MEMBER(Feature))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
