// EncryptionKey: a key of the administration tool, as text.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct EncryptionKey {
    std::optional<std::string> Id;
    std::optional<std::string> Value;
};

TAVRISK_JSON_RECORD(EncryptionKey, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Value))

}  // namespace Tavrisk
