// CadroPutPublicResponse: the public identifier given to a scan made public.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroPutPublicResponse {
    std::optional<std::string> Uuid;
};

TAVRISK_JSON_RECORD(CadroPutPublicResponse, TAVRISK_JSON_MEMBER(Uuid))

}  // namespace Tavrisk
