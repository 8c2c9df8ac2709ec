// CadroDownloadResponse: where a scan's encrypted package is fetched from, and its key.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/DecryptionKey.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroDownloadResponse {
    // Fetched with a plain HTTP GET.
    std::optional<std::string> Url;
    std::shared_ptr<::Tavrisk::DecryptionKey> DecryptionKey;
};

TAVRISK_JSON_RECORD(CadroDownloadResponse, TAVRISK_JSON_MEMBER(Url), TAVRISK_JSON_MEMBER(DecryptionKey))

}  // namespace Tavrisk
