// AuthenticatorQr: the authenticator set-up answer: a hash code and the QR code as text.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AuthenticatorQr {
    std::optional<std::string> HashCode;
    std::optional<std::string> QrCode;
};

TAVRISK_JSON_RECORD(AuthenticatorQr, TAVRISK_JSON_MEMBER(HashCode), TAVRISK_JSON_MEMBER(QrCode))

}  // namespace Tavrisk
