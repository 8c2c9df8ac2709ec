// DeviceMetadataAssign: the device that the launcher assigns to a subscription.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct DeviceMetadataAssign {
    std::optional<std::string> Name;
    std::optional<std::string> HardwareId;
    std::optional<std::string> SubscriptionId;
    // Kind of device.
    std::optional<std::string> Type;
};

TAVRISK_JSON_RECORD(DeviceMetadataAssign, TAVRISK_JSON_MEMBER(Name), TAVRISK_JSON_MEMBER(HardwareId),
                    TAVRISK_JSON_MEMBER(SubscriptionId), TAVRISK_JSON_MEMBER(Type))

}  // namespace Tavrisk
