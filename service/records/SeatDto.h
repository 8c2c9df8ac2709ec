// SeatDto: the desktop and mobile seats of a subscription.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct SeatDto {
    std::optional<std::string> Id;
    std::optional<std::string> SubscriptionId;
    std::int32_t Desktop = 0;
    std::int32_t Mobile = 0;
};

TAVRISK_JSON_RECORD(SeatDto, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(SubscriptionId),
                    TAVRISK_JSON_MEMBER(Desktop), TAVRISK_JSON_MEMBER(Mobile))

}  // namespace Tavrisk
