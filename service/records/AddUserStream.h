// AddUserStream: a user to add to a release stream.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct AddUserStream {
    std::optional<std::string> Email;
    std::optional<std::string> StreamName;
};

TAVRISK_JSON_RECORD(AddUserStream, TAVRISK_JSON_MEMBER(Email), TAVRISK_JSON_MEMBER(StreamName))

}  // namespace Tavrisk
