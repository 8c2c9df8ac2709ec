// Bloc: a price region: a bloc of countries with its prices.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct BlocCountry;
struct BlocPrice;

struct Bloc {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    std::int32_t Rank = 0;
    std::optional<std::vector<std::shared_ptr<Tavrisk::BlocPrice>>> BlocPrices;
    std::optional<std::vector<std::shared_ptr<Tavrisk::BlocCountry>>> BlocCountries;
};

TAVRISK_JSON_RECORD(Bloc, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description), TAVRISK_JSON_MEMBER(Rank),
                    TAVRISK_JSON_MEMBER(BlocPrices), TAVRISK_JSON_MEMBER(BlocCountries))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
