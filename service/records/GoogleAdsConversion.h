// GoogleAdsConversion: the advertising conversion code of a product level.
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

struct ProductSubscriptionLevel;

struct GoogleAdsConversion {
    std::optional<std::string> Id;
    std::optional<std::string> ProductSubscriptionLevelId;
    std::optional<std::string> Interval;
    std::optional<std::string> GoogleConversionCode;
    std::shared_ptr<Tavrisk::ProductSubscriptionLevel> ProductSubscriptionLevel;
};

TAVRISK_JSON_RECORD(GoogleAdsConversion, TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevelId), TAVRISK_JSON_MEMBER(Interval),
                    TAVRISK_JSON_MEMBER(GoogleConversionCode), TAVRISK_JSON_MEMBER(ProductSubscriptionLevel))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
