// TokenProvider: which kind of second-factor code a Login carries; written and read as its number (also as
// the whole body of the primary-factor operation).
#pragma once

#include <cstdint>

namespace Tavrisk {

enum class TokenProvider : std::int32_t {
    _0 = 0,  // no code: the password step of the sign-in
    _1 = 1,  // a code from an authenticator app
    _2 = 2,  // a code received by SMS
};

}  // namespace Tavrisk
