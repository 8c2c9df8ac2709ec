// CadroStorageResponse: the storage that an account uses and has in all.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroStorageResponse {
    std::int64_t UsedSpace = 0;
    std::int64_t TotalSpace = 0;
};

TAVRISK_JSON_RECORD(CadroStorageResponse, TAVRISK_JSON_MEMBER(UsedSpace), TAVRISK_JSON_MEMBER(TotalSpace))

}  // namespace Tavrisk
