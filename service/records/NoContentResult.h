// NoContentResult: the status code of an answer without content.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct NoContentResult {
    std::int32_t StatusCode = 0;
};

TAVRISK_JSON_RECORD(NoContentResult, TAVRISK_JSON_MEMBER(StatusCode))

}  // namespace Tavrisk
