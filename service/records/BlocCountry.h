// BlocCountry: one country of a price region.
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

struct Bloc;
struct Countries;

struct BlocCountry {
    std::optional<std::string> Id;
    std::optional<std::string> BlocId;
    std::optional<std::string> CountryId;
    std::shared_ptr<Tavrisk::Bloc> Bloc;
    std::shared_ptr<Tavrisk::Countries> Country;
};

TAVRISK_JSON_RECORD(BlocCountry, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(BlocId),
                    TAVRISK_JSON_MEMBER(CountryId), TAVRISK_JSON_MEMBER(Bloc), TAVRISK_JSON_MEMBER(Country))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
