// RoleDefinition: the name of a role.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct RoleDefinition {
    std::optional<std::string> Name;
};

TAVRISK_JSON_RECORD(RoleDefinition, TAVRISK_JSON_MEMBER(Name))

}  // namespace Tavrisk
