// CadroFinishUploadRequest: what closes a multipart upload: the scan, the upload and its parts.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"
#include "service/records/PartETag.h"

namespace Tavrisk {

struct CadroFinishUploadRequest {
    // The Id of the CadroStartUploadResponse.
    std::optional<std::string> ScanId;
    std::optional<std::string> UploadId;
    std::optional<std::vector<std::shared_ptr<::Tavrisk::PartETag>>> Parts;
};

TAVRISK_JSON_RECORD(CadroFinishUploadRequest, TAVRISK_JSON_MEMBER(ScanId), TAVRISK_JSON_MEMBER(UploadId),
                    TAVRISK_JSON_MEMBER(Parts))

}  // namespace Tavrisk
