// SubscriptionLevelWhitelist: a country in which a subscription level may be sold.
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

struct SubscriptionLevel;

struct SubscriptionLevelWhitelist {
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionLevelId;
    std::optional<std::string> CountryCode;
    std::optional<std::string> CountryName;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
};

TAVRISK_JSON_RECORD(SubscriptionLevelWhitelist, TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(SubscriptionLevelId), TAVRISK_JSON_MEMBER(CountryCode),
                    TAVRISK_JSON_MEMBER(CountryName), TAVRISK_JSON_MEMBER(SubscriptionLevel))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
