// RefreshToken: the token-refresh request, carrying the refresh token of the last sign-in.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct RefreshToken {
    std::optional<std::string> Token;
};

TAVRISK_JSON_RECORD(RefreshToken, TAVRISK_JSON_MEMBER(Token))

}  // namespace Tavrisk
