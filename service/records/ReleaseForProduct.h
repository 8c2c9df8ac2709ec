// ReleaseForProduct: a live release of the product on one stream.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ReleaseForProduct {
    std::optional<std::string> Id;
    std::optional<std::string> ReleaseId;
    std::optional<std::string> StreamName;
    std::optional<std::string> FileExtension;
    std::int64_t SizeBytes = 0;
    std::optional<std::string> Version;
    std::optional<std::string> PlatformName;
};

TAVRISK_JSON_RECORD(ReleaseForProduct, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ReleaseId),
                    TAVRISK_JSON_MEMBER(StreamName), TAVRISK_JSON_MEMBER(FileExtension),
                    TAVRISK_JSON_MEMBER(SizeBytes), TAVRISK_JSON_MEMBER(Version),
                    TAVRISK_JSON_MEMBER(PlatformName))

}  // namespace Tavrisk
