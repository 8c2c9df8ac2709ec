// ReleasesDto: a release to create.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ReleasesDto {
    std::optional<std::string> FileExtension;
    std::int64_t SizeBytes = 0;
    std::optional<std::string> Version;
    std::optional<std::string> ProductName;
    std::optional<std::string> PlatformName;
};

TAVRISK_JSON_RECORD(ReleasesDto, TAVRISK_JSON_MEMBER(FileExtension), TAVRISK_JSON_MEMBER(SizeBytes),
                    TAVRISK_JSON_MEMBER(Version), TAVRISK_JSON_MEMBER(ProductName),
                    TAVRISK_JSON_MEMBER(PlatformName))

}  // namespace Tavrisk
