// ChangelogItem: one entry of a change log.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ChangelogSubscriptionLevel;
struct ChangelogType;
struct Changelogs;

struct ChangelogItem {
    std::optional<std::string> Id;
    // The Id of its Changelogs.
    std::optional<std::string> ChangelogId;
    // The Id of its ChangelogType.
    std::optional<std::string> TypeId;
    std::optional<std::string> Description;
    std::shared_ptr<Tavrisk::ChangelogType> ChangelogType;
    // One Changelogs: the log that the entry belongs to.
    std::shared_ptr<Tavrisk::Changelogs> Changelogs;
    // A list under this name.
    std::optional<std::vector<std::shared_ptr<Tavrisk::ChangelogSubscriptionLevel>>>
        ChangelogSubscriptionLevel;
};

TAVRISK_JSON_RECORD(ChangelogItem, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ChangelogId),
                    TAVRISK_JSON_MEMBER(TypeId), TAVRISK_JSON_MEMBER(Description),
                    TAVRISK_JSON_MEMBER(ChangelogType), TAVRISK_JSON_MEMBER(Changelogs),
                    TAVRISK_JSON_MEMBER(ChangelogSubscriptionLevel))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
