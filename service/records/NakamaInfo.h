// NakamaInfo: a key for the Nakama service.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct NakamaInfo {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Key;
};

TAVRISK_JSON_RECORD(NakamaInfo, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name), TAVRISK_JSON_MEMBER(Key))

}  // namespace Tavrisk
