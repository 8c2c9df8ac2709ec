// ReleasesLiveDto: when a release goes live on a stream.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct ReleasesLiveDto {
    std::optional<std::string> ReleaseId;
    std::optional<std::string> StreamName;
    DateTimeOffset LiveAt;
};

TAVRISK_JSON_RECORD(ReleasesLiveDto, TAVRISK_JSON_MEMBER(ReleaseId), TAVRISK_JSON_MEMBER(StreamName),
                    TAVRISK_JSON_MEMBER(LiveAt))

}  // namespace Tavrisk
