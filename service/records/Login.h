// Login: the sign-in request: e-mail, password and, on the second-factor step, the code and its kind.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"
#include "service/records/TokenProvider.h"

namespace Tavrisk {

struct Login {
    std::optional<std::string> Email;
    std::optional<std::string> Password;
    // The second-factor code; empty on the password step.
    std::optional<std::string> Token;
    ::Tavrisk::TokenProvider TokenProvider = ::Tavrisk::TokenProvider::_0;
};

TAVRISK_JSON_RECORD(Login, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(Password),
                    TAVRISK_JSON_MEMBER(Token), TAVRISK_JSON_MEMBER(TokenProvider))

}  // namespace Tavrisk
