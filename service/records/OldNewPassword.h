// OldNewPassword: the password-change request.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct OldNewPassword {
    std::optional<std::string> OldPassword;
    std::optional<std::string> NewPassword;
};

TAVRISK_JSON_RECORD(OldNewPassword, TAVRISK_JSON_MEMBER(OldPassword), TAVRISK_JSON_MEMBER(NewPassword))

}  // namespace Tavrisk
