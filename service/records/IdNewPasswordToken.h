// IdNewPasswordToken: the delegated password-change request.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct IdNewPasswordToken {
    std::optional<std::string> Id;
    std::optional<std::string> Token;
    std::optional<std::string> NewPassword;
};

TAVRISK_JSON_RECORD(IdNewPasswordToken, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Token),
                    TAVRISK_JSON_MEMBER(NewPassword))

}  // namespace Tavrisk
