// ObjectDetail: what happened to which stored object, inside an S3Event.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/Bucket.h"
#include "service/records/JsonBinding.h"
#include "service/records/ObjectItem.h"

namespace Tavrisk {

struct ObjectDetail {
    std::optional<std::string> Version;
    std::shared_ptr<::Tavrisk::Bucket> Bucket;
    std::shared_ptr<::Tavrisk::ObjectItem> Object;
    std::optional<std::string> RequestId;
    std::optional<std::string> Requester;
    std::optional<std::string> SourceIpAddress;
    std::optional<std::string> Reason;
    std::optional<std::string> DeletionType;
};

TAVRISK_JSON_RECORD(ObjectDetail, TAVRISK_JSON_KEYED(Version, "version"),
                    TAVRISK_JSON_KEYED(Bucket, "bucket"), TAVRISK_JSON_KEYED(Object, "object"),
                    TAVRISK_JSON_KEYED(RequestId, "request-id"), TAVRISK_JSON_KEYED(Requester, "requester"),
                    TAVRISK_JSON_KEYED(SourceIpAddress, "source-ip-address"),
                    TAVRISK_JSON_KEYED(Reason, "reason"), TAVRISK_JSON_KEYED(DeletionType, "deletion-type"))

}  // namespace Tavrisk
