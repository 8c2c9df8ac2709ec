// ChangelogItemDto: one entry of a ChangelogDto.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ChangelogItemDto {
    std::optional<std::string> Type;
    std::optional<std::string> Description;
};

TAVRISK_JSON_RECORD(ChangelogItemDto, TAVRISK_JSON_MEMBER(Type), TAVRISK_JSON_MEMBER(Description))

}  // namespace Tavrisk
