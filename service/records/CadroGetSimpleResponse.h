// CadroGetSimpleResponse: the account's scan list together with its storage figures.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "service/records/CadroScan.h"
#include "service/records/CadroStorageResponse.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroGetSimpleResponse {
    std::shared_ptr<::Tavrisk::CadroStorageResponse> Storage;
    // The scans; the library orders them by CreatedAt, newest first.
    std::optional<std::vector<std::shared_ptr<::Tavrisk::CadroScan>>> Items;
};

TAVRISK_JSON_RECORD(CadroGetSimpleResponse, TAVRISK_JSON_MEMBER(Storage), TAVRISK_JSON_MEMBER(Items))

}  // namespace Tavrisk
