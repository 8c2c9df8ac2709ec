// Changelogs: the change log of one product version.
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

struct ChangelogItem;
struct Product;

struct Changelogs {
    std::optional<std::string> Id;
    std::optional<std::string> ProductId;
    // Version that the change log belongs to.
    std::optional<std::string> Version;
    DateTimeOffset Date;
    // The entries: a list under this name.
    std::optional<std::vector<std::shared_ptr<Tavrisk::ChangelogItem>>> ChangelogItem;
    std::shared_ptr<Tavrisk::Product> Product;
};

TAVRISK_JSON_RECORD(Changelogs, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ProductId),
                    TAVRISK_JSON_MEMBER(Version), TAVRISK_JSON_MEMBER(Date),
                    TAVRISK_JSON_MEMBER(ChangelogItem), TAVRISK_JSON_MEMBER(Product))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
