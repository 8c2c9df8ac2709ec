// GeneratedAccessToken: the tokens and lifetime that a sign-in, single sign-on or refresh answers with.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct GeneratedAccessToken {
    std::optional<std::string> AccessToken;
    // Lifetime of the access token in seconds.
    std::int32_t ExpiresIn = 0;
    std::optional<std::string> TokenType;
    std::optional<std::string> Scope;
    std::optional<std::string> RefreshToken;
};

TAVRISK_JSON_RECORD(GeneratedAccessToken, TAVRISK_JSON_KEYED(AccessToken, "access_token"),
                    TAVRISK_JSON_KEYED(ExpiresIn, "expires_in"), TAVRISK_JSON_KEYED(TokenType, "token_type"),
                    TAVRISK_JSON_KEYED(Scope, "scope"), TAVRISK_JSON_KEYED(RefreshToken, "refresh_token"))

}  // namespace Tavrisk
