// CreateUser: the request that creates a user.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CreateUser {
    std::optional<std::string> Email;
    std::optional<std::string> Password;
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    std::optional<std::string> RedirectUrl;
    std::int32_t UserTypeId = 0;
    std::optional<std::string> CompanyName;
};

TAVRISK_JSON_RECORD(CreateUser, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(Password),
                    TAVRISK_JSON_MEMBER(FirstName), TAVRISK_JSON_MEMBER(LastName),
                    TAVRISK_JSON_MEMBER(RedirectUrl), TAVRISK_JSON_MEMBER(UserTypeId),
                    TAVRISK_JSON_MEMBER(CompanyName))

}  // namespace Tavrisk
