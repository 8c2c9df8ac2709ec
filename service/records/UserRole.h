// UserRole: the request that gives a user a role.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct UserRole {
    std::optional<std::string> Email;
    std::optional<std::string> RoleName;
};

TAVRISK_JSON_RECORD(UserRole, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(RoleName))

}  // namespace Tavrisk
