// Countries: a country with its diagnostic releases, user information and price regions.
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

struct BlocCountry;
struct DiagnosticRelease;
struct UserInfo;

struct Countries {
    std::optional<std::string> Name;
    std::optional<std::string> Code;
    std::optional<std::vector<std::shared_ptr<Tavrisk::DiagnosticRelease>>> DiagnosticReleases;
    // A list of UserInfo under this name.
    std::optional<std::vector<std::shared_ptr<Tavrisk::UserInfo>>> UserInfo;
    std::optional<std::vector<std::shared_ptr<Tavrisk::BlocCountry>>> BlocCountries;
    std::optional<std::string> Id;
};

TAVRISK_JSON_RECORD(Countries, TAVRISK_JSON_MEMBER(Name), TAVRISK_JSON_MEMBER(Code),
                    TAVRISK_JSON_MEMBER(DiagnosticReleases), TAVRISK_JSON_MEMBER(UserInfo),
                    TAVRISK_JSON_MEMBER(BlocCountries), TAVRISK_JSON_MEMBER(Id))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
