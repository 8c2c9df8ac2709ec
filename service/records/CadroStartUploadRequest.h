// CadroStartUploadRequest: what a multipart upload of a scan package starts with.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DecryptionKey.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroStartUploadRequest {
    std::optional<std::string> Fingerprint;
    std::optional<std::string> FileName;
    std::int32_t NumberOfParts = 0;
    // The key and initialisation vector the package was encrypted with.
    std::shared_ptr<::Tavrisk::DecryptionKey> DecryptionKey;
    std::optional<std::string> LifeDuration;
    std::optional<std::string> Nickname;
    // Addresses to share the scan with.
    std::optional<std::vector<std::optional<std::string>>> Emails;
    // As in CadroScan::FileMeta.
    std::optional<std::string> FileMeta;
    std::optional<std::string> SessionId;
};

TAVRISK_JSON_RECORD(CadroStartUploadRequest, TAVRISK_JSON_MEMBER(Fingerprint), TAVRISK_JSON_MEMBER(FileName),
                    TAVRISK_JSON_MEMBER(NumberOfParts), TAVRISK_JSON_MEMBER(DecryptionKey),
                    TAVRISK_JSON_MEMBER(LifeDuration), TAVRISK_JSON_MEMBER(Nickname),
                    TAVRISK_JSON_MEMBER(Emails), TAVRISK_JSON_MEMBER(FileMeta),
                    TAVRISK_JSON_MEMBER(SessionId))

}  // namespace Tavrisk
