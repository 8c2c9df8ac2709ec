// CollabSharingV2: an invitation to a collaboration room.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CollabSharingV2 {
    // Addresses to invite.
    std::optional<std::vector<std::optional<std::string>>> Emails;
    std::optional<std::string> RoomCode;
    bool SendEmail = false;
};

TAVRISK_JSON_RECORD(CollabSharingV2, TAVRISK_JSON_MEMBER(Emails), TAVRISK_JSON_MEMBER(RoomCode),
                    TAVRISK_JSON_MEMBER(SendEmail))

}  // namespace Tavrisk
