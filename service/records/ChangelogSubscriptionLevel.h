// ChangelogSubscriptionLevel: a subscription level that a change-log entry applies to.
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

struct ChangelogItem;
struct SubscriptionLevel;

struct ChangelogSubscriptionLevel {
    std::optional<std::string> Id;
    std::optional<std::string> ChangelogItemId;
    std::optional<std::string> SubscriptionLevelId;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
    std::shared_ptr<Tavrisk::ChangelogItem> ChangelogItem;
};

TAVRISK_JSON_RECORD(ChangelogSubscriptionLevel, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ChangelogItemId),
                    TAVRISK_JSON_MEMBER(SubscriptionLevelId), TAVRISK_JSON_MEMBER(SubscriptionLevel),
                    TAVRISK_JSON_MEMBER(ChangelogItem))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
