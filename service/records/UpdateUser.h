// UpdateUser: the request that updates a user.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct UpdateUser {
    std::optional<std::string> Password;
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    std::optional<std::string> FullName;
    bool EmailConfirmed = false;
    std::int32_t UserTypeId = 0;
    std::optional<std::string> CountryId;
    std::optional<std::string> CompanyName;
};

TAVRISK_JSON_RECORD(UpdateUser, TAVRISK_JSON_MEMBER(Password), TAVRISK_JSON_MEMBER(FirstName),
                    TAVRISK_JSON_MEMBER(LastName), TAVRISK_JSON_MEMBER(FullName),
                    TAVRISK_JSON_MEMBER(EmailConfirmed), TAVRISK_JSON_MEMBER(UserTypeId),
                    TAVRISK_JSON_MEMBER(CountryId), TAVRISK_JSON_MEMBER(CompanyName))

}  // namespace Tavrisk
