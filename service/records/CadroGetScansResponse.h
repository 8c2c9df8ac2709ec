// CadroGetScansResponse: a listing of scans (the user's own, or those shared with the user).
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "service/records/CadroScan.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroGetScansResponse {
    std::optional<std::vector<std::shared_ptr<::Tavrisk::CadroScan>>> Items;
};

TAVRISK_JSON_RECORD(CadroGetScansResponse, TAVRISK_JSON_MEMBER(Items))

}  // namespace Tavrisk
