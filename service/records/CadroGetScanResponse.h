// CadroGetScanResponse: one scan with its history and sharing.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>

#include "service/records/CadroGetMetaResponse.h"
#include "service/records/CadroScan.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroGetScanResponse {
    std::shared_ptr<::Tavrisk::CadroScan> CadroScan;
    // Unlike other nested records, JSON null reads as none and none is written as null.
    std::shared_ptr<::Tavrisk::CadroGetMetaResponse> Info;
};

TAVRISK_JSON_RECORD(CadroGetScanResponse, TAVRISK_JSON_MEMBER(CadroScan),
                    TAVRISK_JSON_MEMBER(Info, ::Tavrisk::JsonBinding::Rule::NullAllowed))

}  // namespace Tavrisk
