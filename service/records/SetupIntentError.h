// SetupIntentError: the last payment error of a set-up intent.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct SetupIntentError {
    std::optional<std::string> Message;
    bool Processed = false;
};

TAVRISK_JSON_RECORD(SetupIntentError, TAVRISK_JSON_MEMBER(Message), TAVRISK_JSON_MEMBER(Processed))

}  // namespace Tavrisk
