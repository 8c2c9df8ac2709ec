// ChangelogType: a kind of change-log entry.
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

struct ChangelogItem;

struct ChangelogType {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    // The entries of this kind: a list under this name.
    std::optional<std::vector<std::shared_ptr<Tavrisk::ChangelogItem>>> ChangelogItem;
};

TAVRISK_JSON_RECORD(ChangelogType, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(ChangelogItem))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
