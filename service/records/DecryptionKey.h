// DecryptionKey: the AES key and initialisation vector of one scan package, as Base64 texts.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct DecryptionKey {
    // Not checked here: a bad text fails when the package is decrypted.
    std::optional<std::string> Iv;
    std::optional<std::string> Key;
};

TAVRISK_JSON_RECORD(DecryptionKey, TAVRISK_JSON_MEMBER(Iv), TAVRISK_JSON_MEMBER(Key))

}  // namespace Tavrisk
