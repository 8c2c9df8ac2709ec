// NonConformity: a non-conformity record and what it does to the product levels it names.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ProductSubscriptionLevel;

struct NonConformity {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    std::optional<std::string> Link;
    std::optional<std::string> DisplayTitle;
    std::optional<std::string> DisplayText;
    std::optional<std::string> JsmTicket;
    bool SendEmail = false;
    bool PauseSubscriptions = false;
    bool CancelLaunch = false;
    bool PullFromSale = false;
    DateTimeOffset CreatedAt;
    std::optional<std::vector<std::shared_ptr<Tavrisk::ProductSubscriptionLevel>>> ProductSubscriptionLevels;
};

TAVRISK_JSON_RECORD(NonConformity, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(Link),
                    TAVRISK_JSON_MEMBER(DisplayTitle), TAVRISK_JSON_MEMBER(DisplayText),
                    TAVRISK_JSON_MEMBER(JsmTicket), TAVRISK_JSON_MEMBER(SendEmail),
                    TAVRISK_JSON_MEMBER(PauseSubscriptions), TAVRISK_JSON_MEMBER(CancelLaunch),
                    TAVRISK_JSON_MEMBER(PullFromSale), TAVRISK_JSON_MEMBER(CreatedAt),
                    TAVRISK_JSON_MEMBER(ProductSubscriptionLevels))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
