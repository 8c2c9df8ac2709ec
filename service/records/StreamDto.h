// StreamDto: a release stream (channel).
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct StreamDto {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
};

TAVRISK_JSON_RECORD(StreamDto, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(Description))

}  // namespace Tavrisk
