// DeviceMetadataDto: one device of the signed-in user.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct DeviceMetadataDto {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    DateTimeOffset LastLogin;
};

TAVRISK_JSON_RECORD(DeviceMetadataDto, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Name),
                    TAVRISK_JSON_MEMBER(LastLogin))

}  // namespace Tavrisk
