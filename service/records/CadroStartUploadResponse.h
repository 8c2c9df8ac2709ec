// CadroStartUploadResponse: the new scan and where its parts and thumbnail are uploaded to.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroStartUploadResponse {
    std::optional<std::string> Id;
    std::optional<std::string> UploadId;
    // One upload address per part.
    std::optional<std::vector<std::optional<std::string>>> Urls;
    std::optional<std::string> ThumbnailUrl;
};

TAVRISK_JSON_RECORD(CadroStartUploadResponse, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UploadId),
                    TAVRISK_JSON_MEMBER(Urls), TAVRISK_JSON_MEMBER(ThumbnailUrl))

}  // namespace Tavrisk
