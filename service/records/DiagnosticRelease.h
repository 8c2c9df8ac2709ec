// DiagnosticRelease: a diagnostic release of a subscription level for one country.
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

struct Countries;
struct Release;
struct SubscriptionLevel;

struct DiagnosticRelease {
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionLevelId;
    std::optional<std::string> ReleaseId;
    std::optional<std::string> CountryId;
    std::shared_ptr<Tavrisk::SubscriptionLevel> SubscriptionLevel;
    std::shared_ptr<Tavrisk::Release> Release;
    std::shared_ptr<Tavrisk::Countries> Country;
};

TAVRISK_JSON_RECORD(DiagnosticRelease, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(SubscriptionLevelId),
                    TAVRISK_JSON_MEMBER(ReleaseId), TAVRISK_JSON_MEMBER(CountryId),
                    TAVRISK_JSON_MEMBER(SubscriptionLevel), TAVRISK_JSON_MEMBER(Release),
                    TAVRISK_JSON_MEMBER(Country))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
