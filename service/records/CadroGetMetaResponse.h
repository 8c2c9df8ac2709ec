// CadroGetMetaResponse: the history and sharing of one scan.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"
#include "service/records/Meta.h"

namespace Tavrisk {

struct CadroGetMetaResponse {
    // One entry per event of the scan.
    std::optional<std::vector<std::shared_ptr<::Tavrisk::Meta>>> Meta;
    // E-mail addresses that the scan is shared with.
    std::optional<std::vector<std::optional<std::string>>> SharedWith;
    std::optional<std::string> Status;
};

TAVRISK_JSON_RECORD(CadroGetMetaResponse, TAVRISK_JSON_MEMBER(Meta), TAVRISK_JSON_MEMBER(SharedWith),
                    TAVRISK_JSON_MEMBER(Status))

}  // namespace Tavrisk
