// SubscriptionAddonResponse: an add-on that a checkout offers.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct SubscriptionAddonResponse {
    std::optional<std::string> AddonId;
    std::optional<std::string> Id;
    std::optional<std::string> Text;
    bool Monthly = false;
    // The subscription level's name.
    std::optional<std::string> Level;
};

TAVRISK_JSON_RECORD(SubscriptionAddonResponse, TAVRISK_JSON_MEMBER(AddonId), TAVRISK_JSON_MEMBER(Id),
                    TAVRISK_JSON_MEMBER(Text), TAVRISK_JSON_MEMBER(Monthly), TAVRISK_JSON_MEMBER(Level))

}  // namespace Tavrisk
